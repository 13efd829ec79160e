// Colour components of display pixels by the display's pixel-format code
// (engine/pixel_formats.h): 5-6-5, 5-5-5 and 32-bit. Components come back as
// 8-bit values with their low bits zero, not replicated.
#pragma once

#include <cstdint>

// 0..255 components packed into a 16-bit pixel; 0 for formats other than
// 5-6-5 and 5-5-5.
uint16_t packRgb(int format, int red, int green, int blue);

// The 8-bit component of a pixel; 0 for formats without one.
int pixelRed(int format, uint32_t pixel);
int pixelGreen(int format, uint32_t pixel);
int pixelBlue(int format, uint32_t pixel);
