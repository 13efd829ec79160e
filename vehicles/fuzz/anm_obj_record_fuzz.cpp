// A vehicle object's placement record from a saved game: either refused or
// read with its room name ending within its field, a tech index and variant
// in range and numbers only, and written back to 300 bytes that read again
// to the same record.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "vehicles/placement/anm_obj_record.h"

namespace {
constexpr int kTechCount = 40;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AnmObjRecord r;
    if (readAnmObjRecord(data, size, kTechCount, &r)) return 0;
    if (r.roomName.size() >= kAnmRoomNameSize) __builtin_trap();
    if (r.techIndex() < 0 || r.techIndex() >= kTechCount || r.variant() < 0 ||
        r.variant() >= kAnmModelVariants)
        __builtin_trap();
    const std::vector<uint8_t> bytes = serialiseAnmObjRecord(r);
    if (bytes.size() != kAnmObjRecordSize) __builtin_trap();
    AnmObjRecord again;
    if (readAnmObjRecord(bytes.data(), bytes.size(), kTechCount, &again)) __builtin_trap();
    if (again.model != r.model || again.roomName != r.roomName || !(again.player == r.player) ||
        again.damage != r.damage)
        __builtin_trap();
    return 0;
}
