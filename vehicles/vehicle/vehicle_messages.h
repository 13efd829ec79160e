// The vehicle's own network messages and their checks. Each starts with the
// vehicle's network id and the message type (two int32), little-endian:
//   5  (72 bytes): mass, three moments of inertia, the model offset matrix;
//   7  (195): eleven event slots of 17 bytes: state byte, vector, int32
//      value (the bits of the slot's float level);
//   8  (16 with kinds 1 and 2, else 12): kind, then the value;
//   9  raw bytes for an offset into the vehicle object: never taken;
//   11 (29): nine zone states and eight wheel damage states, one byte
//      each, then the vehicle value.
// A message that does not come at its exact length, or a load whose values
// are not finite or whose matrix cannot be inverted, is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/math.h"

constexpr int kVehicleMessageLoad = 5;
constexpr int kVehicleMessageEventSlots = 7;
constexpr int kVehicleMessageMember = 8;
constexpr int kVehicleMessageRawMember = 9;
constexpr int kVehicleMessageDamageStates = 11;

constexpr int kVehicleMessageHead = 8;
constexpr int kLoadMessageSize = 72;
constexpr int kEventSlotCount = 11;
constexpr int kEventSlotBytes = 17;
constexpr int kEventSlotsMessageSize = kVehicleMessageHead + kEventSlotCount * kEventSlotBytes;  // 195
constexpr int kMemberMessageSize = 16;
constexpr int kMemberMessageShortSize = 12;
constexpr int kDamageStatesMessageSize = 29;
constexpr int kDamageZoneStates = 9;
constexpr int kWheelDamageStates = 8;

// Kinds of message 8.
constexpr int kMemberObjectNumber = 1;
constexpr int kMemberVariant = 2;

// One of the eleven event slots of a vehicle.
struct EventSlot {
    int32_t flag = 0;
    qvVector vector;
    float level = 0;
    float time = 0;  // kept here, not sent
};

struct VehicleLoad {
    float mass = 0;
    qvVector inertia;
    qvMatrix modelOffset;
};

struct VehicleMember {
    int32_t kind = 0;
    int32_t value = 0;
};

struct VehicleDamageStates {
    uint8_t zone[kDamageZoneStates] = {};
    uint8_t wheel[kWheelDamageStates] = {};
    float value = 0;
};

using VehicleMessage = std::vector<uint8_t>;

VehicleMessage encodeLoadMessage(int32_t netId, const VehicleLoad& load);
VehicleMessage encodeEventSlotsMessage(int32_t netId, const EventSlot slots[kEventSlotCount]);
// Kinds 1 and 2 carry the value; any other kind goes without.
VehicleMessage encodeMemberMessage(int32_t netId, int32_t kind, int32_t value);
VehicleMessage encodeDamageStatesMessage(int32_t netId, const VehicleDamageStates& states);

// The head: false when fewer than 8 bytes arrived.
bool readVehicleMessageHead(const uint8_t* data, size_t size, int32_t* netId, int32_t* type);

bool decodeLoadMessage(const uint8_t* data, size_t size, VehicleLoad* out);
// Slot times are left as they are.
bool decodeEventSlotsMessage(const uint8_t* data, size_t size, EventSlot slots[kEventSlotCount]);
bool decodeMemberMessage(const uint8_t* data, size_t size, VehicleMember* out);
bool decodeDamageStatesMessage(const uint8_t* data, size_t size, VehicleDamageStates* out);
