// A vehicle's short effects of each frame (_Vehicle::updateEffects): smoke
// puffs from its exhaust pipes, dust thrown sideways by wheels rolling on
// loose ground, flames and smoke while it burns and steam at its front
// wheels when it runs over a mine. Everything comes from what the
// vehicle's replicated record carries, so a replica shows the same effects
// as the station that drives the vehicle. The pieces go to the vehicle
// effect sink (vehicle_effect_sink.h).
#pragma once

// An exhaust pipe higher or lower than this (model frame) is none: a tech
// record without pipes leaves them at (0, 0, 20).
constexpr float kExhaustHeightLimit = 10.0f;
// A wheel's dust value must pass this to raise dust.
constexpr float kWheelDustThreshold = 0.1f;
// Flames: count per unit of strength and body width; a fire behind the cab
// spreads this many times as wide.
constexpr float kFlameCountFactor = 3.0f;
constexpr float kRearFlameSpread = 6.0f;
// Flames born within this band of the cab plane are moved this far forward.
constexpr float kCabPlaneBand = 1.0f;
constexpr float kCabPlanePush = 2.0f;
// How far flames outside the body box stand off its rear end and its sides.
constexpr float kFlameRearMargin = 0.5f;
constexpr float kFlameSideMargin = 0.1f;
// A young fire's flames at this strength count as a blast.
constexpr float kFlameBlastLevel = 0.7f;
constexpr float kMineSteamSize = 0.5f;
// Replays slower than this count as paused (1 ÷ speed would overflow).
constexpr double kLeastReplaySpeed = 0.001;

#include "engine/math.h"

// Where a burning vehicle's flames start, in the model frame.
struct FlameShape {
    qvVector point;      // the type's flame point
    float cabPlane = 0;  // the y of the cab plane
    qvVector boxMin, boxMax;
    float spread = 0;  // the width of the cloud the flames start in
    // Ahead of the cab plane the flames stay inside the body box; behind
    // it they spread wide and lick up its sides and ends.
    bool inside = true;
};
struct FlamePuff {
    qvVector position;  // model frame
    float push = 0;     // times the body's forward axis added to its velocity
};
// One flame from the random numbers r1, r2, r3 (0 to 1); `draw` gives one
// more for a flame pinned to an end of the box.
FlamePuff placeFlame(const FlameShape& shape, float r1, float r2, float r3, float (*draw)());

// In a replay at `speed`, effects are made only every n-th frame so that
// slow motion does not crowd them: n = max(1, trunc(1 ÷ |speed|)); 0 when
// the replay is paused (none at all).
int replayEffectStride(double speed);
