// The rules by which a simulation player's vehicle changes masters: near
// the local player's vehicle the physics drives it, far away the
// simulation does and the vehicle is led to a target on its player's lane.
// The gap between 80 and 300 (100 for a vehicle standing still) keeps a
// vehicle from flipping between the two.
#pragma once

#include <cstdint>

#include "engine/math.h"

struct VehicleEventSlots;

constexpr float kPhysicalWithin = 80.0f;
constexpr float kKinematicBeyond = 300.0f;
constexpr float kKinematicStandingBeyond = 100.0f;
constexpr float kStandingSpeed = 0.5f;
// A vehicle turning physical starts at most this fast.
constexpr float kLargestSwitchSpeed = 18.0f;
// Speed of a kinematic vehicle's target along its road.
constexpr float kKinematicTargetSpeed = 18.0f;
// Share of the way a kinematic target moves to its new lane point per step.
constexpr float kTargetFollowShare = 0.2f;

// Player flag bits the synchronisation reads and writes.
constexpr uint32_t kSyncPhysical = 0x1;
constexpr uint32_t kSyncWaiting = 0x4;
constexpr uint32_t kSyncNotTraffic = 0x80;
constexpr uint32_t kSyncRacing = 0x4000;

bool isNearLocalVehicle(float distance);
bool isFarFromLocalVehicle(float distance, float speed, int laneFlags);
// The new target point: a fifth of the way to the lane's point.
qvVector smoothedTargetPoint(const qvVector& old, const qvVector& lanePoint);
// Lamps on at night (after 22 h and before 6 h) unless the player waits.
int lampSwitchFor(double hour, uint32_t playerFlags);
// The stop distance of this step: a red light's distance ahead when the
// current event is one and no earlier event is pending, else -1. The
// current event is used up either way.
double takeStopDistance(VehicleEventSlots& slots);
