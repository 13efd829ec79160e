// Reading ".\weather.ini" and the value one preset gives for a time of day.
#include "effects/weather_presets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "testkit/temp_dir.h"
#include "testkit/weather_ini_writer.h"

namespace {

constexpr float kStep = 1.0f / 255.0f;

TEST(WeatherPresetsTest, EveryKeyOfEverySectionFillsItsOwnSlot) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    // A distinct value per key: colours carry (section, key, component),
    // numbers (section, key).
    testkit::WeatherIniWriter w;
    const auto colours = testkit::weatherColourKeys();
    const auto numbers = testkit::weatherNumberKeys();
    ASSERT_EQ(colours.size() + numbers.size() + 3, 71u);
    for (int section = 1; section <= 8; ++section) {
        for (size_t k = 0; k < colours.size(); ++k)
            w.colour(section, colours[k], section, static_cast<int>(k), 200 + section);
        for (size_t k = 0; k < numbers.size(); ++k) w.number(section, numbers[k], section * 100 + k + 0.5);
        w.toggle(section, "rain", section % 2 == 0).toggle(section, "sun", section % 3 == 0);
        w.toggle(section, "thund", section > 4);
    }
    dir.write("weather.ini", w.text());
    EXPECT_EQ(readWeatherIni(kWeatherIniFile), 8);

    for (int preset = 0; preset < 8; ++preset) {
        const int section = preset + 1;
        for (int family = 0; family < kWeatherColourFamilies; ++family) {
            for (int slot = 0; slot < kWeatherColourSlots; ++slot) {
                const WeatherColour& c = weatherPresets.colours[family][preset][slot];
                const int key = family * kWeatherColourSlots + slot;
                EXPECT_FLOAT_EQ(c.r, section * kStep);
                EXPECT_FLOAT_EQ(c.g, key * kStep) << colours[static_cast<size_t>(key)];
                EXPECT_FLOAT_EQ(c.b, (200 + section) * kStep);
            }
        }
        for (int family = 0; family < kWeatherNumberFamilies; ++family) {
            for (int slot = 0; slot < kWeatherNumberSlots; ++slot) {
                const int key = family * kWeatherNumberSlots + slot;
                EXPECT_FLOAT_EQ(weatherPresets.numbers[family][preset][slot], section * 100 + key + 0.5f)
                    << numbers[static_cast<size_t>(key)];
            }
        }
        const uint32_t expected = (section % 2 == 0 ? kWeatherRain : 0) |
                                  (section % 3 == 0 ? kWeatherSun : 0) | (section > 4 ? kWeatherThunder : 0);
        EXPECT_EQ(weatherPresets.switches[preset], expected) << section;
    }
}

TEST(WeatherPresetsTest, MissingFileSectionsAndKeysTakeTheDefaults) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    // Only section 2 exists, with one colour, one number and one switch.
    testkit::WeatherIniWriter w;
    w.colour(2, "fog_goodday", 10, 20, 30).number(2, "fogf_goodday", 2000).toggle(2, "thund", false);
    dir.write("weather.ini", w.text());
    readWeatherIni(kWeatherIniFile);
    const float defaults[3][4] = {{1, 1, 1, 1}, {20, 50, 500, 800}, {100, 250, 800, 1300}};
    for (int preset = 0; preset < 8; ++preset) {
        for (int family = 0; family < kWeatherNumberFamilies; ++family) {
            for (int slot = 0; slot < kWeatherNumberSlots; ++slot) {
                const float want = preset == 1 && family == kWeatherFogEnd && slot == kNumberGoodDay
                                       ? 2000.0f
                                       : defaults[family][slot];
                EXPECT_EQ(weatherPresets.numbers[family][preset][slot], want);
            }
        }
        const WeatherColour& c = weatherPresets.colours[kWeatherFog][preset][kGoodDay];
        EXPECT_FLOAT_EQ(c.b, preset == 1 ? 30 * kStep : 0.0f);
        EXPECT_EQ(weatherPresets.colours[kWeatherMoonLamp][preset][kBadNight].r, 0.0f);
        EXPECT_EQ(weatherPresets.switches[preset],
                  preset == 1 ? kWeatherRain | kWeatherSun : kWeatherRain | kWeatherSun | kWeatherThunder);
    }

    // No file at all: every preset has the defaults.
    dir.write("weather.ini", "");
    std::remove((dir.path() + "/weather.ini").c_str());
    readWeatherIni(kWeatherIniFile);
    EXPECT_EQ(weatherPresets.colours[kWeatherFog][1][kGoodDay].b, 0.0f);
    EXPECT_EQ(weatherPresets.numbers[kWeatherFogEnd][1][kNumberGoodDay], 1300.0f);
}

TEST(WeatherPresetsTest, ValueForms) {
    struct ColourCase {
        const char* text;
        float r, g, b;
    } colours[] = {
        {"255 128 0", 1.0f, 128 * kStep, 0},
        {"\t 1\t\t2   3 ", kStep, 2 * kStep, 3 * kStep},
        {"300 -10 5", 300 * kStep, -10 * kStep, 5 * kStep},  // not clamped
        {"7", 7 * kStep, 0, 0},                              // missing numbers are 0
        {"7 8", 7 * kStep, 8 * kStep, 0},
        {"12abc 4x 9", 12 * kStep, 4 * kStep, 9 * kStep},  // digits up to the first other character
        {"5 6\x01 7", 5 * kStep, 6 * kStep, 0},            // a control character ends the value
        {"", 0, 0, 0},
        {"99999999999 1 1", 2147483647 * kStep, kStep, kStep},  // saturates
    };
    for (const ColourCase& c : colours) {
        const WeatherColour v = parseWeatherColour(c.text);
        EXPECT_FLOAT_EQ(v.r, c.r) << c.text;
        EXPECT_FLOAT_EQ(v.g, c.g) << c.text;
        EXPECT_FLOAT_EQ(v.b, c.b) << c.text;
    }

    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    testkit::WeatherIniWriter w;
    w.set(1, "fogn_goodday", "N/A")              // "N…": the default
        .set(1, "fogn_goodnight", "")            // empty: the default
        .set(1, "fogf_goodday", "1.5e3 metres")  // a number and trailing text
        .set(1, "rain", "On")                    // only exactly "on" is on
        .set(1, "sun", "on ")                    // the reader trims the value
        .set(1, "thund", "yes")
        .set(1, "fogf_badday", std::string(69, ' ') + "7")  // beyond the 70-byte buffer
        .set(1, "moon_goodday", std::string(66, ' ') + "1 2 3");
    dir.write("weather.ini", w.text());
    readWeatherIni(kWeatherIniFile);
    EXPECT_EQ(weatherPresets.numbers[kWeatherFogStart][0][kNumberGoodDay], 800.0f);
    EXPECT_EQ(weatherPresets.numbers[kWeatherFogStart][0][kNumberGoodNight], 500.0f);
    EXPECT_EQ(weatherPresets.numbers[kWeatherFogEnd][0][kNumberGoodDay], 1500.0f);
    EXPECT_EQ(weatherPresets.switches[0], kWeatherSun);
    // Leading blanks are trimmed by the profile reader, so the values stand.
    EXPECT_EQ(weatherPresets.numbers[kWeatherFogEnd][0][kNumberBadDay], 7.0f);
    EXPECT_FLOAT_EQ(weatherPresets.colours[kWeatherMoonLamp][0][kGoodDay].b, 3 * kStep);
    // 1e66 × 1e-66, but the exponent lies beyond the 69 characters kept: 1e66,
    // beyond a float.
    w.set(1, "fogf_badday", "1" + std::string(66, '0') + "e-66");
    dir.write("weather.ini", w.text());
    readWeatherIni(kWeatherIniFile);
    EXPECT_EQ(weatherPresets.numbers[kWeatherFogEnd][0][kNumberBadDay], INFINITY);
}

// A preset whose colours say where they come from: red tells the phase
// (night 0.1, sunrise 0.2, day 0.3, sunset 0.4) and blue the quality (bad 1,
// good 0).
void markedPreset(int preset) {
    for (int family = 0; family < kWeatherColourFamilies; ++family) {
        for (int slot = 0; slot < kWeatherColourSlots; ++slot) {
            const float phase = 0.1f * static_cast<float>(slot % 4 + 1);
            weatherPresets.colours[family][preset][slot] = {phase, 0, slot < 4 ? 1.0f : 0.0f};
        }
    }
}

// The sun curve at an hour, as the weather computes it.
double sunAt(double hour, double* dayFraction) {
    double d = hour - 2;
    if (d < 0) d += 24;
    d /= 24;
    *dayFraction = d;
    return std::sin(d * 6.2831852 - 1.5707963) + 0.5;
}

TEST(WeatherPresetsTest, ColoursAcrossTheDay) {
    markedPreset(3);
    struct Case {
        double hour;
        int mode;
        float red;
    } cases[] = {
        {3.0, 0, 0.1f},    // night
        {5.0, 0, 0.1f},    // mode 0: night until about 05:02
        {6.0, 0, 0.2f},    // the sunrise colour at 06:00 (sun curve 0)
        {12.0, 0, 0.3f},   // day
        {22.0, 0, 0.4f},   // sunset colour at 22:00
        {23.5, 0, 0.1f},   // night after about 22:58
        {6.0, 1, 0.1f},    // mode 1 leaves the night at 06:00
        {6.25, 1, 0.3f},   // and is day from about 06:13
        {21.9, 1, 0.37f},  // near the sunset colour at about 21:53
        {22.2, 1, 0.1f},   // night again from 22:00
    };
    for (const Case& c : cases) {
        double d = 0;
        const double s = sunAt(c.hour, &d);
        // Between the band's ends the colour is a mix; check against the
        // independent mix of the marked slots.
        const double low = c.mode == 1 ? 0 : -0.2, high = c.mode == 1 ? 0.05 : 0.2, mid = (low + high) / 2;
        double want;
        const double twilight = d <= 0.5 ? 0.2 : 0.4;
        if (s > high) {
            want = 0.3;
        } else if (s < low) {
            want = 0.1;
        } else if (s > mid) {
            const double t = (s - mid) / (high - mid);
            want = (1 - t) * twilight + t * 0.3;
        } else {
            const double u = (mid - s) / (mid - low);
            want = u * 0.1 + (1 - u) * twilight;
        }
        const WeatherColour good = presetValue(kWeatherFog, 3, s, d, 0.0, c.mode);
        EXPECT_NEAR(good.r, want, 1e-5) << c.hour << " mode " << c.mode;
        EXPECT_NEAR(good.r, c.red, 0.02) << c.hour << " mode " << c.mode;
        EXPECT_EQ(good.b, 0.0f);
        // Badness mixes the qualities and is clamped to 0 … 1.
        EXPECT_NEAR(presetValue(kWeatherFog, 3, s, d, 0.25, c.mode).b, 0.25, 1e-6);
        EXPECT_EQ(presetValue(kWeatherFog, 3, s, d, 1.7, c.mode).b, 1.0f);
        EXPECT_EQ(presetValue(kWeatherFog, 3, s, d, -1, c.mode).b, 0.0f);
    }
}

TEST(WeatherPresetsTest, NumbersFromNightToDay) {
    float* n = weatherPresets.numbers[kWeatherFogStart][5];
    n[kNumberBadNight] = 10;
    n[kNumberBadDay] = 30;
    n[kNumberGoodNight] = 100;
    n[kNumberGoodDay] = 300;
    EXPECT_DOUBLE_EQ(presetValue(kWeatherFogStart, 5, 0.0, 0.0), 100);   // 02:00
    EXPECT_DOUBLE_EQ(presetValue(kWeatherFogStart, 5, 0.5, 0.0), 300);   // 14:00
    EXPECT_DOUBLE_EQ(presetValue(kWeatherFogStart, 5, 0.25, 0.0), 200);  // 08:00
    EXPECT_DOUBLE_EQ(presetValue(kWeatherFogStart, 5, 0.75, 0.0), 200);  // 20:00
    EXPECT_DOUBLE_EQ(presetValue(kWeatherFogStart, 5, 0.5, 1.0), 30);
    EXPECT_DOUBLE_EQ(presetValue(kWeatherFogStart, 5, 0.25, 0.5), 0.5 * 55 + 0.5 * 165);
}

}  // namespace
