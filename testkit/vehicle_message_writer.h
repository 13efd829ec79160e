// Writes the vehicles' wire data as a station sends it, byte by byte, for
// the tests and the fuzz seeds of their readers: the vehicle messages 5, 7,
// 8, 9 and 11, the replicated vehicle record and the helicopter's 160-byte
// data block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math.h"

namespace testkit {

using VehicleBytes = std::vector<uint8_t>;

// Type 5: mass, inertia, model offset matrix (72 bytes).
VehicleBytes vehicleLoadMessage(int netId, float mass, const qvVector& inertia, const qvMatrix& offset);
// Type 7: eleven slots (state byte, vector, the level's float bits); slots
// not given are zero (195 bytes).
struct SlotBytes {
    uint8_t state = 0;
    qvVector vector;
    float level = 0;
};
VehicleBytes vehicleEventSlotsMessage(int netId, const std::vector<SlotBytes>& slots);
// Type 8: the kind and, when `withValue`, the value (16 or 12 bytes).
VehicleBytes vehicleMemberMessage(int netId, int kind, int value, bool withValue);
// Type 9: an offset into the vehicle and the bytes to copy there.
VehicleBytes vehicleRawMemberMessage(int netId, int offset, const std::vector<uint8_t>& bytes);
// Type 11: nine zone states, eight wheel states, the value (29 bytes).
VehicleBytes vehicleDamageStatesMessage(int netId, const std::vector<uint8_t>& zones,
                                        const std::vector<uint8_t>& wheels, float value);

// A replicated vehicle record of `wheels` wheels (24 + 3n bytes, with the
// instrument block 34 + 3n): the length field, format 1, the signal word
// (bit 0 for a VIP record), then `fill` in every byte after it.
VehicleBytes vehicleRecord(int wheels, bool vip, int32_t signal, uint8_t fill);

// The helicopter's data block (160 bytes); the names are written as given,
// cut to 32 bytes, so a name of 32 characters or more has no terminator.
struct CopterBytes {
    int32_t techIndex = 0;
    int32_t state = 3;
    int32_t target = 0;
    int32_t replica = 0;
    int32_t word = 0;
    qvVector V, W;
    qvMatrix M;
    float value = 600.0f;
    std::string room;
    std::string model = "k50";
};
VehicleBytes copterRecord(const CopterBytes& c);

}  // namespace testkit
