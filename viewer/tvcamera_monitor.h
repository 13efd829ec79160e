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
// `MonitorLink`; the defaults answer "single play, nothing shown".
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
    virtual void frameStarts() {}
    virtual void frameEnds() {}

    // ---- the session
    virtual int recordingMode() { return 0; }  // above 1: a replay
    virtual int networkRole() { return 0; }    // 0 single, 1 host, 2 guest
    virtual int networkWorldKind() { return 0; }
    // The replay: speed (frames a frame), current frame, frames in the file,
    // the world's restart request.
    virtual double replaySpeed() { return 0; }
    virtual void setReplaySpeed(double speed) { (void)speed; }
    virtual int replayFrame() { return 0; }
    virtual int replayFrames() { return 0; }
    virtual void requestRestart() {}
    // The world's clock: game time (seconds), frame length, frame number (the
    // viewer link's by default), the game clock in milliseconds.
    virtual double gameTime();
    virtual double frameLength();
    virtual int frameNumber();
    virtual double gameClockMs() { return 0; }
    // The mirror's owner is the game's world room.
    virtual bool ownerIsWorldRoom() { return false; }

    // ---- actions
    // Sells the current player's cargo when order 0 can be dropped.
    virtual void sellCargo() {}
    virtual void setBuyRequested(int on) { (void)on; }
    virtual void setTrailerRequested(int on) { (void)on; }
    // The status screen's toggle (the panels cleared first).
    virtual void toggleStatusScreen() {}
    virtual void quickSave() {}
    virtual void quickLoad() {}
    virtual void openRadioScreen() {}
    virtual void pagerNext() {}
    virtual void playMovie(const char* name, int mode) {
        (void)name;
        (void)mode;
    }
    virtual void playSound(const char* name, float left, float right) {
        (void)name;
        (void)left;
        (void)right;
    }

    // ---- panels
    int scorePanelOn = 0, statePanelOn = 0, helpPanelOn = 0, mapMode = 0;
    double statePanelTime = 0;      // game clock (ms) when the state panel opened
    virtual void openingPanel() {}  // status screen off, still picture, menu told
    virtual void closingPanel() {}  // still picture released
    virtual void buildRaceResults() {}
    virtual void showStatePanel() { statePanelOn = 1; }
    // The service station's mark and screen.
    int atServiceMark = 0;
    virtual bool serviceScreenShown() { return false; }
    virtual void closeServiceScreen() {}

    // ---- messages
    virtual void showScreenMessage(int message, int type) {
        (void)message;
        (void)type;
    }
    virtual int bannerType() { return 0; }

    // ---- the simulation's other players: refilled, repaired, money checked
    virtual void serviceOtherPlayers(_Vehicle* viewerVehicle) { (void)viewerVehicle; }

    // ---- the sea
    virtual bool hasSeaTask() { return false; }
    // The camera room's module (null: none) and its name.
    virtual const void* cameraModule() { return nullptr; }
    virtual std::string moduleName(const void* module) {
        (void)module;
        return "";
    }
    virtual void seaDisable(int first) { (void)first; }
    virtual void seaEnable(int first) { (void)first; }
    // The module's "mat_sea0" and "mat_horizon" to the sea.
    virtual void seaMaterials(const void* module) { (void)module; }
    float seaSoundLevel = 0;
    virtual bool hasSeaSound() { return false; }
    virtual void playSeaSound(float volume) { (void)volume; }

    // ---- weather
    virtual float weatherHour() { return 0; }
    virtual float weatherDayPhase() { return 0; }  // radians
    virtual int weatherPreset() { return 0; }
    virtual float lightLevel() { return 1; }
    virtual void sendGameRecord(int id, const uint8_t* data, int length) {
        (void)id;
        (void)data;
        (void)length;
    }
    virtual void setHeightFactor(float factor) { (void)factor; }
    // The frame's refresh of the world view: the pyramid, the particles'
    // emitter, the clear without backdrop.
    virtual void refreshWorldView() {}
    // The module loader after a room switch: busy, finish (with a time-out).
    virtual bool loaderBusy() { return false; }
    virtual bool finishLoad(double timeoutSeconds) {
        (void)timeoutSeconds;
        return true;
    }
    virtual void setWeatherState(int preset, float blend) {
        (void)preset;
        (void)blend;
    }
    // The mountain backdrop (clusters "fon_mount_cl" or "fon_main_cl").
    virtual void setMountains(int on) { (void)on; }
};

MonitorLink& monitorLink();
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
