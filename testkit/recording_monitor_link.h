// A recording base of the action monitor's link: every notice recorded,
// every question answered from a field the test sets. Its answers start as
// a single play with nothing shown, on the viewer link's clock; a test sets
// `ownClock` to run the monitor on `time`, `dt` and `frame` instead. World
// modules are `std::string` objects here: a module's name is the string.
// Tests derive from it and override what they examine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "viewer/tvcamera_monitor.h"
#include "viewer/viewer_link.h"

namespace testkit {

class RecordingMonitorLink : public MonitorLink {
public:
    void frameStarts() override { ++framesStarted; }
    void frameEnds() override { ++framesEnded; }

    // ---- the session and the clock
    int recordingMode() override { return recording; }
    int networkRole() override { return role; }
    int networkWorldKind() override { return worldKind; }
    double replaySpeed() override { return speed; }
    void setReplaySpeed(double s) override { speed = s; }
    int replayFrame() override { return replayAt; }
    int replayFrames() override { return replayLength; }
    void requestRestart() override { ++restarts; }
    double gameTime() override { return ownClock ? time : viewerLink().gameTime(); }
    double frameLength() override { return ownClock ? dt : viewerLink().frameLength(); }
    int frameNumber() override { return ownClock ? frame : viewerLink().frameNumber(); }
    double gameClockMs() override { return clockMs; }
    bool ownerIsWorldRoom() override { return worldRoomOwner; }

    // ---- actions
    void sellCargo() override { ++sales; }
    void setBuyRequested(int on) override { buy = on; }
    void setTrailerRequested(int on) override { trailer = on; }
    void toggleStatusScreen() override { ++statusToggles; }
    void quickSave() override { ++quickSaves; }
    void quickLoad() override { ++quickLoads; }
    void openRadioScreen() override { ++radioOpened; }
    void pagerNext() override { ++pagerTurns; }
    void playMovie(const char* name, int mode) override {
        movies.push_back(std::string(name) + "/" + std::to_string(mode));
    }
    void playSound(const char* name, float, float) override { sounds.push_back(name); }

    // ---- panels and screens
    void openingPanel() override { ++panelsOpened; }
    void closingPanel() override { ++panelsClosed; }
    void buildRaceResults() override { ++raceResults; }
    void showStatePanel() override { statePanelOn = 1; }
    bool serviceScreenShown() override { return serviceShown; }
    void closeServiceScreen() override {
        serviceShown = false;
        ++serviceClosed;
    }
    // Message m of banner type t is recorded as m × 100 + t.
    void showScreenMessage(int message, int type) override {
        shown.push_back(message * 100 + type);
        banner = type;
    }
    int bannerType() override { return banner; }
    void serviceOtherPlayers(_Vehicle*) override { ++serviced; }

    // ---- the sea
    bool hasSeaTask() override { return seaTask; }
    const void* cameraModule() override { return module; }
    std::string moduleName(const void* m) override { return m ? *static_cast<const std::string*>(m) : ""; }
    void seaDisable(int first) override { sea.push_back("off" + std::to_string(first)); }
    void seaEnable(int first) override { sea.push_back("on" + std::to_string(first)); }
    void seaMaterials(const void* m) override { sea.push_back("mat " + moduleName(m)); }
    bool hasSeaSound() override { return seaSound; }
    void playSeaSound(float volume) override { seaVolumes.push_back(volume); }

    // ---- weather
    float weatherHour() override { return hour; }
    float weatherDayPhase() override { return dayPhase; }
    int weatherPreset() override { return preset; }
    float lightLevel() override { return light; }
    void sendGameRecord(int id, const uint8_t* data, int length) override {
        sentId = id;
        sent.assign(data, data + length);
    }
    void setHeightFactor(float f) override { height = f; }
    void refreshWorldView() override { ++refreshes; }
    bool loaderBusy() override { return busy; }
    bool finishLoad(double timeout) override {
        waited = timeout;
        return !stuck;
    }
    void setWeatherState(int p, float blend) override {
        weather.push_back(std::to_string(p) + "/" + std::to_string(static_cast<int>(blend)));
    }
    void setMountains(int on) override { mountains = on; }

    // The answers.
    int recording = 0, role = 0, worldKind = 0;
    double speed = 0;
    int replayAt = 0, replayLength = 0;
    bool ownClock = false;
    double time = 0, dt = 1.0 / 60;
    int frame = 0;
    double clockMs = 0;
    bool worldRoomOwner = false;
    bool serviceShown = false;
    int banner = 0;
    bool seaTask = false, seaSound = false;
    const void* module = nullptr;
    float hour = 0, dayPhase = 0;
    int preset = 0;
    float light = 1;
    bool busy = false, stuck = false;

    // What the monitor did.
    int framesStarted = 0, framesEnded = 0, restarts = 0;
    int sales = 0, buy = -1, trailer = -1, statusToggles = 0, quickSaves = 0, quickLoads = 0;
    int radioOpened = 0, pagerTurns = 0, panelsOpened = 0, panelsClosed = 0, raceResults = 0;
    int serviceClosed = 0, serviced = 0, refreshes = 0, sentId = 0, mountains = -1;
    std::vector<std::string> movies, sounds, sea, weather;
    std::vector<int> shown;
    std::vector<float> seaVolumes;
    std::vector<uint8_t> sent;
    float height = -1;
    double waited = 0;
};

}  // namespace testkit
