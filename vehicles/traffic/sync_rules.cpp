// Who moves a simulation player's vehicle.
#include "vehicles/traffic/sync_rules.h"

#include "vehicles/vehicle/vehicle_zone_events.h"

namespace {
// The night spans midnight, so the two limits are joined with "or": 23 and 5 are both night, while
// exactly 22 and exactly 6 are day.
constexpr double kNightFrom = 22.0;
constexpr double kNightUntil = 6.0;
}  // namespace

bool isNearLocalVehicle(float distance) {
    return distance < kPhysicalWithin;
}

// At distance 150 a vehicle at speed 0.3 counts as far unless its lane-change bit is set; at speed
// 5 it does not. Exactly 300 is not yet beyond the outer limit.
bool isFarFromLocalVehicle(float distance, float speed, int laneFlags) {
    constexpr int kLaneChangeWanted = 0x2;
    if (distance > kKinematicBeyond) return true;
    return distance >= kKinematicStandingBeyond && speed <= kStandingSpeed &&
           !(laneFlags & kLaneChangeWanted);
}

// From 0 towards a fixed 10 the target goes to 2, then 3.6: each step leaves four fifths of the
// gap.
qvVector smoothedTargetPoint(const qvVector& old, const qvVector& lanePoint) {
    return old * (1 - kTargetFollowShare) + lanePoint * kTargetFollowShare;
}

int lampSwitchFor(double hour, uint32_t playerFlags) {
    // A negative hour is a world without a clock: day.
    if (hour >= 0 && (hour > kNightFrom || hour < kNightUntil)) return playerFlags & kSyncWaiting ? 0 : 1;
    return 0;
}

double takeStopDistance(VehicleEventSlots& slots) {
    double stop = -1;
    const VehicleEventRecord* current = slots.at(kEventSlotCurrent);
    if (!slots.at(kEventSlotPrevious) && current && current->kind == kZoneTrafficLight &&
        current->flag == 0 && current->count >= 1 && current->values[0] > 0)
        stop = current->values[0];
    // `current` points at the slot's record, so the distance is copied out before the slot is
    // cleared.
    setVehicleEvent(slots, nullptr, kEventSlotCurrent);
    return stop;
}
