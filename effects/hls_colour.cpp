// The hexcone HLS conversions.
#include "effects/hls_colour.h"

#include <algorithm>

namespace {

constexpr float kGreyDifference = 1e-7f;

float channel(float m1, float m2, float hue) {
    if (hue > 360) hue -= 360;
    if (hue < 0) hue += 360;
    if (hue < 60) return m1 + (m2 - m1) * hue / 60;
    if (hue < 180) return m2;
    if (hue < 240) return m1 + (m2 - m1) * (240 - hue) / 60;
    return m1;
}

}  // namespace

void rgbToHls(float r, float g, float b, float& hue, float& lightness, float& saturation) {
    const float high = std::max({r, g, b});
    const float low = std::min({r, g, b});
    lightness = (high + low) / 2;
    const float range = high - low;
    if (range <= kGreyDifference) {
        hue = kUndefinedHue;
        saturation = 0;
        return;
    }
    saturation = lightness < 0.5f ? range / (high + low) : range / (2 - high - low);
    if (r == high)
        hue = (g - b) / range;
    else if (g == high)
        hue = 2 + (b - r) / range;
    else
        hue = 4 + (r - g) / range;
    hue *= 60;
    if (hue < 0) hue += 360;
}

void hlsToRgb(float hue, float lightness, float saturation, float& r, float& g, float& b) {
    if (saturation == 0) {
        r = g = b = lightness;
        return;
    }
    const float m2 =
        lightness <= 0.5f ? lightness * (1 + saturation) : lightness + saturation - lightness * saturation;
    const float m1 = 2 * lightness - m2;
    r = channel(m1, m2, hue + 120);
    g = channel(m1, m2, hue);
    b = channel(m1, m2, hue - 120);
}
