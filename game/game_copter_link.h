// GameCopterLink: what the police helicopters ask of the game: [CAR]
// `helicopters`, the vehicle of the local player's viewer and the world
// room's clock. The spoken police warnings and the in-game sound screen's
// effects volume keep the link's defaults until the head-up display and
// that screen exist.
#pragma once

#include "vehicles/copter_world.h"

class GameCopterLink : public CopterGameLink {
public:
    bool helicoptersOn() override;
    _Vehicle* playerVehicle() override;
    double worldTime() override;
};
