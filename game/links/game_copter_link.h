// GameCopterLink: what the police helicopters ask of the game: [CAR]
// `helicopters`, the vehicle of the local player's viewer, the world room's
// clock, the weather's hour and the in-game sound screen's effects volume;
// the police warnings go to the game's one handler of police news.
#pragma once

#include "vehicles/helicopters/copter_world.h"

class GameCopterLink : public CopterGameLink {
public:
    bool helicoptersOn() override;
    _Vehicle* playerVehicle() override;
    double worldTime() override;
    double hourOfDay() override;
    // The effects slider of the session's sound screen (its value for the
    // session once OK kept it); -1 before that screen is built.
    int effectsVolumePercent() override;
    void policeEvent(int event) override;
};
