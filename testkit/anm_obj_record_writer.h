// Writes a vehicle object's 300-byte placement record at its offsets, apart
// from the game's own writer, for the tests and the fuzz seeds of its
// reader. The room name goes in as given (up to 32 bytes, so a name without
// terminator can be made); the state block defaults to a new vehicle's.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math.h"

namespace testkit {

struct AnmObjRecordBytes {
    int32_t model = 0;
    int32_t number = 0;
    int32_t netId = 0;
    int32_t role = 0;
    std::string room;
    // Nine 0, five 1, twenty-eight 0, seven 1.
    std::array<float, 49> state = newVehicleState();
    float damage = 0;
    qvMatrix matrix;
    int32_t playerWord = -1;

    static std::array<float, 49> newVehicleState();
};

std::vector<uint8_t> anmObjRecord(const AnmObjRecordBytes& r);

}  // namespace testkit
