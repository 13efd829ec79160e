// What a simulation player's vehicle learns from the zone nodes of the
// scene as it is synchronised with its player: deadly places and minimum
// heights end the player; light zones leave a light event (go or stop, and
// the distance to the stop line) for the synchronisation to act on.
//
// A vehicle keeps two event records: the current one (slot 0) and the one
// before it (slot 1).
#pragma once

#include <array>
#include <cstddef>

struct NodeEventRecord;
struct TagRecord;
class _Vehicle;

// Zone kinds.
constexpr int kZoneDeadly = 3264;
constexpr int kZoneMinimumHeight = 16;
constexpr int kZoneTrafficLight = 29;

// A light zone without a stop-line plane stands this far from its line.
constexpr float kLightWithoutPlane = 100.0f;

constexpr int kEventSlotCurrent = 0;
constexpr int kEventSlotPrevious = 1;
constexpr int kEventRecordValues = 4;  // values a record keeps; more are dropped

struct VehicleEventRecord {
    int kind = 0;
    int flag = 0;
    int count = 0;
    std::array<float, kEventRecordValues> values{};
};

struct VehicleEventSlots {
    std::array<VehicleEventRecord, 2> slot{};
    std::array<bool, 2> filled{};

    const VehicleEventRecord* at(int index) const {
        return index >= 0 && index < 2 && filled[static_cast<size_t>(index)]
                   ? &slot[static_cast<size_t>(index)]
                   : nullptr;
    }
};

// Slot `index` (0 or 1; others are ignored) takes a copy of the record, or
// is emptied for null.
void setVehicleEvent(VehicleEventSlots& slots, const VehicleEventRecord* record, int index);

// The go a light zone of `code` gives from the light task's flag: the
// flag for code mod 10 = 0, else its inverse; then code / 10 of 1 or 3
// inverts it, 4 gives go always.
int lightZoneGo(int code, int goFlag);
// The distance of a point ahead of a stop line: the plane (a, b, c, d)
// taken at `position`; positive when the point lies behind the plane
// (s < 0) and `forward` points along its normal, else -|s|.
float stopLineDistance(const float plane[4], const float position[3], const float forward[3]);

// The zone check handed to the point walk: `data` is the vehicle.
void checkVehicleZone(TagRecord* zone, void* data);
// The same for a zone record already read.
void checkVehicleZone(const NodeEventRecord& zone, _Vehicle& vehicle);
// Marks the vehicle's player for removal at the simulation's next cycle.
void killVehiclePlayer(_Vehicle& vehicle);
