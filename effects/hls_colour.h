// Conversions between RGB and the hexcone HLS model (hue in degrees,
// lightness and saturation 0 … 1), as the rain, the rain drops and the
// wheel vapour tint their colours.
#pragma once

// The hue of a grey (no hue at all).
inline constexpr float kUndefinedHue = 3.4028235e38f;

void rgbToHls(float r, float g, float b, float& hue, float& lightness, float& saturation);
void hlsToRgb(float hue, float lightness, float saturation, float& r, float& g, float& b);
