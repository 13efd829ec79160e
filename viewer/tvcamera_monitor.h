// The in-game action monitor: one task ("tvcameramonitor", priority 98)
// that handles every frame the game actions that are not driving (the
// cockpit view's width, headlights, selling, panels and screens, the
// interior mirror, quick save and load, photos, uncoupling, the pager), the
// engine-off hints, the end of a replay, the periodic service of the other
// players' vehicles, the sea and its sound, the weather record for
// recordings and guests, and the weather after a room switch.
//
// What it asks of the game (session switches, panels, screens, the
// simulation's players, weather, sea) goes through the installed
// `MonitorLink`, which the game answers whole (game/links/monitor_link.h); tests
// derive from testkit/recording_monitor_link.h.
#pragma once

#include <cstdint>
#include <string>

#include "engine/task_manager.h"

class _Vehicle;
class RearMirror;

class MonitorLink {
public:
    virtual ~MonitorLink() = default;

    // Around each frame of the monitor: a game that keeps the panel
    // switches elsewhere copies them into the fields below first and back
    // after.
    virtual void frameStarts() = 0;
    virtual void frameEnds() = 0;

    // ---- the session
    virtual int recordingMode() = 0;  // above 1: a replay
    virtual int networkRole() = 0;    // 0 single, 1 host, 2 guest
    virtual int networkWorldKind() = 0;
    // The replay: speed (frames a frame), current frame, frames in the file,
    // the world's restart request.
    virtual double replaySpeed() = 0;
    virtual void setReplaySpeed(double speed) = 0;
    virtual int replayFrame() = 0;
    virtual int replayFrames() = 0;
    virtual void requestRestart() = 0;
    // The world's clock: game time (seconds), frame length, frame number,
    // the game clock in milliseconds.
    virtual double gameTime() = 0;
    virtual double frameLength() = 0;
    virtual int frameNumber() = 0;
    virtual double gameClockMs() = 0;
    // The mirror's owner is the game's world room.
    virtual bool ownerIsWorldRoom() = 0;

    // ---- actions
    // Sells the current player's cargo when order 0 can be dropped.
    virtual void sellCargo() = 0;
    virtual void setBuyRequested(int on) = 0;
    virtual void setTrailerRequested(int on) = 0;
    // The status screen's toggle (the panels cleared first).
    virtual void toggleStatusScreen() = 0;
    virtual void quickSave() = 0;
    virtual void quickLoad() = 0;
    virtual void openRadioScreen() = 0;
    virtual void pagerNext() = 0;
    virtual void playMovie(const char* name, int mode) = 0;
    virtual void playSound(const char* name, float left, float right) = 0;

    // ---- panels
    int scorePanelOn = 0, statePanelOn = 0, helpPanelOn = 0, mapMode = 0;
    double statePanelTime = 0;        // game clock (ms) when the state panel opened
    virtual void openingPanel() = 0;  // status screen off, still picture, menu told
    virtual void closingPanel() = 0;  // still picture released
    virtual void buildRaceResults() = 0;
    // Shows the state panel (at least `statePanelOn` = 1).
    virtual void showStatePanel() = 0;
    // The service station's mark and screen.
    int atServiceMark = 0;
    virtual bool serviceScreenShown() = 0;
    virtual void closeServiceScreen() = 0;

    // ---- messages
    virtual void showScreenMessage(int message, int type) = 0;
    virtual int bannerType() = 0;

    // ---- the simulation's other players: refilled, repaired, money checked
    virtual void serviceOtherPlayers(_Vehicle* viewerVehicle) = 0;

    // ---- the sea
    virtual bool hasSeaTask() = 0;
    // The camera room's module (null: none) and its name.
    virtual const void* cameraModule() = 0;
    virtual std::string moduleName(const void* module) = 0;
    virtual void seaDisable(int first) = 0;
    virtual void seaEnable(int first) = 0;
    // The module's "mat_sea0" and "mat_horizon" to the sea.
    virtual void seaMaterials(const void* module) = 0;
    float seaSoundLevel = 0;
    virtual bool hasSeaSound() = 0;
    virtual void playSeaSound(float volume) = 0;

    // ---- weather
    virtual float weatherHour() = 0;
    virtual float weatherDayPhase() = 0;  // radians
    virtual int weatherPreset() = 0;
    virtual float lightLevel() = 0;
    virtual void sendGameRecord(int id, const uint8_t* data, int length) = 0;
    virtual void setHeightFactor(float factor) = 0;
    // The frame's refresh of the world view: the pyramid, the particles'
    // emitter, the clear without backdrop.
    virtual void refreshWorldView() = 0;
    // The module loader after a room switch: busy, finish (with a time-out).
    virtual bool loaderBusy() = 0;
    virtual bool finishLoad(double timeoutSeconds) = 0;
    virtual void setWeatherState(int preset, float blend) = 0;
    // The mountain backdrop (clusters "fon_mount_cl" or "fon_main_cl").
    virtual void setMountains(int on) = 0;
};

// The installed link; before the game installs one, a stand-in for a
// single play with nothing shown.
MonitorLink& monitorLink();
// Whether a link is installed (the game's wiring check asks).
bool monitorLinkInstalled();
void setMonitorLink(MonitorLink* link);

// Module-wide values of the monitor.
extern const void* lastCameraModule;
extern int roomSwitchFrame;

class tvcameramonitor : public Task {
public:
    static constexpr int kPriority = 98;
    // Made by `mirror`'s start (null: none keeps it).
    explicit tvcameramonitor(RearMirror* mirror = nullptr);
    // The room's task list deletes it when the room restarts or closes: the
    // mirror then forgets it.
    ~tvcameramonitor() override;
    void run() override;

private:
    RearMirror* mirror_;
};

// ---- the pure parts

// The weather record (id 955, 12 bytes little-endian): hour, day phase
// over 2π, preset.
constexpr int kWeatherRecordId = 955;
constexpr int kWeatherRecordSize = 12;
void packWeatherRecord(float hour, float dayPhase, int preset, uint8_t out[kWeatherRecordSize]);

// The weather's height factor for a vehicle at height z.
float heightFactor(float z);

// The headlight mode after the beams action (with Ctrl: the high beams).
int nextHeadlightMode(int h, bool beams, bool ctrl);

// A photo of the screen into ".\screenshots" as "ddphoto%04d.bmp"; the
// mirror's count advances even when the file cannot be written.
void takePhoto(RearMirror& mirror);

// The next photo number in a folder: one past the highest
// "ddphoto%04d.bmp" there, 0 when there is none.
int nextPhotoNumber(const std::string& folder);

// The sea's decision on entering a module: 0 nothing, 1 disable, 2 the
// materials only, 3 the materials and enable.
int seaTransition(const std::string& from, bool hadModule, const std::string& to);

// A replay at speed s, frame f of c frames: true when it must stop; `restart`
// is set when it ran off the end.
bool replayEnds(double s, int f, int c, bool* restart);
