// The weather task: its clock and sun curve, the bad-weather level, wind,
// street lamps, wet roads, what it writes into the scene, the demonstration
// cycle, and a whole game day against values computed here independently.
#include "effects/weather.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "effects/glass_drops.h"
#include "effects/sun_glare.h"
#include "effects/thunder.h"
#include "effects/weather_blend.h"
#include "render/texture.h"
#include "terrain/landscape_inputs.h"
#include "testkit/recording_texture_device.h"
#include "testkit/weather_ini_writer.h"
#include "weather_fixture.h"

namespace {

using weather_test::RecordingView;
using weather_test::SkyScene;

constexpr double kTwoPi = 6.2831852;
constexpr double kHalfPi = 1.5707963;
constexpr double kFrame = 1.0 / 60;

// A world with the weather in it. The scene outlives the world's tasks.
struct WeatherWorld {
    explicit WeatherWorld(const std::string& ini = "") : dir(testkit::TempDir::Enter::Yes) {
        if (!ini.empty()) dir.write("weather.ini", ini);
        view.background = scene.group("Background_object");
        world = std::make_unique<NetSystemBase>();
        world->frameStep = kFrame;
        weather = new weatherandtime(world.get(), &view, "sun_", "moon_", "rain_", "fon_", "sky_");
    }
    ~WeatherWorld() { world.reset(); }
    // The clock stands still; the frame still runs.
    void freeze() { weather->weatherFlags |= kWeatherClockFrozen; }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world->runFrame(kFrame);
    }

    testkit::TempDir dir;
    SkyScene scene;
    RecordingView view;
    std::unique_ptr<NetSystemBase> world;
    weatherandtime* weather;
};

TEST(WeatherTest, TheSunCurveFollowsTheHour) {
    WeatherWorld w;
    w.freeze();
    struct Case {
        double hour, dayFraction, sunHeight;
    } cases[] = {
        {2.0, 0.0, -0.5}, {14.0, 0.5, 1.5}, {1.0, 23.0 / 24, std::sin(23.0 / 24 * kTwoPi - kHalfPi) + 0.5}};
    for (const Case& c : cases) {
        w.weather->setClock(c.hour, 0, 24, 1);
        w.frames(2);
        EXPECT_NEAR(w.weather->dayFraction, c.dayFraction, 1e-12) << c.hour;
        EXPECT_NEAR(w.weather->sunHeight, c.sunHeight, 1e-7) << c.hour;
        EXPECT_EQ(w.weather->hour, c.hour);  // frozen
    }
}

TEST(WeatherTest, BadWeatherLevel) {
    WeatherWorld w;
    weatherandtime& t = *w.weather;
    EXPECT_EQ(t.fineShare, 0.5f);
    EXPECT_NEAR(t.swellAngle, -kHalfPi, 1e-12);
    // Amplitude 0.7 at the swell's start: 0.15 at angle 0, 0.85 at π.
    EXPECT_NEAR(t.badWeatherLevel(0), 0.15, 1e-9);
    t.weatherAngle = 3.1415926;
    EXPECT_NEAR(t.badWeatherLevel(0), 0.85, 1e-9);
    EXPECT_NEAR(t.badWeatherLevel(-3.1415926), 0.15, 1e-9);
    // The swell scales the swing by 0.7 … 1.3.
    t.swellAngle = kHalfPi;
    EXPECT_NEAR(t.badWeatherLevel(0), 1.0, 1e-9);  // (1.3 + 1)/2, clamped
    t.weatherAngle = 0;
    EXPECT_NEAR(t.badWeatherLevel(0), 0.0, 1e-9);
    // fineShare 0: always the worst; 1: always fine.
    for (double angle : {0.0, 1.0, 3.14, 5.0}) {
        t.weatherAngle = angle;
        t.fineShare = 0;
        EXPECT_EQ(t.badWeatherLevel(0), 1.0);
        t.fineShare = 1;
        EXPECT_EQ(t.badWeatherLevel(0), 0.0);
    }
}

TEST(WeatherTest, WindAndGusts) {
    struct Case {
        double level, calm, gust;
    } cases[] = {
        {0.1, 0, 0},    {0.2, 0, 0}, {0.425, 3, 9},  {0.65, 6, 18},
        {0.675, 4, 12}, {0.7, 2, 6}, {0.7001, 2, 4}, {1.0, 2, 4},
    };
    for (const Case& c : cases) {
        // ⌊0.5·T⌋ divisible by 3 at T = 0 … 1.99 and 6 … 7.99: gusts.
        EXPECT_NEAR(weatherandtime::windStrength(c.level, 3.0), c.calm, 1e-5) << c.level;
        EXPECT_NEAR(weatherandtime::windStrength(c.level, 6.5), c.gust, 1e-5) << c.level;
        EXPECT_NEAR(weatherandtime::windStrength(c.level, 1.99), c.gust, 1e-5) << c.level;
    }
}

TEST(WeatherTest, StreetLampsByTheHour) {
    struct Case {
        int group;
        double hour;
        bool lit;
    } cases[] = {
        {0, 21.7, true}, {0, 4.7, true},  {0, 23.7, false}, {0, 12.0, false},  {0, 6.7, false},
        {8, 22.3, true}, {8, 5.0, true},  {8, 5.3, false},  {8, 22.1, false},  {15, 23.9, true},
        {7, 22.3, true}, {7, 24.0, true}, {7, 7.3, false},  {-1, 23.0, false}, {16, 23.0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(weatherandtime::streetLampLit(c.group, c.hour), c.lit) << c.group << " at " << c.hour;

    WeatherWorld w;
    w.freeze();
    w.weather->setClock(23.7, 0, 24, 1);
    w.frames(2);
    EXPECT_EQ(getSwitchIndex(w.scene.lampGroups[0]), 0);
    EXPECT_EQ(getSwitchIndex(w.scene.lampGroups[8]), 1);
    EXPECT_EQ(getSwitchIndex(w.scene.lampGroups[6]), 1);  // 22.4 … 24.4
}

// A texture device that records the phases textures are reloaded with.
using PhaseRecorder = testkit::RecordingTextureDevice;

TEST(WeatherTest, WetRoadsGreyAndReflect) {
    WeatherWorld w;
    w.freeze();
    Texture reflectTexture(4, 4, 2);
    reflectTexture.setFlags(kTextureHasSurface);
    MaterialRecord road, road3;
    RecordingView::Module module;
    module.roads[0] = &road;
    module.roads[4] = &road3;
    module.materials.resize(3);
    std::snprintf(module.materials[0].name, kMaterialNameLength, "mat_refl_road");
    module.materials[0].texture = &reflectTexture;
    std::snprintf(module.materials[1].name, kMaterialNameLength, "mat_refl_road");  // no texture
    std::snprintf(module.materials[2].name, kMaterialNameLength, "mat_refl_roads");
    module.materials[2].texture = &reflectTexture;
    w.view.modules.push_back(module);
    PhaseRecorder recorder;
    setTextureDevice(&recorder);

    // Dry: grey 255, no reflection.
    w.frames(5);
    EXPECT_EQ(w.weather->roadWetness, 0.0f);
    EXPECT_EQ(road.colourIndex, 4);
    EXPECT_EQ(road3.colourIndex, 4);
    EXPECT_EQ(w.view.surface.rgb()[12], 255);
    EXPECT_EQ(w.view.modules[0].materials[0].reflection, 0.0f);

    // The worst weather: wet, grey 170.
    w.weather->fineShare = 0;
    w.frames(4);
    EXPECT_NEAR(w.weather->roadWetness, 1.0f, 1e-6);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(w.view.surface.rgb()[12 + i], 170);
    EXPECT_NEAR(w.view.modules[0].materials[0].reflection, 0.2f, 1e-6);
    EXPECT_EQ(w.view.modules[0].materials[2].reflection, 0.0f);  // another name
    EXPECT_TRUE(recorder.loads.empty());

    // Without the two texture operations the texture is reloaded with the
    // negative wetness instead, only between 0.1 and 0.9.
    w.view.reflectiveRoads = false;
    w.frames(4);
    EXPECT_TRUE(recorder.loads.empty());
    w.weather->fineShare = 0.5f;
    // At π the roads read the level a quarter cycle back: (0.7·sin(π/4) + 1)/2.
    w.weather->weatherAngle = 3.1415926;
    w.frames(4);
    ASSERT_EQ(recorder.loads.size(), 1u);
    const double level = (0.7 * std::sin(3.1415926 - 0.78539815 - kHalfPi) + 1) / 2;
    EXPECT_NEAR(recorder.loads[0].second, -std::sqrt((level - 0.7) * 3.33333), 1e-5);
    // Nothing while a module load waits.
    w.view.surface.setEntry(4, 1, 2, 3);
    w.view.loadPending = true;
    w.frames(4);
    EXPECT_EQ(w.view.surface.rgb()[12], 1);
    setTextureDevice(nullptr);
}

TEST(WeatherTest, RoadsDryAQuarterCycleAfterTheRain) {
    WeatherWorld w;
    weatherandtime& t = *w.weather;
    w.freeze();
    // Past the worst (π), the wetness reads the level a quarter cycle back,
    // at most π/4.
    struct Case {
        double angle, lag;
    } cases[] = {{1.0, 0}, {2.0, 2.0 - kHalfPi}, {3.0, 0.78539815}, {5.5, 0.78539815}};
    for (const Case& c : cases) {
        t.weatherAngle = c.angle;
        t.updateRoadWetness();
        const double level = t.badWeatherLevel(-c.lag);
        EXPECT_FLOAT_EQ(t.roadWetness,
                        static_cast<float>(std::sqrt(std::clamp((level - 0.7) * 3.33333, 0.0, 1.0))));
    }
}

TEST(WeatherTest, SceneValuesFromThePresets) {
    // Preset 0 only: fog red 300 (beyond 255), lamps, ambient and numbers.
    testkit::WeatherIniWriter ini;
    ini.colour(1, "fog_goodday", 300, 128, 64)
        .colour(1, "envamb_goodday", 51, 102, 153)
        .colour(1, "skyamb_goodday", 10, 20, 30)
        .colour(1, "sunenv_goodday", 255, 255, 255)
        .colour(1, "sunsky_goodday", 1, 2, 3)
        .colour(1, "suncld_goodday", 4, 5, 6)
        .number(1, "fogn_goodday", 400)
        .number(1, "fogf_goodday", 1000)
        .number(1, "frpl_goodday", 1.5);
    WeatherWorld w(ini.text());
    w.freeze();
    w.weather->setClock(14, 0, 24, 1);
    w.weather->backgroundKind = 1;
    w.frames(2);
    const WeatherViewParams& p = w.view.params;
    EXPECT_EQ(p.fogStart, 400);
    EXPECT_EQ(p.fogEnd, 1000);
    EXPECT_EQ(p.farPlane, 1500);
    EXPECT_EQ(p.fogLevels, 8);
    EXPECT_EQ(p.background, 1);
    EXPECT_NEAR(p.light[0], 0.2, 1e-6);
    EXPECT_NEAR(p.light[2], 0.6, 1e-6);
    // The sky's environment: sky ambient and a fifteenth of the fog.
    EXPECT_NEAR(w.scene.skyEnv->fogStart, 400.0 / 15, 1e-9);
    EXPECT_NEAR(w.scene.skyEnv->fogEnd, 1000.0 / 15, 1e-9);
    EXPECT_NEAR(w.scene.skyEnv->ambient[1], 20.0 / 255, 1e-6);
    // The fog entry takes the low 8 bits of 300: 44.
    EXPECT_NEAR(w.weather->fogColour.r, 1.176, 1e-3);
    const uint8_t* fog = w.view.fog.rgb() + 8 * 3;
    EXPECT_EQ(fog[0], 44);
    EXPECT_EQ(fog[1], 128);
    EXPECT_EQ(fog[2], 64);
    // Lamps: the sun is on, the moon (black) off.
    EXPECT_EQ(w.scene.sunLamp->on, 1);
    EXPECT_EQ(w.scene.sunLamp->light.colour[0], 1.0f);
    EXPECT_EQ(w.scene.moonLamp->on, 0);
    EXPECT_NEAR(w.scene.cloudLamp->light.colour[2], 6.0 / 255, 1e-6);
    EXPECT_NEAR(w.scene.skyLamp->light.colour[0], 1.0 / 255, 1e-6);
    // Scene light: the sun's white alone already reaches 1.
    EXPECT_EQ(w.weather->sceneLight, 1.0f);
    EXPECT_TRUE(landscapeInputs.weatherPresent);
    EXPECT_EQ(landscapeInputs.sunColour[1], 1.0f);
    EXPECT_EQ(landscapeInputs.moonColour[0], 0.0f);
    // The sky turns −25° in fine weather.
    qvMatrix sky;
    getNodeMatrix(w.scene.skySpace, sky);
    const float turn = static_cast<float>(w.weather->badWeather * 0.8726646 - 0.4363323);
    EXPECT_NEAR(sky.row[0].x, std::cos(turn), 1e-6);
}

TEST(WeatherTest, SwitchesOfThePresets) {
    testkit::WeatherIniWriter ini;
    ini.toggle(1, "rain", false).toggle(1, "thund", false).toggle(1, "sun", false);
    ini.toggle(2, "rain", true).toggle(2, "thund", true);
    WeatherWorld w(ini.text());
    w.freeze();
    auto* glass = new GlassDrops(w.world.get(), &w.view, nullptr, nullptr, "glass", nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr);
    w.weather->glassDrops = glass;
    glass->glassFlags = kGlassRaining | kGlassRainNode | kGlassWet;
    w.weather->fineShare = 0;  // the worst weather: rain and thunder levels
    w.weather->setClock(14, 0, 24, 1);
    setWeatherState(0, 0);
    w.frames(2);
    // Preset 0 has no rain, no thunder and no sun.
    EXPECT_EQ(glass->glassFlags, kGlassWet);
    EXPECT_EQ(getSwitchIndex(w.scene.rainKey), 1);  // the curtain follows the level
    EXPECT_NEAR(w.weather->rainSoundVolume(), 0.3, 1e-6);
    EXPECT_TRUE(w.weather->thunder->thunderFlags & kThunderDisabled);
    EXPECT_EQ(noThunderPreset, 1);
    EXPECT_EQ(w.weather->sunGlare->glareHidden, 1);
    // Without thunder the wind's sound is held to the regional factor.
    EXPECT_EQ(w.weather->windVolume(), 0.0f);
    setWeatherState(0, 0.05f);
    w.frames(1);
    EXPECT_FLOAT_EQ(w.weather->windVolume(), 0.05f);  // (0.25 − 0.1)·2 = 0.3, held to 0.05

    // Preset 1 has them: thunder at the worst level.
    setWeatherState(1, 0);
    w.frames(1);
    EXPECT_FALSE(w.weather->thunder->thunderFlags & kThunderDisabled);
    EXPECT_EQ(noThunderPreset, 0);
    EXPECT_FLOAT_EQ(w.weather->windVolume(), 0.3f);
    // Below 0.8 thunder is off; at 0.7 and below the rain curtain is down.
    w.weather->fineShare = 0.5f;
    w.weather->weatherAngle = 2.0;
    w.frames(1);
    EXPECT_LT(w.weather->badWeather, 0.8);
    EXPECT_TRUE(w.weather->thunder->thunderFlags & kThunderDisabled);
    w.weather->weatherAngle = 0;
    w.frames(1);
    EXPECT_EQ(getSwitchIndex(w.scene.rainKey), 0);
    EXPECT_EQ(w.weather->rainSoundVolume(), 0.0f);
}

TEST(WeatherTest, TheSunGlareFollowsTheSunAndTheWeather) {
    WeatherWorld w;  // no weather.ini: every preset lets the sun shine
    w.freeze();
    weatherandtime& t = *w.weather;
    struct Case {
        double hour, weatherPhase;
        float fineShare;
        uint32_t flags;
        int hidden;
    } cases[] = {
        {14, 0, 1, 0, 0},                  // noon, fine: the glare shows
        {14, 0, 1, kWeatherHideGlare, 1},  // hidden for the frame the flag is set
        {14, 0, 0.5f, 0, 0},               // level 0.15 is still fine
        {14, 0.25, 0.5f, 0, 1},            // level 0.5 is not
        {14, 0, 0, 0, 1},                  // the worst weather
        {2, 0, 1, 0, 1},                   // night: the sun is under the horizon
        {6.83, 0, 1, 0, 1},                // sun height just under 0.2
        {6.85, 0, 1, 0, 0},                // and just over
    };
    w.frames(1);  // the weather's first run is one frame after it is built
    for (const Case& c : cases) {
        t.setClock(c.hour, c.weatherPhase, 24, 1);
        t.fineShare = c.fineShare;
        t.weatherFlags = kWeatherClockFrozen | kWeatherCover | kWeatherFrameMark | c.flags;
        w.frames(1);
        SCOPED_TRACE(c.hour);
        EXPECT_EQ(t.sunGlare->glareHidden, c.hidden);
        // The one-frame bits are gone after the run; the frozen clock stays.
        EXPECT_EQ(t.weatherFlags, kWeatherClockFrozen);

        // The glare's angles and the sun's direction: a full turn a day,
        // the elevation with the sun curve.
        const double azimuth = -kTwoPi * t.dayFraction, elevation = t.sunHeight * 0.6283185200000001;
        EXPECT_DOUBLE_EQ(t.sunGlare->azimuth, azimuth);
        EXPECT_DOUBLE_EQ(t.sunGlare->elevation, elevation);
        EXPECT_NEAR(t.sunDirection.x, std::cos(elevation) * std::cos(azimuth), 1e-6);
        EXPECT_NEAR(t.sunDirection.y, std::cos(elevation) * std::sin(azimuth), 1e-6);
        EXPECT_NEAR(t.sunDirection.z, std::sin(elevation), 1e-6);
    }
}

TEST(WeatherTest, TheDailySideMovesOnBetween0200And0312) {
    WeatherWorld w;
    w.freeze();
    weatherandtime& t = *w.weather;
    t.setClock(2 + 0.049 * 24, 0, 24, 1);
    weatherBlend.cycleFrom = weatherBlend.cycleTo = 3;
    w.frames(2);
    EXPECT_EQ(weatherBlend.cycleTo, 0);  // after 3 comes 0
    EXPECT_NEAR(weatherBlend.cycleBlend, 0.98, 1e-6);
    t.setClock(2 + 0.05 * 24 + 1e-9, 0, 24, 1);
    w.frames(1);
    EXPECT_EQ(weatherBlend.cycleFrom, 0);
    EXPECT_EQ(weatherBlend.cycleBlend, 1.0);
}

TEST(WeatherTest, TheClockAdvancesAndWraps) {
    WeatherWorld w;
    weatherandtime& t = *w.weather;
    t.setClock(23.999, 0.99999, 0.5, 2.0);  // a game day in half an hour
    const double swell = t.swellAngle;
    w.frames(2);  // the first run is one frame after the start
    const double hourStep = kFrame * 24 / (0.5 * 3600);
    const double angleStep = kFrame * kTwoPi / (2.0 * 3600);
    EXPECT_NEAR(t.hour, 23.999 + hourStep, 1e-9);
    EXPECT_NEAR(t.weatherAngle, 0.99999 * kTwoPi + angleStep, 1e-9);
    EXPECT_NEAR(t.swellAngle, swell + angleStep * 0.17543859649122806, 1e-12);
    w.frames(20);
    EXPECT_LT(t.hour, 1.0);  // past midnight
    EXPECT_LT(t.weatherAngle, 1.0);
}

TEST(WeatherTest, SetClockKeepsItsRanges) {
    WeatherWorld w;
    weatherandtime& t = *w.weather;
    t.setClock(10, 0.25, 12, 3);
    EXPECT_EQ(t.hour, 10);
    EXPECT_NEAR(t.weatherAngle, kHalfPi, 1e-7);
    // Non-finite values are ignored; huge and negative ones wrap.
    t.setClock(NAN, INFINITY, NAN, -INFINITY);
    EXPECT_EQ(t.hour, 10);
    EXPECT_NEAR(t.weatherAngle, kHalfPi, 1e-7);
    EXPECT_EQ(t.dayLength, 12);
    EXPECT_EQ(t.weatherPeriod, 3);
    t.setClock(1e300, 1e300, 12, 3);
    EXPECT_GE(t.hour, 0);
    EXPECT_LE(t.hour, 24);
    EXPECT_GE(t.weatherAngle, 0);
    EXPECT_LE(t.weatherAngle, kTwoPi);
    t.setClock(-1, -0.25, 12, 3);
    EXPECT_EQ(t.hour, 23);
    EXPECT_NEAR(t.weatherAngle, 3 * kHalfPi, 1e-6);
    // A day length or period not above 0 takes 24 or 1, with a warning.
    t.setClock(5, 0, 0, -2);
    EXPECT_EQ(t.dayLength, 24);
    EXPECT_EQ(t.weatherPeriod, 1);
    const std::string log = w.dir.read("warn.log");
    EXPECT_NE(log.find("day length not above 0"), std::string::npos);
    EXPECT_NE(log.find("weather period not above 0"), std::string::npos);
}

TEST(WeatherTest, TheDemonstrationCycle) {
    WeatherWorld w;
    weatherandtime& t = *w.weather;
    t.demoCycle = 1;
    weatherDemoStage = 0;
    t.setClock(23.9, 0.5, 1.0 / 60, 1.0 / 60);  // a day and a cycle in a minute
    const double swell = t.swellAngle;
    w.frames(2);
    EXPECT_EQ(t.weatherAngle, 0);  // stage 0: fine weather
    EXPECT_EQ(weatherDemoStage, 0);
    w.frames(20);
    EXPECT_EQ(weatherDemoStage, 1);
    EXPECT_LT(t.hour, 24);
    w.frames(1);
    EXPECT_NEAR(t.weatherAngle, kHalfPi, 1e-7);
    // Through stage 2 (bad weather) to the cycle at fixed hours.
    w.frames(3600 * 2);
    EXPECT_EQ(weatherDemoStage, 3);
    w.frames(1);
    EXPECT_EQ(t.hour, 2);
    for (int stage = 4, hour = 6; stage <= 6; ++stage, hour = hour == 6 ? 14 : 22) {
        w.frames(3601);
        EXPECT_EQ(weatherDemoStage, stage);
        w.frames(1);
        EXPECT_EQ(t.hour, hour);
    }
    w.frames(3601);
    EXPECT_EQ(weatherDemoStage, 0);
    EXPECT_LT(t.hour, 0.5);          // a fine day begins again
    EXPECT_EQ(t.swellAngle, swell);  // the swell rests in the demonstration
}

// --- One game day, checked against an independent computation. ---

struct Clock {
    double hour, angle, swell, time;
};

double levelAt(const Clock& c, double fineShare, double offset) {
    const double k = 1 - 2 * fineShare;
    const double a = (1 + 0.3 * std::sin(c.swell)) * (1 - std::fabs(k));
    return std::clamp((k + a * std::sin(c.angle - kHalfPi + offset) + 1) / 2, 0.0, 1.0);
}

// One quality's colour at sun height s (slots night, sunrise, day, sunset).
double channel(const WeatherColour* slots, int which, double s, double d, int mode) {
    auto v = [&](int slot) {
        return which == 0 ? slots[slot].r : which == 1 ? slots[slot].g : slots[slot].b;
    };
    const double lo = mode ? 0 : -0.2, hi = mode ? 0.05 : 0.2, mid = (lo + hi) / 2;
    const double tw = v(d <= 0.5 ? 1 : 3);
    if (s > hi) return v(2);
    if (s < lo) return v(0);
    if (s > mid) return tw + (v(2) - tw) * (s - mid) / (hi - mid);
    const double u = (mid - s) / (mid - lo);
    return u * v(0) + (1 - u) * tw;
}

double colourOf(int family, int preset, int which, double s, double d, double c, int mode) {
    const WeatherColour* slots = weatherPresets.colours[family][preset];
    c = std::clamp(c, 0.0, 1.0);
    return c * channel(slots, which, s, d, mode) + (1 - c) * channel(slots + 4, which, s, d, mode);
}

double numberOf(int family, int preset, double d, double b) {
    const float* n = weatherPresets.numbers[family][preset];
    const double e = d * 2 > 1 ? 2 - d * 2 : d * 2;
    return (1 - e) * (n[2] + b * (n[0] - n[2])) + e * (n[3] + b * (n[1] - n[3]));
}

double lum(int family, int preset, double s, double d, double c, int mode) {
    return 0.3 * colourOf(family, preset, 0, s, d, c, mode) +
           0.59 * colourOf(family, preset, 1, s, d, c, mode) +
           0.11 * colourOf(family, preset, 2, s, d, c, mode);
}

TEST(WeatherDayTest, OneGameDayAtSixtyFramesASecond) {
    constexpr int kPreset = 5;  // the sample world's hills: rain and thunder
    WeatherWorld w(testkit::sampleWeatherText());
    weatherandtime& t = *w.weather;
    w.view.options = kViewNoFlashFog;  // the fog entry shows the weather's colour alone
    // A day and a weather cycle in six real minutes, from midnight in fine
    // weather.
    t.setClock(0, 0, 0.1, 0.1);
    setWeatherState(kPreset, 0);

    const double targets[] = {3, 6, 14, 22};
    size_t next = 0;
    std::vector<double> flashTimes;
    int flashesSeen = 0;
    double lastLevelAtFlash = 1;
    w.frames(1);
    for (int frame = 0; frame < 21600 && next < 4; ++frame) {
        const Clock before{t.hour, t.weatherAngle, t.swellAngle, w.world->totalTime + kFrame};
        const bool flashBefore = t.thunder->thunderFlags & kThunderFlashOn;
        w.frames(1);
        const bool flashOn = flashBefore || (t.thunder->thunderFlags & kThunderFlashOn);
        if (t.thunder->flashes != flashesSeen) {
            flashesSeen = t.thunder->flashes;
            flashTimes.push_back(before.time);
            lastLevelAtFlash = std::min(lastLevelAtFlash, t.badWeather);
        }
        if (!(before.hour < targets[next] && t.hour >= targets[next])) continue;
        ++next;
        SCOPED_TRACE(before.hour);
        double d = before.hour - 2;
        if (d < 0) d += 24;
        d /= 24;
        const double s = std::sin(d * kTwoPi - kHalfPi) + 0.5;
        const double level = levelAt(before, 0.5, 0);
        const double c = std::max(0.0, (level - 0.5) * 2);
        EXPECT_NEAR(t.badWeather, level, 1e-9);
        // Fog distances and colour.
        const double fogEnd = numberOf(kWeatherFogEnd, kPreset, d, c);
        EXPECT_NEAR(w.view.params.fogEnd, fogEnd, 1e-3);
        EXPECT_NEAR(w.view.params.fogStart, numberOf(kWeatherFogStart, kPreset, d, c), 1e-3);
        EXPECT_NEAR(w.view.params.farPlane, numberOf(kWeatherFarPlane, kPreset, d, c) * fogEnd, 1e-2);
        for (int which = 0; which < 3; ++which) {
            const double fog = colourOf(kWeatherFog, kPreset, which, s, d, std::min(1.0, 2 * c), 0);
            EXPECT_NEAR(w.view.fog.rgb()[8 * 3 + which], std::floor(fog * 255), 1.0) << which;
        }
        // Scene light (a flash in its first second lights the ambient up).
        if (!flashOn) {
            const double light = lum(kWeatherMoonLamp, kPreset, s, d, c, 0) +
                                 lum(kWeatherSunLamp, kPreset, s, d, c, 1) +
                                 lum(kWeatherAmbient, kPreset, s, d, c, 0);
            EXPECT_NEAR(t.sceneLight, std::min(1.0, light), 1e-5);
        }
        // Road wetness.
        double lag = 0;
        if (before.angle > kHalfPi) lag = before.angle < 2.35619445 ? before.angle - kHalfPi : 0.78539815;
        const double wet = std::sqrt(std::clamp((levelAt(before, 0.5, -lag) - 0.7) * 3.33333, 0.0, 1.0));
        EXPECT_NEAR(t.roadWetness, wet, 1e-5);
        // Street lamps.
        const double offsets[16] = {0.1, 0.6, 0.8, 0.3, 0.5, 0.4, 0.9, 0.7,
                                    0.7, 0.8, 0.9, 0.4, 0.5, 0.3, 0.6, 0.5};
        for (int g = 0; g < 16; ++g) {
            const double on = 21.5 + offsets[g], off = 23.5 + offsets[g], h = before.hour;
            const bool lit =
                g < 8 ? (on < h && h < off) || (on - 17 < h && h < off - 17) : (h > on || h < on - 17);
            EXPECT_EQ(getSwitchIndex(w.scene.lampGroups[g]), lit ? 1 : 0) << "group " << g;
        }
    }
    EXPECT_EQ(next, 4u);
    // The level passes 0.8 around 14:00: a flash every ten seconds, each a
    // frame after ten seconds have passed.
    ASSERT_GE(flashTimes.size(), 3u);
    EXPECT_GE(lastLevelAtFlash, 0.8 - 1e-3);
    for (size_t i = 1; i < flashTimes.size(); ++i) {
        const double gap = flashTimes[i] - flashTimes[i - 1];
        EXPECT_GT(gap, 10.0);
        EXPECT_LT(gap, 10.0 + 2 * kFrame);
    }
}

}  // namespace
