// The placement record at its offsets.
#include "testkit/anm_obj_record_writer.h"

#include <algorithm>
#include <cstring>

namespace testkit {

namespace {

// Lays out a vehicle's placement record in a zeroed 300-byte buffer. anmObjRecord places the
// numbers through put32, which stores the low byte first on any host, and through putFloat, which
// passes on a float's bit pattern; neither checks the offset against the buffer.
void put32(std::vector<uint8_t>& out, size_t offset, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

void putFloat(std::vector<uint8_t>& out, size_t offset, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    put32(out, offset, bits);
}

}  // namespace

std::array<float, 49> AnmObjRecordBytes::newVehicleState() {
    std::array<float, 49> s{};
    for (int i = 9; i < 14; ++i) s[i] = 1.0f;
    for (int i = 42; i < 49; ++i) s[i] = 1.0f;
    return s;
}

std::vector<uint8_t> anmObjRecord(const AnmObjRecordBytes& r) {
    std::vector<uint8_t> out(300, 0);
    put32(out, 0, static_cast<uint32_t>(r.model));
    put32(out, 4, static_cast<uint32_t>(r.number));
    put32(out, 8, static_cast<uint32_t>(r.netId));
    put32(out, 12, static_cast<uint32_t>(r.role));
    // A shorter name keeps zeros behind it; the field ends at 48, where the state begins.
    std::memcpy(out.data() + 16, r.room.data(), std::min<size_t>(r.room.size(), 32));
    // The 49 floats fill bytes 48 … 243.
    for (size_t i = 0; i < r.state.size(); ++i) putFloat(out, 48 + 4 * i, r.state[i]);
    putFloat(out, 244, r.damage);
    // Each row takes 12 bytes, so the fourth ends at 295.
    for (int row = 0; row < 4; ++row) {
        putFloat(out, 248 + 12 * row, r.matrix.row[row].x);
        putFloat(out, 252 + 12 * row, r.matrix.row[row].y);
        putFloat(out, 256 + 12 * row, r.matrix.row[row].z);
    }
    put32(out, 296, static_cast<uint32_t>(r.playerWord));
    return out;
}

}  // namespace testkit
