#include "game/app/texture_memory.h"

#include "engine/warning_log.h"

TextureChoice chooseTextureState(const VideoMemory& video, uint64_t physicalMemory) {
    TextureChoice c;
    const uint64_t t = video.total, l = video.local;
    if (t < kLeastVideoMemory) return c;
    if (t < 4 * kMegabyte) {
        c = {1, 0};
    } else if (t >= 8 * kMegabyte && video.capable) {
        c.acceleratorLevel = 3;
        c.textureState = l < 2 * kMegabyte    ? 0
                         : l < 4 * kMegabyte  ? 1
                         : l < 16 * kMegabyte ? 2
                         : l < 32 * kMegabyte ? 3
                                              : 4;
    } else {
        c = {2, l >= 2 * kMegabyte ? 1 : 0};
    }
    if (c.textureState > 1 && physicalMemory < kLeastMemoryForLargeTextures) c.textureState = 1;
    return c;
}

TextureChoice checkTextureChoice(const VideoMemory& video, uint64_t physicalMemory) {
    const TextureChoice c = chooseTextureState(video, physicalMemory);
    if (c.acceleratorLevel == 0) fatalError(kNotEnoughTextureMemory);
    return c;
}

int usesFullTextures(int textureState) {
    return textureState > 2 ? 1 : 0;
}
