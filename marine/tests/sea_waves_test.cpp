// The wave function: the whole-degree lookups, the waves a wind raises, the
// amplitude's slow approach and the height at a point and time.
#include "marine/sea_waves.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The table value of a whole degree, computed afresh.
double degreeSine(int degree) {
    return std::sin(degree * 3.1416 / 180.0);
}
double degreeCosine(int degree) {
    return std::cos(degree * 3.1416 / 180.0);
}
int wholeDegree(double radians) {
    return static_cast<int>(std::fabs(radians) * 180.0 / 3.1416) % 360;
}

TEST(SeaWaves, LookupsUseWholeDegreesAndMirrorNegativeAngles) {
    const float angles[] = {0.0f, 0.3f, 1.0f, 1.5f, 2.9f, 4.0f, 6.0f, 6.3f, 7.5f, 100.25f};
    for (float a : angles) {
        SCOPED_TRACE(a);
        const int d = wholeDegree(a);
        EXPECT_NEAR(seaSine(a), degreeSine(d), 1e-5);
        EXPECT_NEAR(seaCosine(a), degreeCosine(d), 1e-5);
        // A negative angle: the sine of its magnitude, the negated cosine.
        EXPECT_EQ(seaSine(-a), seaSine(a));
        if (a != 0) {
            EXPECT_EQ(seaCosine(-a), -seaCosine(a));
        }
    }
    // Truncated, not rounded: 0.9° is still 0°.
    EXPECT_EQ(seaSine(0.9f * 3.1416f / 180), 0.0f);
    // Angles past whole turns wrap; absurd ones read as 0°.
    EXPECT_NEAR(seaSine(361.5f * 3.1416f / 180), degreeSine(1), 1e-5);
    EXPECT_EQ(seaSine(std::nanf("")), 0.0f);
    EXPECT_EQ(seaCosine(1e30f), 1.0f);
}

TEST(SeaWaves, TargetAmplitudeFollowsTheWindUpToTwelve) {
    EXPECT_NEAR(seaWindWaves(0).targetAmplitude, 0.3f, 1e-6);
    EXPECT_EQ(seaWindWaves(12).targetAmplitude, seaWindWaves(20).targetAmplitude);
    EXPECT_EQ(seaWindWaves(kSeaCreationWind).targetAmplitude, 1.5f);
    // A moderate wind: T = U / (9.81 · 0.13), L = T² · 9.81 / 2π.
    const double t = 5 / (9.81 * 0.13), l = t * t * 9.81 / 6.2832;
    EXPECT_NEAR(seaWindWaves(5).periodSeconds, t, 1e-4);
    EXPECT_NEAR(seaWindWaves(5).wavelength, l, 1e-3);
    EXPECT_NEAR(seaWindWaves(5).targetAmplitude, l * 0.0246914 + 0.3, 1e-4);
}

TEST(SeaWaves, ScalesOfTheCreationWind) {
    const SeaWind w = seaWindWaves(kSeaCreationWind);
    const SeaWaveScales s = seaWaveScales(w);
    EXPECT_NEAR(s.lambda1, 5 * w.wavelength / 6.2832f, 1e-4);
    EXPECT_NEAR(s.lambda2, w.wavelength / 6.2832f, 1e-4);
    EXPECT_NEAR(s.period1, 1e6f / 6.2832f, 1e-1);
    EXPECT_NEAR(s.period2, 1000 * w.periodSeconds / 6.2832f, 1e-2);
    EXPECT_NEAR(s.driftAlong, -1000 * s.lambda1 / s.period1, 1e-5);
    EXPECT_NEAR(s.driftAcross, -1000 * s.lambda2 / s.period2, 1e-5);
    EXPECT_EQ(s.directionSine, 0.0f);
    EXPECT_EQ(s.directionCosine, 1.0f);
    // A windless sea still has finite scales.
    const SeaWaveScales calm = seaWaveScales(seaWindWaves(0));
    EXPECT_TRUE(std::isfinite(seaWaveHeight(calm, 0.3f, 10, 20, 5000)));
}

TEST(SeaWaves, HalfTheAmplitudeGapClosesInAbout1386Frames) {
    float a = 1.5f;
    const float target = 0.3f;
    int frames = 0;
    while (a - target > 0.6f) {
        a = seaAmplitudeStep(a, target);
        ++frames;
    }
    EXPECT_NEAR(frames, 1386, 3);
}

TEST(SeaWaves, FoamFormsOnlyInsideItsBand) {
    struct Case {
        float amplitude;
        bool foam;
    } cases[] = {{1.19f, false}, {1.2f, true}, {1.3f, true}, {1.45f, true}, {1.46f, false}, {1.5f, false}};
    for (const Case& c : cases) EXPECT_EQ(seaFoamActive(c.amplitude), c.foam) << c.amplitude;
}

TEST(SeaWaves, HeightFollowsTheIndependentFormula) {
    const SeaWaveScales s = seaWaveScales(seaWindWaves(kSeaCreationWind));
    struct Case {
        float x, y;
        uint32_t t;
    } cases[] = {{0, 0, 0}, {120.5f, -40, 0}, {-900, 3600, 12345}, {250, 3100, 600000}, {-2500, 4400, 99}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const double p1 = c.t / (1e6 / 6.2832) + c.x / s.lambda1;
        const double p2 = c.t / s.period2 + c.y / s.lambda2;
        const double s1 = degreeSine(wholeDegree(p1));
        const double c2 = (p2 < 0 ? -1 : 1) * degreeCosine(wholeDegree(p2));
        EXPECT_NEAR(seaWaveHeight(s, 1.3f, c.x, c.y, c.t), 1.3 * s1 * c2, 1e-4);
    }
}

}  // namespace
