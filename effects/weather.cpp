// The weather and time-of-day task: clock, bad-weather level, the blend of
// the presets pushed into the scene, wind, street lamps and wet roads.
#include "effects/weather.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "effects/glass_drops.h"
#include "effects/sun_glare.h"
#include "effects/thunder.h"
#include "effects/weather_blend.h"
#include "engine/warning_log.h"
#include "render/group_nodes.h"
#include "render/material.h"
#include "render/palette.h"
#include "render/texture.h"
#include "sound/sound_source.h"
#include "terrain/landscape_inputs.h"

// Runs the clock and the weather cycle and turns them into light, fog, sound, wind and road
// wetness. Each run derives the sun curve and the bad-weather level from the current hour and
// angles, blends the presets with them, and only then moves the clock on. The blend leaves its
// colours and flags in members and globals that the wind and the landscape inputs read later in
// the same run, so the order of calls in run matters. Scene nodes that were not found are null and
// are skipped.
int noThunderPreset = 0;
// Stage of the demo cycle, 0 … 6; demoStep clamps it before using it as an index.
int weatherDemoStage = 0;

namespace {

// The weather task constructed last; its destructor clears this only if it still points at that
// task.
weatherandtime* theWeather = nullptr;

constexpr double kWeatherTwoPi = 6.2831852;
constexpr double kWeatherHalfPi = 1.5707963;
constexpr double kWeatherPi = 3.1415926;
constexpr double kHourShift = 2.0;  // the day's curve starts at 02:00
constexpr double kPerHour = 0.041666666666666664;
constexpr double kSecondsPerHour = 3600.0;
// The weather cycle's amplitude varies 5.7 times slower than the weather.
constexpr double kSwellRate = 0.17543859649122806;

// The sky turns from −25° in fine weather to +25° in the worst.
constexpr double kSkyTurn = 0.8726646;
// Half of kSkyTurn, so a level of 0.5 leaves the sky unturned.
constexpr double kSkyTurnOffset = 0.4363323;

constexpr double kRainLevel = 0.7;
constexpr double kThunderLevel = 0.8;
constexpr double kSunGlareLevel = 0.2;

// The daily side moves on to the next of presets 0 … 3 between 02:00 and
// 03:12.
constexpr double kCycleTurn = 0.05;
// Just under one over kCycleTurn: a day fraction of 0.025 gives a blend of about 0.5, and the
// blend stays below 1 until the turn is over.
constexpr double kCycleBlendRate = 19.99999970197678;
constexpr int kCyclePresets = 4;

constexpr WeatherColour kLightningAmbient{0.9f, 1.0f, 1.0f};
constexpr double kSkyFogScale = 0.06666666666666667;  // one fifteenth
constexpr int kFogLevels = 8;

// The sun lamp's glare direction: a full turn a day; the elevation follows
// the sun curve.
constexpr double kElevationScale = 0.6283185200000001;
constexpr float kLampOnLevel = 0.01f;

constexpr float kGlareAzimuth = -0.78539815f;
constexpr float kGlareElevation = 0.31415926f;
constexpr int kGlareElements = 8;
constexpr double kThunderInterval = 10.0;
constexpr double kThunderVolume = 0.3;

// Street lamps: group i lights at 21.5 + its offset; groups 0 … 7 for two
// hours in the evening and two in the morning, groups 8 … 15 all night.
constexpr double kLampOffsets[kStreetLampGroups] = {0.1, 0.6, 0.8, 0.3, 0.5, 0.4, 0.9, 0.7,
                                                    0.7, 0.8, 0.9, 0.4, 0.5, 0.3, 0.6, 0.5};
constexpr double kLampOn = 21.5;
constexpr double kLampOff = 23.5;
constexpr double kMorningShift = 17.0;
constexpr int kEveningGroups = 8;

// Roads dry a quarter of a cycle later than the rain stops.
constexpr double kDryingLag = 0.78539815;
// The angle at which the growing lag reaches kDryingLag: 2.356 − 1.571 = 0.785, so the lag does
// not jump there.
constexpr double kDryingStart = 2.35619445;
// Stretches the levels from kRainLevel to 1 over 0 … 1.
constexpr double kWetScale = 3.33333;
constexpr int kWetFrames = 4;
constexpr int kRoadWetnessEntry = 4;
constexpr float kReflectScale = 0.2f;
constexpr int kRoadSlots = 6;
constexpr const char* kReflectRoad = "mat_refl_road";

// Brings a value above `period` down into (0, period] as repeated
// subtraction would, without looping on huge values.
double wrapDown(double value, double period) {
    // Values not above the period, negative ones included, come back unchanged.
    if (!(value > period)) return value;
    const double wrapped = std::fmod(value, period);
    // An exact multiple gives the period and not 0: with a period of 24, 48 becomes 24 and 24.5
    // becomes 0.5.
    return wrapped == 0 ? period : wrapped;
}

double positiveOr(double value, double fallback, const char* complaint) {
    if (value > 0) return value;
    warning(complaint, 0);
    return fallback;
}

LampNode* lampNamed(const std::string& name) {
    qvNode* node = findNodeIn(nullptr, name.c_str());
    // The type is checked before the cast, since a node of another kind may bear the name.
    return node && node->getType() == ntLamp ? static_cast<LampNode*>(node) : nullptr;
}

void setLamp(LampNode* lamp, const WeatherColour& colour, bool switched) {
    if (!lamp) return;
    lamp->light.colour[0] = colour.r;
    lamp->light.colour[1] = colour.g;
    lamp->light.colour[2] = colour.b;
    lamp->light.intensity = 1;
    // Only callers that pass `switched` touch the on flag; a lamp whose three components sum to
    // less than 0.01 goes off.
    if (switched) lamp->on = colour.r + colour.g + colour.b >= kLampOnLevel ? 1 : 0;
}

double luminance(const WeatherColour& c) {
    return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
}

// The low 8 bits of ⌊component × 255⌋, as the palette entry takes them.
uint8_t paletteByte(float component) {
    // Values outside 0 … 1 wrap instead of saturating: 1.1 gives 280, whose low byte is 24. The
    // clamp keeps the integer cast within range.
    const double v = std::floor(static_cast<double>(component) * 255.0);
    const double bounded = std::clamp(v, -2147483648.0, 2147483647.0);
    return static_cast<uint8_t>(static_cast<uint32_t>(static_cast<int64_t>(bounded)) & 0xff);
}

}  // namespace

weatherandtime* currentWeather() {
    return theWeather;
}

// Finds the scene objects by name, using the prefixes, then starts the clock at midnight with a
// 24-hour day and a one-hour weather cycle. Null prefixes count as empty strings. Without a world
// the task is neither added to a task manager nor activated.
weatherandtime::weatherandtime(NetSystemBase* world_, WeatherView* view_, const char* sunPrefix,
                               const char* moonPrefix, const char* rainPrefix,
                               const char* /*backgroundPrefix*/, const char* skyPrefix)
    : Task(kPriority, "weatherandtime"), view(view_) {
    const std::string sun = sunPrefix ? sunPrefix : "";
    const std::string moon = moonPrefix ? moonPrefix : "";
    const std::string rain = rainPrefix ? rainPrefix : "";
    const std::string sky = skyPrefix ? skyPrefix : "";
    theWeather = this;
    readWeatherIni(kWeatherIniFile);
    windSound = static_cast<SoundSource*>(findObject("windSound"));
    world = world_;
    sunLamp = lampNamed(sun + "lamp");
    moonLamp = lampNamed(moon + "lamp");
    rainKey = findNodeIn(nullptr, (rain + "key").c_str());
    // Only the first four characters of the rain prefix go into the sound's name, while the key
    // node uses the whole prefix.
    rainSound = static_cast<SoundSource*>(findObject((rain.substr(0, 4) + "Sound").c_str()));
    qvNode* env = findNodeIn(nullptr, (sky + "env").c_str());
    skyEnv = env && env->getType() == ntEnv ? static_cast<EnvNode*>(env) : nullptr;
    skyLamp = lampNamed(sky + "lamp");
    cloudLamp = lampNamed(sky + "lamp1");
    skySpace = findNodeIn(nullptr, (sky + "space").c_str());
    for (int i = 0; i < kStreetLampGroups; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "ILLUM_LEVEL_%02d", i);
        lampGroups[i] = findNodeIn(nullptr, name);
    }
    hour = 0;
    weatherAngle = 0;
    dayLength = 24;
    weatherPeriod = 1;
    if (world) {
        world->taskManager().add(this);
        activateDirect(1);
    }
    sunGlare = new lightonglass2(world, view, kGlareAzimuth, kGlareElevation, sun.c_str(), kGlareElements, 0);
    sunGlare->activateDirect(1);
    thunder = new thunders(world, view, "flash", "thunderSound", kThunderInterval, kThunderVolume);
    thunder->activateDirect(1);
    // Thunder starts disabled; blendWeather enables it when the level and the preset allow it.
    thunder->thunderFlags |= kThunderDisabled;
    // The swell starts at its lowest, where the cycle's amplitude has the factor 0.7.
    swellAngle = -kWeatherHalfPi;
    resetWeatherBlend();
}

weatherandtime::~weatherandtime() {
    if (theWeather == this) theWeather = nullptr;
    // The last published wind and colours must not outlive the weather that set them.
    landscapeInputs = LandscapeInputs{};
}

void weatherandtime::setClock(double hour_, double weatherPhase, double dayLength_, double weatherPeriod_) {
    // A saved game or the settings may hold anything: the clock stays
    // within its ranges.
    if (std::isfinite(hour_)) {
        // Brings any finite hour into the day: 25.5 becomes 1.5 and -1 becomes 23. A value that is
        // not finite leaves the field as it was.
        hour = std::fmod(hour_, 24.0);
        if (hour < 0) hour += 24.0;
    }
    if (std::isfinite(weatherPhase)) {
        // The phase is a share of the cycle: 0.25 becomes a quarter turn.
        weatherAngle = std::fmod(weatherPhase * kWeatherTwoPi, kWeatherTwoPi);
        if (weatherAngle < 0) weatherAngle += kWeatherTwoPi;
    }
    // The lengths are divisors in advanceClock and demoStep, so zero or less is replaced by the
    // default.
    if (std::isfinite(dayLength_))
        dayLength = positiveOr(dayLength_, 24.0, "day length not above 0, 24 taken");
    if (std::isfinite(weatherPeriod_))
        weatherPeriod = positiveOr(weatherPeriod_, 1.0, "weather period not above 0, 1 taken");
}

// The level from 0 (fine) to 1 (worst), a sine around a centre set by fineShare. With the swell at
// zero, a share of 0.5 swings over 0 … 1, 0.75 over 0 … 0.5, and 1 stays at 0. The swell changes
// the amplitude by up to 30%, which can overshoot, hence the clamp. Angle 0 is the finest point
// and half a turn the worst; `offset` reads the curve at another angle.
double weatherandtime::badWeatherLevel(double offset) const {
    const double k = 1 - 2 * static_cast<double>(fineShare);
    const double a = (1 + 0.3 * std::sin(swellAngle)) * (1 - std::fabs(k));
    return std::clamp((k + a * std::sin(weatherAngle - kWeatherHalfPi + offset) + 1) * 0.5, 0.0, 1.0);
}

bool weatherandtime::streetLampLit(int group, double h) {
    if (group < 0 || group >= kStreetLampGroups) return false;
    // Group 0 has the offset 0.1 and lights from 21.6 to 23.6 and again from 4.6 to 6.6.
    const double on = kLampOn + kLampOffsets[group];
    // The night spans midnight, so either side is enough: group 8 is lit after 22.2 or before 5.2.
    if (group >= kEveningGroups) return h > on || h < on - kMorningShift;
    const double off = kLampOff + kLampOffsets[group];
    return (on < h && h < off) || (on - kMorningShift < h && h < off - kMorningShift);
}

void weatherandtime::run() {
    // The fraction is 0 at 02:00; 01:00 gives -1, then 23, then about 0.958.
    dayFraction = hour - kHourShift;
    if (dayFraction < 0) dayFraction += 24;
    dayFraction *= kPerHour;
    // Runs from -0.5 at 02:00 to 1.5 at 14:00 and crosses zero at about 06:00 and 22:00.
    sunHeight = std::sin(dayFraction * kWeatherTwoPi - kWeatherHalfPi) + 0.5;
    badWeather = badWeatherLevel(0);
    // The bad presets get no weight up to a level of 0.5; 0.75 gives them half.
    badWeight = std::max(0.0, (badWeather - 0.5) * 2);
    // Must come before setWind and publishLandscape, which read the blend, the colours and
    // noThunderPreset that it sets.
    blendWeather();
    updateRoadWetness();

    const double dt = world ? world->frameStep : 0;
    if (demoCycle) {
        demoStep(dt);
    } else if (!(weatherFlags & kWeatherClockFrozen)) {
        advanceClock(dt);
    }
    // Wrapping has to follow the step, because demoStep recognises the end of a day or a cycle by
    // the value having passed its limit.
    weatherAngle = wrapDown(weatherAngle, kWeatherTwoPi);
    swellAngle = wrapDown(swellAngle, kWeatherTwoPi);
    hour = wrapDown(hour, 24.0);

    if (skySpace)
        setNodeMatrix(skySpace, 0, rotationY(static_cast<float>(badWeather * kSkyTurn - kSkyTurnOffset)));
    setWind();
    publishLandscape();
    activate(1);
}

void weatherandtime::advanceClock(double dt) {
    // dayLength is the real hours a game day takes, with dt in seconds: at 24 the clock keeps real
    // time, at 2 one second moves it by 12.
    hour += dt * 24 / (dayLength * kSecondsPerHour);
    const double turn = dt * kWeatherTwoPi / (weatherPeriod * kSecondsPerHour);
    weatherAngle += turn;
    swellAngle += turn * kSwellRate;
}

// Takes the place of advanceClock while demoCycle is set. Stages 0 … 2 hold the weather and let
// the hour run; stages 3 … 6 hold the hour and let the weather run. The swell angle stands still
// throughout.
void weatherandtime::demoStep(double dt) {
    // A day of fine weather, a day of middling weather and a day of bad
    // weather, then a full weather cycle at night, dawn, noon and dusk.
    constexpr double kStageAngles[3] = {0, kWeatherHalfPi, kWeatherPi};
    constexpr double kStageHours[4] = {2, 6, 14, 22};
    const int stage = std::clamp(weatherDemoStage, 0, 6);
    if (stage < 3) {
        weatherAngle = kStageAngles[stage];
        hour += dt * 24 / (dayLength * kSecondsPerHour);
        if (hour > 24) {
            weatherDemoStage = stage + 1;
            // The first cycle at a fixed hour begins at the finest point, not at the bad weather
            // held by stage 2.
            if (weatherDemoStage == 3) weatherAngle = 0;
        }
        return;
    }
    hour = kStageHours[stage - 3];
    weatherAngle += dt * kWeatherTwoPi / (weatherPeriod * kSecondsPerHour);
    // Whatever passes the full turn is kept; run wraps it, so the next fixed hour goes on without
    // a jump.
    if (weatherAngle > kWeatherTwoPi) {
        if (stage == 6) {
            weatherDemoStage = 0;
            hour = 0;
        } else {
            weatherDemoStage = stage + 1;
        }
    }
}

float weatherandtime::windStrength(double v, double totalTime) {
    // A gust during two seconds of every six.
    const bool gust = static_cast<int64_t>(std::clamp(0.5 * totalTime, 0.0, 9.0e18)) % 3 == 0;
    if (v > kRainLevel) return gust ? 4.0f : 2.0f;
    if (v <= kFineWeatherLevel) return 0;
    // The steady wind climbs from 0 at the fine level to 0.65, then falls from 6 to meet the 2
    // used above 0.7. At 0.675 it is 4, and 12 in a gust.
    const double w = v > 0.65 ? 6 - (v - 0.65) * 80 : (v - kFineWeatherLevel) * 13.333333333333334;
    return static_cast<float>(gust ? 3 * w : w);
}

void weatherandtime::setWind() {
    const double v = badWeather;
    wind = windStrength(v, world ? world->totalTime : 0);
    double u = v * 0.25;
    // Silent below a level of 0.4; a level of 0.8 gives a volume of 0.2 and the worst weather 0.3.
    u = u < 0.1 ? 0 : (u - 0.1) * 2;
    // When the preset has no thunder, the region blend caps the volume; both come from the blend
    // done earlier in this run.
    if (noThunderPreset && u > weatherBlend.regionBlend) u = weatherBlend.regionBlend;
    windVolume_ = static_cast<float>(u);
    if (windSound) windSound->playLooped(windVolume_, windVolume_, 0);
}

// Blends the presets for the current sun curve, day fraction and bad weight, and pushes the result
// to the sounds, fog, lamps, glare and view. It uses the values run has just computed and does not
// move the clock.
void weatherandtime::blendWeather() {
    const double s = sunHeight, d = dayFraction, c = badWeight;
    const uint32_t sw = weatherPresets.switches[switchingPreset()];
    if (!(sw & kWeatherRain) && glassDrops) glassDrops->glassFlags &= ~(kGlassRaining | kGlassRainNode);

    if (badWeather > kRainLevel) {
        setSwitchIndex(rainKey, 1);
        // The volume grows from zero at the rain level, so the rain fades in: 0.9 gives a fifth of
        // rainVolume.
        rainSoundVolume_ = static_cast<float>((badWeather - kRainLevel) * rainVolume);
        if (rainSound) rainSound->playLooped(rainSoundVolume_, rainSoundVolume_, 0);
    } else {
        setSwitchIndex(rainKey, 0);
        rainSoundVolume_ = 0;
    }

    if (thunder) {
        if (badWeather >= kThunderLevel && (sw & kWeatherThunder)) {
            thunder->thunderFlags &= ~kThunderDisabled;
        } else {
            thunder->thunderFlags |= kThunderDisabled;
        }
    }
    noThunderPreset = (sw & kWeatherThunder) ? 0 : 1;

    // Outside the turn both ends are the same preset. Within it, cycleFrom stays put, so
    // recomputing cycleTo each frame gives the same successor: 3 is followed by 0.
    if (d >= kCycleTurn) {
        weatherBlend.cycleFrom = weatherBlend.cycleTo;
        weatherBlend.cycleBlend = 1.0;
    } else {
        weatherBlend.cycleTo = (weatherBlend.cycleFrom + 1) % kCyclePresets;
        weatherBlend.cycleBlend = d * kCycleBlendRate;
    }

    skyAmbient = blendedColour(kWeatherSkyAmbient, s, d, c, 0);
    ambientColour = blendedColour(kWeatherAmbient, s, d, c, 0);
    const double now = world ? world->totalTime : 0;
    // While a flash is on, every other fifth of a second takes the lightning colour. This must
    // come after the blend it replaces and before the ambient is copied to the view.
    if (thunder && (thunder->thunderFlags & kThunderFlashOn) &&
        static_cast<int64_t>(std::clamp(5 * now, 0.0, 9.0e18)) % 2 == 0) {
        skyAmbient = ambientColour = kLightningAmbient;
    }

    viewParams.light[0] = ambientColour.r;
    viewParams.light[1] = ambientColour.g;
    viewParams.light[2] = ambientColour.b;
    viewParams.fogLevels = kFogLevels;
    viewParams.fogEnd = blendedNumber(kWeatherFogEnd, d, c);
    viewParams.fogStart = blendedNumber(kWeatherFogStart, d, c);
    // The preset's number is a multiple of the fog end, so fogEnd has to be set first.
    viewParams.farPlane = blendedNumber(kWeatherFarPlane, d, c) * viewParams.fogEnd;

    if (skyEnv) {
        skyEnv->ambient[0] = skyAmbient.r;
        skyEnv->ambient[1] = skyAmbient.g;
        skyEnv->ambient[2] = skyAmbient.b;
        skyEnv->fogStart = viewParams.fogStart * kSkyFogScale;
        skyEnv->fogEnd = viewParams.fogEnd * kSkyFogScale;
        // The number of fog levels is also the palette entry that holds the fog colour, written
        // below.
        skyEnv->fogColour = kFogLevels;
        // Fog takes on the bad-weather colour twice as fast as the rest, reaching it fully at a
        // level of 0.75.
        fogColour = blendedColour(kWeatherFog, s, d, std::min(1.0, 2 * c), 0);
        Palette* palette = view ? view->fogPalette() : nullptr;
        if (palette && skyEnv->fogColour >= 0 && skyEnv->fogColour < Palette::kEntries) {
            palette->setEntry(skyEnv->fogColour, paletteByte(fogColour.r), paletteByte(fogColour.g),
                              paletteByte(fogColour.b));
        }
    }

    // Sets the sun and moon colours that the scene light below adds up.
    setLamps();

    // The glare shows only with the sun curve above 0.2, the level below 0.2 and no hide flag set.
    if (sunGlare) {
        sunGlare->glareHidden =
            (s > kSunGlareLevel && badWeather < kSunGlareLevel && !(weatherFlags & kWeatherHideGlare)) ? 0
                                                                                                       : 1;
        const double azimuth = -kWeatherTwoPi * d;
        // The curve's peak of 1.5 gives about 54° and its low of -0.5 about 18° below the horizon.
        const double elevation = s * kElevationScale;
        sunGlare->setAngles(azimuth, elevation, 0);
        sunDirection = {static_cast<float>(std::cos(elevation) * std::cos(azimuth)),
                        static_cast<float>(std::cos(elevation) * std::sin(azimuth)),
                        static_cast<float>(std::sin(elevation))};
    }
    // Cleared only after the glare has read the flags, so a bit set before this call still counts.
    weatherFlags &= ~kWeatherOneFrameBits;
    // A preset without sun overrides the choice made above.
    if (!(sw & kWeatherSun) && sunGlare) sunGlare->glareHidden = 1;

    viewParams.background = backgroundKind;
    if (view) view->setViewParams(viewParams);

    // Capped at 1, as several bright lamps can add up to more.
    sceneLight = static_cast<float>(
        std::min(1.0, luminance(moonColour) + luminance(sunColour) + luminance(ambientColour)));
    setStreetLamps();
}

// Keeps the sun and moon colours in members for the scene light and the landscape; the sky and
// cloud colours go straight to their lamps.
void weatherandtime::setLamps() {
    const double s = sunHeight, d = dayFraction, c = badWeight;
    sunColour = blendedColour(kWeatherSunLamp, s, d, c, 1);
    setLamp(sunLamp, sunColour, true);
    setLamp(skyLamp, blendedColour(kWeatherSkyLamp, s, d, c, 0), false);
    setLamp(cloudLamp, blendedColour(kWeatherCloudLamp, s, d, c, 0), false);
    moonColour = blendedColour(kWeatherMoonLamp, s, d, c, 0);
    setLamp(moonLamp, moonColour, true);
}

void weatherandtime::setStreetLamps() {
    for (int i = 0; i < kStreetLampGroups; ++i) {
        // The groups stand in the world's modules, which stream in and out
        // while the weather runs: each is found again by its name, so that
        // none is switched after its module is gone.
        char name[24];
        std::snprintf(name, sizeof name, "ILLUM_LEVEL_%02d", i);
        lampGroups[i] = findNodeIn(nullptr, name);
        if (lampGroups[i]) setSwitchIndex(lampGroups[i], streetLampLit(i, hour) ? 1 : 0);
    }
}

// Works out the wetness on each call, but writes it to the road materials and the palette only on
// every fourth frame, and not while a module load is pending.
void weatherandtime::updateRoadWetness() {
    double lag = 0;
    // Past a quarter turn the lag grows, holding the angle read at a quarter turn until 3π/4;
    // after that it trails by π/4. Roads thus stay wet for a while once the rain level has passed.
    if (weatherAngle > kWeatherHalfPi) lag = weatherAngle < kDryingStart ? weatherAngle - kWeatherHalfPi : kDryingLag;
    const double level = badWeatherLevel(-lag);
    // The root makes roads wet quickly at first: a level of 0.775 gives 0.25 and so a wetness of
    // 0.5.
    roadWetness = static_cast<float>(std::sqrt(std::clamp((level - kRainLevel) * kWetScale, 0.0, 1.0)));

    const int frame = world ? world->taskManager().frameCounter() : 0;
    // Without a world the frame is 0, so the materials are left alone.
    if (frame % kWetFrames != 1 || !view || view->moduleLoadPending()) return;
    const bool reflect = view->blendAlphaOperations();
    for (int m = 0; m < view->moduleCount(); ++m) {
        for (int slot = 0; slot < kRoadSlots; ++slot) {
            // The road surfaces all use one palette entry, so the single grey set below darkens
            // them together.
            if (MaterialRecord* road = view->roadMaterial(m, slot)) road->colourIndex = kRoadWetnessEntry;
        }
        const int count = view->materialCount(m);
        for (int i = 0; i < count; ++i) {
            MaterialRecord* material = view->material(m, i);
            if (!material || !material->texture || std::strcmp(material->name, kReflectRoad) != 0) continue;
            if (reflect) {
                material->reflection = roadWetness * kReflectScale;
            } else if (roadWetness > 0.1f && roadWetness < 0.9f) {
                // Without blend alpha operations the texture itself is refreshed, and only for a
                // wetness strictly between 0.1 and 0.9.
                material->texture->refresh(-roadWetness);
            }
        }
    }
    if (Palette* palette = view->surfacePalette()) {
        // Rounded: 255 when dry, 170 when wet.
        const int grey = static_cast<int>(std::lround((1 - std::min(1.0, 3.0 * roadWetness) / 3) * 255));
        palette->setEntry(kRoadWetnessEntry, grey, grey, grey);
    }
}

void weatherandtime::publishLandscape() {
    LandscapeInputs& in = landscapeInputs;
    in.wind = wind;
    in.sceneLight = sceneLight;
    in.ambient[0] = ambientColour.r;
    in.ambient[1] = ambientColour.g;
    in.ambient[2] = ambientColour.b;
    // The same threshold as the lamps' on flag, so a lamp that is switched off reaches the
    // landscape as the default colour and not as a faint remnant.
    const bool sunOn = sunColour.r + sunColour.g + sunColour.b >= kLampOnLevel;
    const bool moonOn = moonColour.r + moonColour.g + moonColour.b >= kLampOnLevel;
    const WeatherColour dark{};
    const WeatherColour& sunShown = sunOn ? sunColour : dark;
    const WeatherColour& moonShown = moonOn ? moonColour : dark;
    in.sunColour[0] = sunShown.r;
    in.sunColour[1] = sunShown.g;
    in.sunColour[2] = sunShown.b;
    in.moonColour[0] = moonShown.r;
    in.moonColour[1] = moonShown.g;
    in.moonColour[2] = moonShown.b;
    in.weatherPresent = true;
}
