// Pixel-format codes and texture-format bits shared by the display device,
// the surfaces and the textures.
#pragma once

// Pixel-format codes.
constexpr int kPixelFormatNone = 0;
constexpr int kPixelFormatPalette8 = 1;
constexpr int kPixelFormat565 = 2;
constexpr int kPixelFormat555 = 3;
constexpr int kPixelFormatTrueColour = 6;

// Texture-format bits of the display's texture-format set.
constexpr int kTextureFormat565 = 0x02;
constexpr int kTextureFormat555 = 0x04;
constexpr int kTextureFormat4444 = 0x10;
constexpr int kTextureFormatDuDv88 = 0x80;
