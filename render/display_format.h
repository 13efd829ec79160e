// What the picture code needs to know of the display: the texture format the
// pictures are converted to, the display's own depth and whether a 3-D
// device draws. The display device owns these values; it installs a source
// with `setDisplayFormatSource` and the pictures read them through
// `displayFormat`, so this library never reaches up into the device.
#pragma once

#include <cstdint>

#include "engine/pixel_formats.h"

struct DisplayFormat {
    int textureBytesPerPixel = 2;
    uint32_t textureFormat = kTextureFormat555;
    int displayBytesPerPixel = 2;
    bool displayIs565 = false;
    bool direct3D = false;

    // Pixel-format code of the display's own depth.
    int displayPixelFormat() const;
    // True when 16-bit texture pixels are 5-5-5 (else 5-6-5).
    bool texture555() const { return (textureFormat & kTextureFormat555) != 0; }
    // True when 16-bit mask pixels are 5-5-5. Masks are in the display's own
    // layout (the game picks the "15" or "16" masks by it), whatever layouts
    // the device also takes for textures: a device that offers both would
    // otherwise read the 5-6-5 masks of a 5-6-5 display as 5-5-5.
    bool mask555() const { return !displayIs565; }
};

// The current format: the installed source's answer, or the defaults above
// (a 16-bit 5-5-5 display without a 3-D device) when none is installed.
DisplayFormat displayFormat();

// Installs the function that answers `displayFormat` (null: the defaults).
void setDisplayFormatSource(DisplayFormat (*source)());

// Packs 8-bit red, green and blue into a 16-bit pixel.
inline uint16_t pack565(int r, int g, int b) {
    return static_cast<uint16_t>(((r & 0xf8) << 8) | ((g & 0xfc) << 3) | ((b & 0xff) >> 3));
}
inline uint16_t pack555(int r, int g, int b) {
    return static_cast<uint16_t>(((r & 0xf8) << 7) | ((g & 0xf8) << 2) | ((b & 0xff) >> 3));
}

// Installs the function that sets the display's palette from 256 red, green,
// blue triples (null: palettes are not shown anywhere).
void setDisplayPaletteSink(void (*sink)(const uint8_t* rgb, int first, int count));
void showDisplayPalette(const uint8_t* rgb, int first, int count);
