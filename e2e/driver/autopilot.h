// Autopilot: drives the player's truck to a point of the ground with the
// driving keys alone (throttle, brake, left, right), as a player at the
// keyboard would: it steers toward the point, holds a speed and stops
// inside a radius of it.
#pragma once

#include <functional>

#include "e2e/driver/game_driver.h"

namespace e2e {

struct DriveTarget {
    const char* name;  // for the failure report
    double x, y;
    double stopRadius;    // metres
    double cruise = 8.0;  // metres a second
    bool stop = true;     // false: a waypoint passed at speed
};

// Runs frames until the truck stands still within the radius (or, for a
// waypoint, enters it); fails after `frameLimit` frames. `onFrame` sees the
// states before and after each frame.
using FrameObserver = std::function<void(const GameState& before, const GameState& after)>;
GameState driveTo(GameDriver& driver, const DriveTarget& target, int frameLimit,
                  const FrameObserver& onFrame = nullptr);

// Brakes until the truck stands; fails after `frameLimit` frames.
GameState stopTruck(GameDriver& driver, int frameLimit);

}  // namespace e2e
