// Conversions between RGB and the hexcone HLS model (hue in degrees,
// lightness and saturation 0 … 1), as the rain, the rain drops and the
// wheel vapour tint their colours.
#pragma once

#include <cstdint>

class Palette;

// The hue of a grey (no hue at all).
inline constexpr float kUndefinedHue = 3.4028235e38f;

void rgbToHls(float r, float g, float b, float& hue, float& lightness, float& saturation);
void hlsToRgb(float hue, float lightness, float saturation, float& r, float& g, float& b);

// The rain's tint of a palette entry: its saturation halved and its
// lightness raised by `lift` (held within 0 … 1), as opaque 0xAARRGGBB.
// A missing palette counts as black.
uint32_t liftedPaletteColour(const Palette* palette, int entry, float lift);
