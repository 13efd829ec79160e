// The settings of the physical vehicles that the game sets from [CAR] of
// ".\truck.ini" when it starts.
#pragma once

struct CarSettings {
    // "ASTS": the traction limiter also holds the throttle of the player's
    // vehicle.
    bool asts = false;
    // The game-wide factor of every wheel's friction coefficient.
    float gripFactor = 1.4f;
};

CarSettings& carSettings();
