// The head-up display's link to the running game: the world room's clock
// and frames, the viewer's truck and the simulation's current player.
#pragma once

#include "game/hud_link.h"

class GameHudLink : public HudLink {
public:
    double gameTimeMs() override;
    double worldClock() override;
    double worldTime() override;
    int worldFrameCount() override;
    int networkWorldKind() override;
    HudTruck truck() override;
    HudPlayer player() override;
    void looseSemitrailer() override;
    const char* driverName() override;
    void announceStation() override;
};

// The game's one link (installed by `installHud`).
GameHudLink& gameHudLink();
