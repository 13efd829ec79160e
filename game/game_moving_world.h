// What the game tells the moving bodies: the trace switches of ".\truck.ini"
// ([ENV] prn_dynamics, [CAR] trace_road), the session's recording mode and
// the world room's clock. The other questions keep the moving bodies'
// defaults until their owners answer them.
#pragma once

#include "moving/moving_world.h"

class GameMovingWorld : public MovingWorld {
public:
    bool prnDynamics() override;
    int roadTraceLevel() override;
    int recordMode() override;
    double worldClock() override;
    // The ball game's points of a vehicle hosted here, to the score counters.
    void addScore(int vehicleId, float points) override;
};

// Installs the game's answers for the moving bodies (once settings are read).
void installGameMovingWorld();
