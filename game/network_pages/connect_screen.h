// The connection screen: an in-game screen of the network host, opened by
// the session once the world has started. It lists the session's stations
// with whether each has joined; "start" begins the game (the start light's
// count down starts over for everyone), "mmenu" gives up: every station is
// told the game has ended and the host's own result screen shows type 4.
#pragma once

#include <cstdint>
#include <vector>

#include "game/front_end/game_screen.h"

constexpr int kConnectStart = 162;
constexpr int kConnectMainMenu = 163;

// Messages of the station table: joined, not yet joined.
constexpr int kJoinedMessage = 98;
constexpr int kWaitingMessage = 99;

// What the screen reaches; the defaults act on the running game. Tests
// derive recording fakes.
class ConnectLink {
public:
    virtual ~ConnectLink() = default;
    // The world the active view again.
    virtual void resumeWorld();
    // The start light the player's viewer holds begins its cycle again.
    virtual void restartStartLight();
    // The remembered mouse position set to (x, y) and the cursor put there.
    virtual void placeCursor(int x, int y);
    virtual void notifyMenuOverGame(int resume);
    virtual void sendToAll(int id, const std::vector<uint8_t>& body);
    virtual void showResult(int type);
};
// Null restores the default link.
void installConnectLink(ConnectLink* link);
ConnectLink& connectLink();

class ConnectScreen : public GameScreen {
public:
    ConnectScreen(qvView* parent, const SurfaceRect& rect);

    void execute() override;
    void onScreenCommand(int id) override;

private:
    void drawStations();
};

GameScreen* makeConnectScreen(qvView* parent, const SurfaceRect& rect, int kind);
// The connection screen joins the in-game screens.
void registerConnectScreen();
