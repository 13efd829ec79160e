// The sky of a started world, as the player's side of a session sets it up:
// the music, the weather and time-of-day task with the session's start
// values, the glass drawing mode, the player's wipers with the rain on the
// front glass, the background and weather preset of the camera's region,
// the eight-phase animation key, the far distances of the cameras and the
// language sign. Also the splash sound the vehicle motion calls in water
// (the grey puffs it throws are the effects' `spawnZeroParticles`).
//
// What the weather, the wipers and the key make belongs to the world's task
// manager; the session keeps plain pointers it forgets when the room is
// left.
#pragma once

#include <cstdint>

#include "effects/glass_drops.h"
#include "game/session/wiper_control.h"
#include "net/system_view.h"

class SoundSource;
class WeatherView;
class anmkey;
class weatherandtime;

constexpr const char* kFazaKey = "Faza8Key";
constexpr int kFazaPhases = 8;
constexpr double kFazaPeriod = 1.0;
constexpr double kMirrorFarDistance = 200.0;
constexpr double kWorldFarDistance = 1000.0;
constexpr const char* kLanguageSign = "english";
constexpr const char* kMainBackground = "fon_main_cl";
constexpr const char* kMountainBackground = "fon_mount_cl";
// The shared weather of a network game: the host's weather arrives by
// messages, so the local clock stands still.
constexpr uint32_t kSharedWeather = 0x10000;

// What the sky of a world start needs of the session, the settings and the
// display.
struct SkySettings {
    NetSystemBase* world = nullptr;  // the room's tasks and clock
    WeatherView* view = nullptr;
    // The two-letter module of the room the camera is in.
    const char* cameraModule = nullptr;
    bool networkGame = false;
    bool accelerator = true;   // a 3-D accelerator is active
    bool directGlass = false;  // the render device can draw the drops directly
    bool soundOn = false;
    int textureState = 0;
    int detail1 = 100, detail2 = 100;  // the graphics page's two details
    // The sound page's volumes (0 to 100) and the session's music switch.
    bool musicOn = false;
    int musicVolume = 100, masterVolume = 100;
    // The wipers' state of a loaded game (the "stat" value 3).
    int wiperState = 1;
    bool english = false;
    double startHour = 10.0, weatherPhase = 0, weatherValue = 0.5, timeTempo = 0.27, weatherTempo = 0.1;

    // The camera steps of the start (the head-up display's light counter,
    // the view pyramid from [EFFECTS] `xpyramid`, the cameras' range
    // fields) and the far distances of the mirror's and the world's camera.
    void (*prepareCameras)() = nullptr;
    void (*setFarDistances)(double mirror, double world) = nullptr;
};

// The player's wipers: the front-glass drops with the wiper key, the view
// and the daylight driving their drawing flags every frame.
class SessionWipers : public GlassDrops {
public:
    // Finds "Wiper2Space", "Wiper2", "Wiper1Space", "Wiper1", "WiperSpace",
    // "Wiper", "GlassKey" and "rain_node"; the drops task reports what is
    // missing. Flags 0x2, 0x4 and 0x8 and the state on; "wipersSound" when
    // sound is on.
    SessionWipers(NetSystemBase* world, WeatherView* view, bool accelerator, int detail, bool soundOn);
    // The view, the key and the pending start, then the drops (which re-arm
    // the task), then the rain flag.
    void run() override;

    WiperControl control;
    bool accelerator = true;
    int detail = 100;
    SoundSource* wipersSound = nullptr;
};

// What loadSkySettings made (owned by the world's task manager).
struct SessionSky {
    weatherandtime* weather = nullptr;
    SessionWipers* wipers = nullptr;
    anmkey* phases = nullptr;
};

// The sky of a world start, in the session's order.
SessionSky loadSkySettings(const SkySettings& settings);
// Switches on the mountain or the main background cluster, when the world
// has it.
void switchBackgroundOn(bool mountains);

// The splash of a vehicle in water (both contact bits 0x1 and 0x2, faster
// than 5): "splashSound" keeps playing looped at the smoothed volume. The
// volume played, or a negative value when nothing plays.
double playSplash(double speed, uint32_t contactFlags);
// A new session starts silent.
void resetSplash();
