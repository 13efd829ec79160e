// The hexcone HLS conversions.
#include "effects/hls_colour.h"

#include <algorithm>

#include "render/palette.h"

namespace {

// Converts colours to hue, lightness and saturation and back, and uses the round trip to tint
// palette entries. A colour range at or below this limit counts as grey, which avoids dividing by
// a vanishing range.
constexpr float kGreyDifference = 1e-7f;

float channel(float m1, float m2, float hue) {
    // One step is enough, as hues of 0 to 360 arrive here moved by at most 120 either way.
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
    // The largest channel picks the sector. For (1, 0.5, 0) red leads, and 0.5 / 1 * 60 gives a
    // hue of 30.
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
    // Greys leave here, so the undefined hue that rgbToHls() gives them never enters the
    // arithmetic.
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

uint32_t liftedPaletteColour(const Palette* palette, int entry, float lift) {
    float r = 0, g = 0, b = 0;
    if (palette && entry >= 0 && entry < Palette::kEntries) {
        const uint8_t* rgb = palette->rgb() + 3 * entry;
        r = rgb[0] / 255.0f, g = rgb[1] / 255.0f, b = rgb[2] / 255.0f;
    }
    float hue, lightness, saturation;
    rgbToHls(r, g, b, hue, lightness, saturation);
    hlsToRgb(hue, std::clamp(lightness + lift, 0.0f, 1.0f), saturation / 2, r, g, b);
    // Cuts off rather than rounds: black lifted by 0.5 becomes 127 in each channel, 0xFF7F7F7F.
    auto byte = [](float c) { return static_cast<uint32_t>(std::clamp(c, 0.0f, 1.0f) * 255); };
    return 255u << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}
