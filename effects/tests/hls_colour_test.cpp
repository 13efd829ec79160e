// RGB and HLS: known colours both ways, greys without a hue, round trips,
// and hues wrapped into 0 … 360.
#include "effects/hls_colour.h"

#include <gtest/gtest.h>

namespace {

// Checks rgbToHls and hlsToRgb first against fixed numbers and then against each other, with hue
// in degrees and lightness and saturation as shares of 1. Both hand their three results back
// through reference arguments. The fixed colours matter because a mistake made in both directions
// could cancel out in a round trip.
TEST(HlsColourTest, KnownColours) {
    struct Case {
        float r, g, b, hue, lightness, saturation;
    } cases[] = {
        {1, 0, 0, 0, 0.5f, 1},
        {0, 1, 0, 120, 0.5f, 1},
        {0, 0, 1, 240, 0.5f, 1},
        {1, 0, 1, 300, 0.5f, 1},
        {0.5f, 0.25f, 0.25f, 0, 0.375f, 1.0f / 3},
        {0.75f, 1, 0.75f, 120, 0.875f, 1},
    };
    // For 0.5, 0.25, 0.25 the lightness is (0.5 + 0.25) / 2 = 0.375 and the saturation 0.25 / 0.75
    // = 1/3. Above lightness 0.5 the divisor becomes 2 − max − min, so 0.75, 1, 0.75 gives 0.25 /
    // 0.25 = 1.
    for (const Case& c : cases) {
        float h, l, s;
        rgbToHls(c.r, c.g, c.b, h, l, s);
        EXPECT_NEAR(h, c.hue, 1e-4) << c.r << " " << c.g << " " << c.b;
        EXPECT_NEAR(l, c.lightness, 1e-6);
        EXPECT_NEAR(s, c.saturation, 1e-6);
        float r, g, b;
        hlsToRgb(c.hue, c.lightness, c.saturation, r, g, b);
        EXPECT_NEAR(r, c.r, 1e-5);
        EXPECT_NEAR(g, c.g, 1e-5);
        EXPECT_NEAR(b, c.b, 1e-5);
    }
}

TEST(HlsColourTest, GreysHaveNoHue) {
    float h, l, s;
    rgbToHls(0.4f, 0.4f, 0.4f, h, l, s);
    EXPECT_EQ(h, kUndefinedHue);
    EXPECT_EQ(s, 0);
    EXPECT_FLOAT_EQ(l, 0.4f);
    float r, g, b;
    hlsToRgb(kUndefinedHue, 0.7f, 0, r, g, b);
    EXPECT_EQ(r, 0.7f);
    EXPECT_EQ(g, 0.7f);
    EXPECT_EQ(b, 0.7f);
}

// The 125 colours include five greys, whose kUndefinedHue goes straight back into hlsToRgb.
TEST(HlsColourTest, RoundTripsOverAGrid) {
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j)
            for (int k = 0; k <= 4; ++k) {
                const float r0 = i / 4.0f, g0 = j / 4.0f, b0 = k / 4.0f;
                float h, l, s, r, g, b;
                rgbToHls(r0, g0, b0, h, l, s);
                hlsToRgb(h, l, s, r, g, b);
                EXPECT_NEAR(r, r0, 1e-5);
                EXPECT_NEAR(g, g0, 1e-5);
                EXPECT_NEAR(b, b0, 1e-5);
            }
}

// −60 + 360 = 300, so both calls must give the same magenta.
TEST(HlsColourTest, HuesOutsideTheCircleAreWrappedOnce) {
    float r1, g1, b1, r2, g2, b2;
    hlsToRgb(-60, 0.5f, 1, r1, g1, b1);
    hlsToRgb(300, 0.5f, 1, r2, g2, b2);
    EXPECT_FLOAT_EQ(r1, r2);
    EXPECT_FLOAT_EQ(g1, g2);
    EXPECT_FLOAT_EQ(b1, b2);
}

}  // namespace
