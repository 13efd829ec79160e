// Autopilot: drives the player's truck to a point of the ground with the
// driving keys alone (throttle, brake, left, right), as a player at the
// keyboard would: it steers toward the point, holds a speed and stops
// inside a radius of it.
//
// The frames of a drive run unseen (GameDriver::UnseenFrames): only the
// frame a drive ends with standing (driveTo, driveRoute, stopTruck) or
// after its given frames (driveRouteFor) is drawn, so a picture can follow
// at once. After a waypoint or driveUntil a picture needs a frame first; a
// picture taken during a drive needs GameDriver::SeenFrames around it.
#pragma once

#include <functional>
#include <vector>

#include "e2e/driver/game_driver.h"
#include "e2e/driver/road_route.h"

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

// Drives toward the target's point at its cruise speed, whatever stands in
// the way, until `done` answers true for a frame's state (true returned,
// the keys released) or `frameLimit` frames pass (false returned).
bool driveUntil(GameDriver& driver, const DriveTarget& target, int frameLimit,
                const std::function<bool(const GameState&)>& done, const FrameObserver& onFrame = nullptr);
// Drives along the road nodes of `route` (road_route.h) at up to `cruise`
// metres a second, slowing for the corners, and stops within `stopRadius`
// of its last node; fails after `frameLimit` frames.
GameState driveRoute(GameDriver& driver, const std::vector<RoutePoint>& route, double cruise,
                     double stopRadius, int frameLimit, const FrameObserver& onFrame = nullptr);

// Drives `frames` frames along the road nodes of `route` at up to `cruise`
// metres a second and returns with the truck still at speed (the keys
// released); fails when the route ends first.
GameState driveRouteFor(GameDriver& driver, const std::vector<RoutePoint>& route, double cruise, int frames,
                        const FrameObserver& onFrame = nullptr);

// Brakes until the truck stands; fails after `frameLimit` frames.
GameState stopTruck(GameDriver& driver, int frameLimit, const FrameObserver& onFrame = nullptr);

}  // namespace e2e
