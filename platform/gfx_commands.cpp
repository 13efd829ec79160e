// Helpers of the device commands: vertex sizes and float-valued states.
#include "platform/gfx_commands.h"

#include <cstring>

namespace platform {

// Adds up a vertex's bytes from its format bits and carries floats through 32-bit state values
// with their bits unchanged.
int gfxVertexSize(uint32_t format) {
    int size = 0;
    if (format & kGfxFvfXyzRhw)
        size = 16;
    else if (format & kGfxFvfXyz)
        size = 12;
    else
        return 0;
    if (format & kGfxFvfNormal) size += 12;
    if (format & kGfxFvfReserved) size += 4;
    if (format & kGfxFvfDiffuse) size += 4;
    if (format & kGfxFvfSpecular) size += 4;
    // Each pair takes two floats: a lit vertex has 12 + 12 + 8 = 32 bytes.
    size += 8 * static_cast<int>((format & kGfxFvfTexCountMask) >> kGfxFvfTexCountShift);
    return size;
}

uint32_t gfxFloatBits(float value) {
    uint32_t bits;
    // Copying bytes avoids the undefined behaviour of a pointer cast.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float gfxBitsFloat(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace platform
