// GameMonitorLink: the action monitor's questions to the running game,
// answered from the session's options, the world room (its replay, clock,
// camera module, module loader and network packets), the weather, the
// head-up display (panels, pager, banner, still picture), quick save and
// quick load and the game's movie hook. The panel switches are the head-up
// display's and the service mark and sea sound level the world events'
// (event_state.h): the link copies them in before each monitor frame and
// back after it; the buy and semitrailer keys go to the world events' state.
//
// The status key toggles the status screen and the radio key opens the
// radio (radio_screen.h, status_screen.h); an opening panel closes the
// status screen. The sell key drops the current player's cargo, the
// service station's screen is the world events' one, and once a minute the
// other players' vehicles are refilled, repaired and their money checked.
#pragma once

#include "viewer/tvcamera_monitor.h"

class GameMonitorLink : public MonitorLink {
public:
    void frameStarts() override;
    void frameEnds() override;

    int recordingMode() override;
    int networkRole() override;
    int networkWorldKind() override;
    double replaySpeed() override;
    void setReplaySpeed(double speed) override;
    int replayFrame() override;
    int replayFrames() override;
    void requestRestart() override;
    // The world room's clock (nothing without a room).
    double gameTime() override;
    double frameLength() override;
    int frameNumber() override;
    double gameClockMs() override;
    bool ownerIsWorldRoom() override;

    void sellCargo() override;
    void quickSave() override;
    void quickLoad() override;
    void toggleStatusScreen() override;
    void openRadioScreen() override;
    void pagerNext() override;
    void playMovie(const char* name, int mode) override;
    void playSound(const char* name, float left, float right) override;

    void openingPanel() override;
    void closingPanel() override;
    void buildRaceResults() override;
    void showStatePanel() override;
    bool serviceScreenShown() override;
    void closeServiceScreen() override;
    void serviceOtherPlayers(_Vehicle* viewerVehicle) override;

    void showScreenMessage(int message, int type) override;
    int bannerType() override;

    const void* cameraModule() override;
    std::string moduleName(const void* module) override;
    // The session's sea (session_sea.cpp).
    bool hasSeaTask() override;
    void seaDisable(int first) override;
    void seaEnable(int first) override;
    void seaMaterials(const void* module) override;
    bool hasSeaSound() override;
    void playSeaSound(float volume) override;

    float weatherHour() override;
    float weatherDayPhase() override;
    int weatherPreset() override;
    float lightLevel() override;
    void sendGameRecord(int id, const uint8_t* data, int length) override;
    void setHeightFactor(float factor) override;
    void refreshWorldView() override;
    bool loaderBusy() override;
    bool finishLoad(double timeoutSeconds) override;
    void setWeatherState(int preset, float blend) override;
    void setMountains(int on) override;

    // The buy and semitrailer keys of the frame, for the world events.
    void setBuyRequested(int on) override;
    void setTrailerRequested(int on) override;
};

// The game's one monitor link.
GameMonitorLink& gameMonitorLink();
