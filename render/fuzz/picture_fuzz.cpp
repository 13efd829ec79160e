// Feeds arbitrary bytes to every picture reader: colour tables, textures
// (read whole, header then pixels, and used in place), masks and both kinds
// of font. The first byte picks the texture format so that every conversion
// path is reached.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "render/display_format.h"
#include "render/font.h"
#include "render/picture_reader.h"
#include "render/surface.h"

namespace {
DisplayFormat fuzzFormat;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const int depths[] = {1, 2, 3, 4};
    fuzzFormat = DisplayFormat{};
    fuzzFormat.textureBytesPerPixel = depths[data[0] & 3];
    fuzzFormat.textureFormat = (data[0] & 4) ? kTextureFormat555 : kTextureFormat565;
    setDisplayFormatSource([] { return fuzzFormat; });
    const std::span<const uint8_t> bytes(data + 1, size - 1);

    // Colour tables are parsed for a texture format no table is built for:
    // building them belongs to the palette tests and costs too much here.
    const int textureBytes = fuzzFormat.textureBytesPerPixel;
    fuzzFormat.textureBytesPerPixel = 3;
    auto file = PictureFile::fromMemory(bytes);
    readColorTables(*file);
    fuzzFormat.textureBytesPerPixel = textureBytes;

    file = PictureFile::fromMemory(bytes);
    if (auto texture = readTexture(*file, "fuzz", 0)) {
        Surface surface(
            16, 16,
            texture->bytesPerPixel() == 2 || texture->bytesPerPixel() == 4 ? texture->bytesPerPixel() : 1, 0);
        surface.blitImage(-3, 5, *texture);
        for (int n = 0; n < texture->levelCount(); ++n) texture->levelData(n);
    }
    // Header first, pixels later, as a texture loaded on demand.
    file = PictureFile::fromMemory(bytes);
    Texture later("later");
    if (readTextureChunks(later, *file, {})) readTexturePixels(later, *file, 0);

    file = PictureFile::fromMemory(bytes);
    Texture mapped("mapped");
    readTextureChunks(mapped, *file, bytes);

    file = PictureFile::fromMemory(bytes);
    if (auto mask = readMaskFromFile(*file, bytes.size())) {
        Surface surface(16, 16, mask->bytesPerPixel(), kSurfaceZBuffer);
        surface.blitMask(-2, -2, *mask, 7);
        uint8_t palette[768] = {};
        mask->convertToDisplay(palette);
    }
    file = PictureFile::fromMemory(bytes);
    Mask mappedMask;
    readMask(mappedMask, *file, bytes.size(), bytes);

    file = PictureFile::fromMemory(bytes);
    if (auto font = readBitmapFont(*file)) {
        Surface surface(32, 16, 1, 0);
        drawString(surface, 1, 10, font.get(), "Ab\ncd", 1, true);
    }
    file = PictureFile::fromMemory(bytes);
    if (auto font = readPictureFont(*file)) {
        Surface surface(32, 16, 2, 0);
        drawString(surface, 1, 10, font.get(), "Ab\ncd", 1, true);
    }
    setDisplayFormatSource(nullptr);
    return 0;
}
