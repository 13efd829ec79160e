// The game-state messages' bodies.
#include "game/network/game_message_codec.h"

#include <cmath>

#include "platform/byte_reader.h"
#include "platform/byte_writer.h"

namespace {

// Turns the values of the game-state messages into byte bodies and reads a vehicle change back.
// Each encoder returns its own byte vector, ready for a send call. decodeVehicleChange mirrors
// encodeVehicleChange, so field order and widths must change in both together. A matrix travels as
// three floats from each of four rows, 48 bytes in all, without its fourth column.
void writeMatrix(platform::ByteWriter& out, const qvMatrix& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) out.f32(m.at(r, c));
}

}  // namespace

std::vector<uint8_t> encodeStationJoined(int station) {
    return {static_cast<uint8_t>(station), 0, 0};
}

std::vector<uint8_t> encodeResult(int code) {
    return {static_cast<uint8_t>(code), 0, 0};
}

std::vector<uint8_t> encodeScore(int station, int counter) {
    platform::ByteWriter out;
    out.u8(static_cast<uint8_t>(station));
    out.i32(counter);
    return out.take();
}

std::vector<uint8_t> encodeClock(float hour, float phase, int preset) {
    platform::ByteWriter out;
    out.f32(hour);
    out.f32(phase);
    // Leaving the preset out gives an 8-byte body, which the receiver takes as a clock without a
    // change of weather.
    if (preset >= 0) out.i32(preset);
    return out.take();
}

std::vector<uint8_t> encodeVehicleChange(const VehicleChange& change) {
    platform::ByteWriter out;
    out.i32(change.newVehicleId);
    // Names keep their terminator inside the field.
    out.fixedString(std::string_view(change.module).substr(0, VehicleChange::kNameSize - 1),
                    VehicleChange::kNameSize);
    out.fixedString(std::string_view(change.room).substr(0, VehicleChange::kNameSize - 1),
                    VehicleChange::kNameSize);
    // The matrix starts at 4 + 32 + 32 = 68 and ends at 116; the old id then fills the body to
    // 120. The decoder tests these same limits.
    writeMatrix(out, change.matrix);
    out.i32(change.oldVehicleId);
    return out.take();
}

std::vector<uint8_t> encodeFollowedTruck(int truckId) {
    platform::ByteWriter out;
    out.i32(truckId);
    return out.take();
}

std::vector<uint8_t> encodeReplayedValue(int value) {
    return {static_cast<uint8_t>(value)};
}

bool decodeVehicleChange(std::span<const uint8_t> body, VehicleChange& out) {
    // A body that is too short leaves out untouched; a matrix that is not finite is found only
    // after out has been overwritten.
    if (body.size() < VehicleChange::kShortestBody) return false;
    platform::ByteReader in(body);
    out = VehicleChange{};
    out.newVehicleId = in.i32();
    out.module = in.fixedString(VehicleChange::kNameSize).substr(0, VehicleChange::kNameSize - 1);
    out.room = in.fixedString(VehicleChange::kNameSize).substr(0, VehicleChange::kNameSize - 1);
    bool finite = true;
    if (body.size() >= VehicleChange::kMatrixEnd)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c) {
                const float v = in.f32();
                finite = finite && std::isfinite(v);
                out.matrix.at(r, c) = v;
            }
    if (body.size() >= VehicleChange::kBodySize) out.oldVehicleId = in.i32();
    return in.ok() && finite;
}
