// GameCopterLink: what the police helicopters ask of the game: [CAR]
// `helicopters`, the vehicle of the local player's viewer and the world
// room's clock; the police warnings go to the game's one handler of police
// news. The in-game sound screen's effects volume keeps the link's default
// until that screen exists.
#pragma once

#include "vehicles/copter_world.h"

class GameCopterLink : public CopterGameLink {
public:
    bool helicoptersOn() override;
    _Vehicle* playerVehicle() override;
    double worldTime() override;
    void policeEvent(int event) override;
};
