// The moving items' messages.
#include "testkit/item_message_writer.h"

#include "platform/byte_writer.h"

namespace testkit {

namespace {

// Builds each message field by field in the order it is laid out: the item's id, the message type,
// then what that type carries. The two value functions at the end write bare values with no id or
// type before them. Sizes and terminators are not forced to agree, so malformed messages come from
// the same functions as good ones.
constexpr int kHit = 1;
constexpr int kNodeFallen = 12;

void writeVector(platform::ByteWriter& w, const qvVector& v) {
    w.f32(v.x);
    w.f32(v.y);
    w.f32(v.z);
}

}  // namespace

MessageBytes hitMessage(int hitId, int hitterId, const qvVector& point, const qvVector& normal, float dt,
                        const qvVector& v, const qvVector& w, const qvMatrix& matrix) {
    platform::ByteWriter m;
    m.i32(hitId);
    m.i32(kHit);
    m.i32(hitterId);
    // Three ints and these zeros put the contact point at byte 64; with the normal and the second
    // gap, dt lands at byte 220.
    m.zeros(52);  // the contact block up to its point
    writeVector(m, point);
    writeVector(m, normal);
    m.zeros(132);  // the rest of the contact block
    m.f32(dt);
    for (const qvVector& row : matrix.row) writeVector(m, row);
    writeVector(m, v);
    writeVector(m, w);
    return m.take();
}

MessageBytes variantMessage(int id, int command, int variant) {
    platform::ByteWriter w;
    w.i32(id);
    w.i32(13);
    w.i32(command);
    w.i32(variant);
    return w.data();
}

MessageBytes scoreMessage(int id, int vehicle, int points, const std::string& name, int declaredSize,
                          bool terminated) {
    platform::ByteWriter w;
    w.i32(id);
    w.i32(10);
    w.i32(vehicle);
    w.i32(points);
    // The default size counts the terminator, so "glow" declares 5, and still does when the zero
    // is left out below.
    w.i32(declaredSize != -1 ? declaredSize : static_cast<int32_t>(name.size() + 1));
    w.bytes(name.data(), name.size());
    if (terminated) w.u8(0);
    return w.data();
}

MessageBytes shortMessage(int id, int type) {
    platform::ByteWriter m;
    m.i32(id);
    m.i32(type);
    return m.take();
}

MessageBytes nodeFallenMessage(int id, const std::string& name, const qvMatrix& matrix, bool terminated) {
    platform::ByteWriter m;
    m.i32(id);
    m.i32(kNodeFallen);
    m.text(name);
    if (terminated) m.u8(0);
    for (const qvVector& row : matrix.row) writeVector(m, row);
    return m.take();
}

MessageBytes velocityValue(const qvVector& v, const qvVector& w) {
    platform::ByteWriter m;
    writeVector(m, v);
    writeVector(m, w);
    return m.take();
}

MessageBytes flagsValue(int flags) {
    platform::ByteWriter m;
    m.i32(flags);
    return m.take();
}

}  // namespace testkit
