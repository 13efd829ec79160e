// The head-up display's link to the running game: the world room's clock
// and frames, the viewer's truck and the simulation's current player, the
// player's truck record and the last speed camera, the sounds, clips and
// the input state.
#pragma once

#include "game/hud/hud_link.h"

class GameHudLink : public HudLink {
public:
    double gameTimeMs() override;
    double worldClock() override;
    double worldTime() override;
    int worldFrameCount() override;
    bool serviceScreenActive() override;
    int networkWorldKind() override;
    HudTruck truck() override;
    HudPlayer player() override;
    void playSound(const char* name, float left, float right, bool looped) override;
    void looseSemitrailer() override;
    void announceStation() override;
    void clearInput() override;
    void playMovie(const char* name, int mode) override;
    void truckSlots(double slots[16]) override;
    const char* driverName() override;
    void speedCameraFigures(int& limit, int& speed) override;
};

// The game's one link (in use unless another is installed).
GameHudLink& gameHudLink();
