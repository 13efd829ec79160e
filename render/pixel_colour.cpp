// Colour components of display pixels.
#include "render/pixel_colour.h"

#include "engine/pixel_formats.h"
#include "render/display_format.h"

// Packs colour components into display pixels and takes them apart again, with the format code
// choosing the shifts. No state is kept, so the caller must pass the format the pixel was made
// with. An unknown format gives 0, which looks the same as black.
uint16_t packRgb(int format, int red, int green, int blue) {
    if (format == kPixelFormat565) return pack565(red, green, blue);
    if (format == kPixelFormat555) return pack555(red, green, blue);
    return 0;
}

int pixelRed(int format, uint32_t p) {
    switch (format) {
        case kPixelFormat565:
            return static_cast<int>((p >> 8) & 0xF8);
        case kPixelFormat555:
            return static_cast<int>((p >> 7) & 0xF8);
        case kPixelFormatTrueColour:
            return static_cast<int>((p >> 16) & 0xFF);
        default:
            return 0;
    }
}

int pixelGreen(int format, uint32_t p) {
    switch (format) {
        case kPixelFormat565:
            // Green has six bits here, hence the wider mask: 0x07E0 >> 3 gives 0xFC, while full
            // 5-5-5 green, 0x03E0 >> 2, gives 0xF8.
            return static_cast<int>((p >> 3) & 0xFC);
        case kPixelFormat555:
            return static_cast<int>((p >> 2) & 0xF8);
        case kPixelFormatTrueColour:
            return static_cast<int>((p >> 8) & 0xFF);
        default:
            return 0;
    }
}

int pixelBlue(int format, uint32_t p) {
    switch (format) {
        case kPixelFormat565:
        case kPixelFormat555:
            return static_cast<int>((p & 0x1F) << 3);
        case kPixelFormatTrueColour:
            return static_cast<int>(p & 0xFF);
        default:
            return 0;
    }
}
