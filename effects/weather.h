// `weatherandtime`: the world's one weather and time-of-day task.
//
// Every frame it advances the hour and a slow weather cycle, derives the
// bad-weather level (0 fine … 1 worst), blends the presets of
// ".\weather.ini" for the hour and the weather, and pushes the result into
// the scene: fog, far plane and ambient light of the view, the sun, moon and
// sky lamps, the sky's environment and rotation, the rain curtain and its
// sound, the wind and its sound, thunder, the sun glare, the street lamps
// switched by the hour and the wetness of the roads. The landscape reads its
// results through `landscapeInputs`.
//
// The game builds it when a world is loaded, sets the clock, `fineShare`
// and the region's preset (`setWeatherState`), and stores its glass-drops
// task in `glassDrops`.
#pragma once

#include <cstdint>

#include "effects/weather_presets.h"
#include "effects/weather_view.h"
#include "engine/task_manager.h"
#include "engine/vector.h"
#include "net/system_view.h"

class EnvNode;
class GlassDrops;
class LampNode;
class SoundSource;
class lightonglass2;
class qvNode;
class thunders;

// Bits of weatherandtime::weatherFlags.
constexpr uint32_t kWeatherClockFrozen = 0x10000;
constexpr uint32_t kWeatherHideGlare = 0x80;  // for one frame
// The camera is under cover (set by the world's events, for one frame).
constexpr uint32_t kWeatherCover = 0x40;
// A mark of the game's for one frame.
constexpr uint32_t kWeatherFrameMark = 0x100;
// The bits that hold for one frame only: every run clears them.
constexpr uint32_t kWeatherOneFrameBits = kWeatherCover | kWeatherHideGlare | kWeatherFrameMark;

constexpr int kStreetLampGroups = 16;

// The level below which the simulation counts the weather as fine.
constexpr double kFineWeatherLevel = 0.2;

class weatherandtime : public Task {
public:
    static constexpr int kPriority = 100;

    // The game passes "sun_", "moon_", "rain_", "fon_", "sky_". Reads
    // ".\weather.ini", finds its nodes and sounds by name (what is missing
    // is skipped where it would be used), creates the sun glare and the
    // thunder, resets the blend state and queues its first run.
    weatherandtime(NetSystemBase* world, WeatherView* view, const char* sunPrefix, const char* moonPrefix,
                   const char* rainPrefix, const char* backgroundPrefix, const char* skyPrefix);
    // The tasks it created belong to the room's manager.
    ~weatherandtime() override;

    // The hour (0 … 24), the weather cycle's phase in turns, the real hours
    // of one game day and of one weather cycle. Non-finite values are
    // ignored; a day length or period not above 0 takes 24 or 1 with a
    // warning.
    void setClock(double hour, double weatherPhase, double dayLength, double weatherPeriod);

    // The bad-weather level at weatherAngle + offset, 0 (fine) … 1 (worst).
    double badWeatherLevel(double offset) const;

    void run() override;
    // The blend and the scene values of the current frame.
    void blendWeather();
    void updateRoadWetness();

    // Sound volumes the frame chose (0 when silent).
    float windVolume() const { return windVolume_; }
    float rainSoundVolume() const { return rainSoundVolume_; }
    // Whether street lamp group i is lit at hour h.
    static bool streetLampLit(int group, double h);
    // The wind (0 … 18) at a bad-weather level and the world's total time:
    // calm up to 0.2, rising to 6 at 0.65, falling to 2 at 0.7 and 2 above;
    // during two seconds of every six the gusts blow 3 times as hard (4
    // above 0.7).
    static float windStrength(double level, double totalTime);

    NetSystemBase* world = nullptr;
    WeatherView* view = nullptr;

    double sunHeight = 0;
    double badWeather = 0;
    double badWeight = 0;
    double dayFraction = 0;
    double hour = 0;
    double dayLength = 24.0;
    double weatherAngle = 0;
    double weatherPeriod = 1.0;
    double swellAngle = 0;

    qvNode* skySpace = nullptr;
    qvNode* rainKey = nullptr;
    qvNode* lampGroups[kStreetLampGroups] = {};
    EnvNode* skyEnv = nullptr;
    LampNode* skyLamp = nullptr;
    LampNode* cloudLamp = nullptr;
    LampNode* sunLamp = nullptr;
    LampNode* moonLamp = nullptr;
    SoundSource* windSound = nullptr;
    SoundSource* rainSound = nullptr;

    GlassDrops* glassDrops = nullptr;
    lightonglass2* sunGlare = nullptr;
    thunders* thunder = nullptr;

    WeatherColour ambientColour{1, 1, 1};
    // The blended colours of the frame: sky ambient, fog, sun and moon
    // lamps (whether or not the lamps exist).
    WeatherColour skyAmbient{0, 0, 0};
    WeatherColour fogColour{0, 0, 0};
    WeatherColour sunColour{0, 0, 0};
    WeatherColour moonColour{0, 0, 0};
    WeatherViewParams viewParams;
    float wind = 0;
    float roadWetness = 0;
    float fineShare = 0.5f;
    float sceneLight = 1;
    float rainVolume = 1;
    qvVector sunDirection{0, 0, 0};
    int demoCycle = 0;
    uint32_t weatherFlags = 0;
    int backgroundKind = 0;

private:
    void advanceClock(double dt);
    void demoStep(double dt);
    void setWind();
    void setLamps();
    void setStreetLamps();
    void publishLandscape();

    float windVolume_ = 0;
    float rainSoundVolume_ = 0;
};

// The weather task of the loaded world, or null.
weatherandtime* currentWeather();

// 1 when the preset whose switches apply has thunder off.
extern int noThunderPreset;
// The stage of the demonstration cycle, 0 … 6.
extern int weatherDemoStage;
