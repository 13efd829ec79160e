// The blend of the four presets: snapping of the factors, which presets are
// evaluated, which preset's switches apply, and the refused preset.
#include "effects/weather_blend.h"

#include <gtest/gtest.h>

#include <cmath>

#include "testkit/temp_dir.h"

namespace {

// Preset p's fog start at any time and badness: 100·(p + 1).
void numberedPresets() {
    for (int p = 0; p < kWeatherPresets; ++p) {
        for (float& v : weatherPresets.numbers[kWeatherFogStart][p]) v = 100.0f * static_cast<float>(p + 1);
        weatherPresets.colours[kWeatherFog][p][kGoodDay] = {static_cast<float>(p), 0, 0};
    }
}

double fogStart() {
    return blendedNumber(kWeatherFogStart, 0.5, 0.0);
}

TEST(WeatherBlendTest, TheFourPresetsMixBilinearly) {
    numberedPresets();
    weatherBlend = {1, 2, 3, 4, 0.25, 0.5};  // regionFrom, cycleFrom, regionTo, cycleTo
    // R = mix(200, 400, 0.25) = 250; C = mix(300, 500, 0.25) = 350.
    EXPECT_DOUBLE_EQ(fogStart(), 300);
    const WeatherColour c = blendedColour(kWeatherFog, 1.5, 0.5, 0.0, 0);
    EXPECT_FLOAT_EQ(c.r, 0.5f * (0.75f * 1 + 0.25f * 3) + 0.5f * (0.75f * 2 + 0.25f * 4));
}

TEST(WeatherBlendTest, FactorsSnapAtTheirEnds) {
    numberedPresets();
    struct Case {
        double cycleBlend, regionBlend, fogStart;
    } cases[] = {
        {0.005, 0.0, 200},                       // below 0.01 counts as 0: regionFrom alone
        {0.01, 0.0, 202},                        // 0.01 counts
        {0.99, 0.0, 400},                        // 0.99 counts as 1: regionTo alone
        {0.989, 0.0, 397.8}, {0.0, 0.995, 300},  // the daily side alone
        {1.0, 0.005, 400},
    };
    for (const Case& c : cases) {
        weatherBlend = {1, 2, 3, 4, c.cycleBlend, c.regionBlend};
        EXPECT_NEAR(fogStart(), c.fogStart, 1e-9) << c.cycleBlend << " " << c.regionBlend;
    }
    // A preset that does not weigh is not even looked at: NaN there leaves
    // the result alone.
    weatherPresets.numbers[kWeatherFogStart][3][kNumberGoodDay] = NAN;
    weatherBlend = {1, 2, 3, 4, 0.005, 0.0};
    EXPECT_DOUBLE_EQ(fogStart(), 200);
}

TEST(WeatherBlendTest, SwitchesComeFromTheDailySideAbove095) {
    weatherBlend = {1, 2, 3, 4, 1.0, 0.95};
    EXPECT_EQ(switchingPreset(), 3);
    weatherBlend.regionBlend = 0.951;
    EXPECT_EQ(switchingPreset(), 4);
}

TEST(WeatherBlendTest, SetWeatherStateAndItsRefusal) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    resetWeatherBlend();
    EXPECT_EQ(weatherBlend.regionFrom + weatherBlend.cycleFrom + weatherBlend.regionTo + weatherBlend.cycleTo,
              0);
    EXPECT_EQ(weatherBlend.cycleBlend, 1.0);
    EXPECT_EQ(weatherBlend.regionBlend, 1.0);

    EXPECT_TRUE(setWeatherState(6, 0.0f));
    EXPECT_EQ(weatherBlend.regionFrom, 6);
    EXPECT_EQ(weatherBlend.regionTo, 6);
    EXPECT_EQ(weatherBlend.regionBlend, 0.0);
    for (int bad : {-1, 8, 1000}) {
        EXPECT_FALSE(setWeatherState(bad, 0.5f));
        EXPECT_EQ(weatherBlend.regionTo, 6);
        EXPECT_EQ(weatherBlend.regionBlend, 0.0);
    }
    EXPECT_NE(dir.read("warn.log").find("weather preset out of range 3e8"), std::string::npos);
}

}  // namespace
