// The marks of the world a vehicle meets (vehicle_events.cpp): event nodes
// at its position (zone values, move flags, collision and road-report
// switches, spike strips) and the contact events of the player's vehicle.
#pragma once

#include "engine/math.h"

struct TagRecord;

// Event kinds of the event nodes.
constexpr int kEventZone = 4;
constexpr int kEventSecondMove = 9;
constexpr int kEventSwitches = 12;
constexpr int kEventSpikeStrip = 31;
constexpr int kEventPumps = 32;

// The spike strip's type word (its top two bits ignored).
constexpr unsigned kSpikeStripType = 7;

// Contact event slots the vehicle fills.
constexpr int kSlotLightHit = 0;
constexpr int kSlotHardHit = 1;
constexpr int kSlotScrape = 2;
constexpr int kSlotWheelImpact = 3;
// A shot's hit (the point in world coordinates).
constexpr int kSlotBulletHit = 4;

struct NodeEventRecord;

// A spike strip as its event record gives it: the two end points and the
// width, and what its sizes say.
struct SpikeStripRecord {
    enum Status { kTaken, kTooShort, kWrongType, kBadSize };
    qvVector p1, p2;
    float width = 0;
    Status status = kTooShort;
};
// Reads the type word and the seven floats within the record's word count.
// kBadSize: a width outside 0.01..1.5 or a length outside 0.1..100 (or not
// a number).
SpikeStripRecord readSpikeStrip(const NodeEventRecord& e);

// The scene walk's callback: `data` is the vehicle. The frame is the
// event node's (its coordinates into the room's), which a petrol station
// places its pumps by.
class qvNode;
void vehicleEventCallback(qvNode* node, TagRecord* tag, const qvMatrix& frame, void* data);

// Petrol-station pumps along the X axis of the station's event node: 9 m
// behind, 1 m behind and 8 m ahead of its origin. A pump whose two bits in
// the station's state word are 1 sets a vehicle whose flame point comes
// within 7 m of it smouldering.
constexpr int kStationPumps = 3;
constexpr float kPumpAlongX[kStationPumps] = {-9.0f, -1.0f, 8.0f};
constexpr float kPumpReach2 = 49.0f;
// Whether a pump of the station (state word `pumps`, placed by `frame`)
// that can set things alight stands within reach of `flamePoint`.
bool pumpSetsAlight(int pumps, const qvMatrix& frame, const qvVector& flamePoint);

// The child a flag's case node falls to when pushed along `push` (the hit
// normal reversed): 1 along +Y, 2 along +X, 3 along −Y, 4 along −X, each
// within 45°; 0 (left standing) exactly between two axes.
int flagFallChild(const qvVector& push);
