// The vehicles' wire data for tests and seeds.
#include "testkit/vehicle_message_writer.h"

#include "platform/byte_writer.h"

namespace testkit {

namespace {

void vec(platform::ByteWriter& w, const qvVector& v) {
    w.f32(v.x);
    w.f32(v.y);
    w.f32(v.z);
}

// Puts the two words in front that the vehicle messages of this file share, the receiver's net id
// and then the message type, 8 bytes in all. The writer is returned so that each message appends
// its own fields behind them.
platform::ByteWriter head(int netId, int type) {
    platform::ByteWriter w;
    w.i32(netId);
    w.i32(type);
    return w;
}

}  // namespace

VehicleBytes vehicleLoadMessage(int netId, float mass, const qvVector& inertia, const qvMatrix& offset) {
    platform::ByteWriter w = head(netId, 5);
    w.f32(mass);
    vec(w, inertia);
    for (const qvVector& row : offset.row) vec(w, row);
    return w.take();
}

VehicleBytes vehicleEventSlotsMessage(int netId, const std::vector<SlotBytes>& slots) {
    platform::ByteWriter w = head(netId, 7);
    for (size_t i = 0; i < 11; ++i) {
        // Eleven slots go out whatever the caller gives: missing ones are written from a default
        // SlotBytes and those past the eleventh are dropped. A slot takes 17 bytes, so the size
        // stays at 8 + 11 * 17 = 195.
        const SlotBytes s = i < slots.size() ? slots[i] : SlotBytes{};
        w.u8(s.state);
        vec(w, s.vector);
        w.f32(s.level);
    }
    return w.take();
}

VehicleBytes vehicleMemberMessage(int netId, int kind, int value, bool withValue) {
    platform::ByteWriter w = head(netId, 8);
    w.i32(kind);
    if (withValue) w.i32(value);
    return w.take();
}

VehicleBytes vehicleRawMemberMessage(int netId, int offset, const std::vector<uint8_t>& bytes) {
    platform::ByteWriter w = head(netId, 9);
    w.i32(offset);
    // The count goes before the bytes, so the message is 16 bytes longer than its data, and an
    // empty vector gives a count of 0.
    w.i32(static_cast<int32_t>(bytes.size()));
    w.bytes(bytes.data(), bytes.size());
    return w.take();
}

VehicleBytes vehicleDamageStatesMessage(int netId, const std::vector<uint8_t>& zones,
                                        const std::vector<uint8_t>& wheels, float value) {
    platform::ByteWriter w = head(netId, 11);
    // Short lists are filled up with zeros and longer ones cut, which keeps the value at the same
    // offset, 25.
    for (size_t i = 0; i < 9; ++i) w.u8(i < zones.size() ? zones[i] : 0);
    for (size_t i = 0; i < 8; ++i) w.u8(i < wheels.size() ? wheels[i] : 0);
    w.f32(value);
    return w.take();
}

VehicleBytes vehicleRecord(int wheels, bool vip, int32_t signal, uint8_t fill) {
    const int size = 24 + 3 * wheels + (vip ? 10 : 0);
    platform::ByteWriter w;
    w.u16(static_cast<uint16_t>(size));
    w.u16(1);
    // Bit 0 follows `vip` and overrides the caller's: signal 6 becomes 7 for a VIP record, and 7
    // becomes 6 for a plain one.
    w.i32(vip ? (signal | 1) : (signal & ~1));
    while (static_cast<int>(w.size()) < size) w.u8(fill);
    return w.take();
}

VehicleBytes copterRecord(const CopterBytes& c) {
    platform::ByteWriter w;
    w.i32(c.techIndex);
    w.i32(c.state);
    w.i32(c.target);
    w.i32(c.replica);
    w.i32(c.word);
    vec(w, c.V);
    vec(w, c.W);
    for (const qvVector& row : c.M.row) vec(w, row);
    w.f32(c.value);
    w.fixedString(c.room, 32);
    w.fixedString(c.model, 32);
    return w.take();
}

}  // namespace testkit
