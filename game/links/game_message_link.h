// The game-state messages' services as the running game answers them: the
// session's modes and stations over the network gate, the pager, the
// station list, the world's quit request, the weather's clock and preset,
// the props' states (taken without sending them on) and the mines'
// explosions, the followed truck and the replayed wiper state, and moving
// the viewer to another vehicle (at once, or through its module's room).
#pragma once

#include "game/network/game_messages.h"

class GameMessageLink : public GameMessageServices {
public:
    int recordMode() override;
    int networkRole() override;
    int stationCount() override;
    int localStation() override;
    bool senderIsHost(int sender) override;
    bool senderInSession(int sender) override;
    int senderStation(int sender) override;
    void sendAll(int id, const std::vector<uint8_t>& body) override;
    void sendRecorded(int id, const std::vector<uint8_t>& body) override;
    void pagerPrint(const std::string& text) override;
    void markStationJoined(int station) override;
    void requestQuitToMainMenu() override;
    void setClock(float hour, float phase) override;
    void setWeatherPreset(int preset) override;
    bool setObjectState(int objectId, int state) override;
    void mineExplosion(int objectId) override;
    bool setItemState(int objectId, int state) override;
    bool setPumpState(int objectId, int word) override;
    void setFollowedTruck(int truckId) override;
    void setReplayedValue(int value) override;

    void setLastCameraModule(const std::string& module) override;
    bool vehicleLoaded(int vehicleId) override;
    std::string viewerVehicleModule() override;
    void attachViewer(int vehicleId) override;
    bool loaderIdle() override;
    void pollLoader(int ms) override;
    void awaitVehicle(int vehicleId) override;
    void placeCamera(const qvMatrix& matrix) override;
    void detachMirror() override;
    void switchRoom(const std::string& module, const std::string& room) override;
};

// The game's one link (the services in use when no other is installed).
GameMessageLink& gameMessageLink();

// Installs the link for the game's messages and hands the world's received
// records to `onGameMessage` (once, at start-up; hooks already installed
// are kept).
void installGameMessageLink();
