// Readers of the engine's picture files: "PLM" colour tables, TGA textures
// with "LOFF" extension chunks (pixel format and mip levels) and masks.
//
// Readers of open files start at the file's position (an entry embedded in a
// resource map, or a whole file). Readers by name open the folder given
// followed by the name. Each fails with a null result or false and
// sets the picture-file error code: 1 not found, 2 memory, 3 a damaged or
// unconvertible picture. A wrong magic fails without a code.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "render/mask.h"
#include "render/palette.h"
#include "render/picture_file.h"
#include "render/texture.h"

// Colour tables.
std::unique_ptr<Palette> readColorTables(PictureFile& file);
std::unique_ptr<Palette> loadPaletteFile(const std::string& folder, const std::string& name);

// Textures. `mapping` is the whole file in memory when the texture's pixels
// are to be used in place (empty: they are read).
bool readTextureChunks(Texture& texture, PictureFile& file, std::span<const uint8_t> mapping);
bool readTexturePixels(Texture& texture, PictureFile& file, uint64_t start);
std::unique_ptr<Texture> readTexture(PictureFile& file, const std::string& name, uint32_t flags);
// The texture read whole carries the name it was opened by.
std::unique_ptr<Texture> loadTextureFile(const std::string& folder, const std::string& name);
bool readTextureHeaderFile(Texture& texture, const std::string& folder, const std::string& name);
bool readTexturePixelsFile(Texture& texture, const std::string& folder, const std::string& name);

// Masks. `length` is the byte length of the mask's file or entry.
bool readMask(Mask& mask, PictureFile& file, uint64_t length, std::span<const uint8_t> mapping);
bool readMaskData(Mask& mask, PictureFile& file, uint64_t start);
std::unique_ptr<Mask> readMaskFromFile(PictureFile& file, uint64_t length);
std::unique_ptr<Mask> loadMaskFile(const std::string& folder, const std::string& name);
bool readMaskHeaderFile(Mask& mask, const std::string& folder, const std::string& name);
bool readMaskDataFile(Mask& mask, const std::string& folder, const std::string& name);

// The 18-byte TGA header.
struct TgaHeader {
    int idLength = 0;
    int colourMapType = 0;
    int imageType = 0;
    int colourMapFirst = 0;
    int colourMapLength = 0;
    int colourMapEntryBits = 0;
    int width = 0;
    int height = 0;
    int pixelBits = 0;
    int descriptor = 0;
};
bool readTgaHeader(PictureFile& file, TgaHeader& header);
