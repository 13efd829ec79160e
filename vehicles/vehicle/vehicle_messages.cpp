// Writing and checking the vehicle's network messages.
#include "vehicles/vehicle/vehicle_messages.h"

#include <cmath>
#include <cstring>

#include "moving/wire_vectors.h"

namespace {

constexpr float kSingularDeterminant = 1e-6f;

// A load a vehicle can carry and stay inside its motion's checks: the mass
// of a body from a small car to a loaded road train, an inertia of such a
// body, and a model offset that only moves and turns the body (a rigid
// transform) by less than a body's length. Values outside came from a peer
// that means harm: the vehicle's step ends the game on what they give.
constexpr float kLeastLoadMass = 1;
constexpr float kMostLoadMass = 1e6f;
constexpr float kLeastInertia = 1;
constexpr float kMostInertia = 1e9f;
constexpr float kMostOffset = 100;
constexpr float kRigidTolerance = 1e-3f;

bool inside(float v, float least, float most) {
    return v >= least && v <= most;
}

bool usableLoad(const VehicleLoad& load) {
    if (!inside(load.mass, kLeastLoadMass, kMostLoadMass)) return false;
    for (float i : {load.inertia.x, load.inertia.y, load.inertia.z})
        if (!inside(i, kLeastInertia, kMostInertia)) return false;
    const qvMatrix& m = load.modelOffset;
    for (int a = 0; a < 3; ++a) {
        if (std::fabs(dot(m.row[a], m.row[a]) - 1) > kRigidTolerance) return false;
        for (int b = a + 1; b < 3; ++b)
            if (std::fabs(dot(m.row[a], m.row[b])) > kRigidTolerance) return false;
    }
    const qvVector& t = m.row[3];
    return std::fabs(t.x) <= kMostOffset && std::fabs(t.y) <= kMostOffset && std::fabs(t.z) <= kMostOffset;
}

platform::ByteWriter head(int32_t netId, int32_t type) {
    platform::ByteWriter w;
    w.i32(netId);
    w.i32(type);
    return w;
}

// A reader past the head of a message of exactly `size` bytes.
bool bodyOf(const uint8_t* data, size_t size, size_t expected, platform::ByteReader* r) {
    if (!data || size != expected) return false;
    *r = platform::ByteReader(data, size);
    r->skip(kVehicleMessageHead);
    return true;
}

}  // namespace

VehicleMessage encodeLoadMessage(int32_t netId, const VehicleLoad& load) {
    platform::ByteWriter w = head(netId, kVehicleMessageLoad);
    w.f32(load.mass);
    writeWireVector(w, load.inertia);
    writeWireMatrix(w, load.modelOffset);
    return w.take();
}

VehicleMessage encodeEventSlotsMessage(int32_t netId, const EventSlot slots[kEventSlotCount]) {
    platform::ByteWriter w = head(netId, kVehicleMessageEventSlots);
    for (int i = 0; i < kEventSlotCount; ++i) {
        w.u8(static_cast<uint8_t>(slots[i].flag));
        writeWireVector(w, slots[i].vector);
        w.f32(slots[i].level);  // the int32 of the slot carries the level's bits
    }
    return w.take();
}

VehicleMessage encodeMemberMessage(int32_t netId, int32_t kind, int32_t value) {
    platform::ByteWriter w = head(netId, kVehicleMessageMember);
    w.i32(kind);
    if (kind == kMemberObjectNumber || kind == kMemberVariant) w.i32(value);
    return w.take();
}

VehicleMessage encodeDamageStatesMessage(int32_t netId, const VehicleDamageStates& states) {
    platform::ByteWriter w = head(netId, kVehicleMessageDamageStates);
    w.bytes(states.zone, sizeof states.zone);
    w.bytes(states.wheel, sizeof states.wheel);
    w.f32(states.value);
    return w.take();
}

bool readVehicleMessageHead(const uint8_t* data, size_t size, int32_t* netId, int32_t* type) {
    if (!data || size < static_cast<size_t>(kVehicleMessageHead)) return false;
    platform::ByteReader r(data, size);
    *netId = r.i32();
    *type = r.i32();
    return true;
}

bool decodeLoadMessage(const uint8_t* data, size_t size, VehicleLoad* out) {
    platform::ByteReader r;
    if (!bodyOf(data, size, kLoadMessageSize, &r)) return false;
    VehicleLoad load;
    load.mass = r.f32();
    load.inertia = readWireVector(r);
    load.modelOffset = readWireMatrix(r);
    if (!r.ok() || !std::isfinite(load.mass) || load.mass <= 0 || !isFiniteVector(load.inertia)) return false;
    for (const qvVector& row : load.modelOffset.row)
        if (!isFiniteVector(row)) return false;
    if (!(std::fabs(load.modelOffset.determinant()) > kSingularDeterminant)) return false;
    if (!usableLoad(load)) return false;
    *out = load;
    return true;
}

bool decodeEventSlotsMessage(const uint8_t* data, size_t size, EventSlot slots[kEventSlotCount]) {
    platform::ByteReader r;
    if (!bodyOf(data, size, kEventSlotsMessageSize, &r)) return false;
    for (int i = 0; i < kEventSlotCount; ++i) {
        slots[i].flag = r.u8();
        slots[i].vector = readWireVector(r);
        slots[i].level = r.f32();
    }
    return r.ok();
}

bool decodeMemberMessage(const uint8_t* data, size_t size, VehicleMember* out) {
    if (!data || size < static_cast<size_t>(kMemberMessageShortSize)) return false;
    platform::ByteReader r(data, size);
    r.skip(kVehicleMessageHead);
    VehicleMember m;
    m.kind = r.i32();
    const bool valued = m.kind == kMemberObjectNumber || m.kind == kMemberVariant;
    if (size != static_cast<size_t>(valued ? kMemberMessageSize : kMemberMessageShortSize)) return false;
    if (valued) m.value = r.i32();
    if (!r.ok()) return false;
    *out = m;
    return true;
}

bool decodeDamageStatesMessage(const uint8_t* data, size_t size, VehicleDamageStates* out) {
    platform::ByteReader r;
    if (!bodyOf(data, size, kDamageStatesMessageSize, &r)) return false;
    VehicleDamageStates s;
    r.bytes(s.zone, sizeof s.zone);
    r.bytes(s.wheel, sizeof s.wheel);
    s.value = r.f32();
    if (!r.ok()) return false;
    *out = s;
    return true;
}
