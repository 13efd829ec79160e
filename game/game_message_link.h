// The game-state messages' services as the running game answers them: the
// session's modes and stations over the network gate, the pager, the
// station list, the world's quit request, the weather's clock and preset,
// the props' states (taken without sending them on) and the mines'
// explosions. What the game does not keep yet (the replayed value, moving
// the viewer to another vehicle) keeps the defaults, which change nothing.
#pragma once

#include "game/game_messages.h"

class GameMessageLink : public GameMessageServices {
public:
    int recordMode() override;
    int networkRole() override;
    int stationCount() override;
    int localStation() override;
    bool senderIsHost(int sender) override;
    bool senderInSession(int sender) override;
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
};

// Installs the link for the game's messages and hands the world's received
// records to `onGameMessage` (once, at start-up; hooks already installed
// are kept).
void installGameMessageLink();
