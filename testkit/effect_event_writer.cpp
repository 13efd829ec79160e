// Effect event records and the effects' callback nodes.
#include "testkit/effect_event_writer.h"

#include <cstring>

#include "platform/byte_writer.h"
#include "render/leaf_nodes.h"

namespace testkit {

namespace {

// Builds effect records and callback nodes from plain values. Most record builders start from one
// shared head of 16 bytes, the kind, three zero bytes and the position, then append their own
// fields and take the finished bytes out of the writer; otherEvent makes just the kind and zeros.
// The node builders turn floats into 32-bit words by bit pattern and hang them on the node's tag.
// The people and welding nodes also get a centre and a radius, while the glow node keeps what its
// constructor gave it.
platform::ByteWriter head(int kind, const qvVector& position) {
    platform::ByteWriter out;
    out.u8(static_cast<uint8_t>(kind));
    out.u8(0);
    out.u8(0);
    out.u8(0);
    out.f32(position.x);
    out.f32(position.y);
    out.f32(position.z);
    return out;
}

void vector(platform::ByteWriter& out, const qvVector& v) {
    out.f32(v.x);
    out.f32(v.y);
    out.f32(v.z);
}

// Copies the float's bytes unchanged, so fractions survive in a tag of integers; a plain cast
// would turn 1.8f into 1.
uint32_t bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// With no words the count is 0 and no array is allocated; otherwise the words are copied into an
// array that the tag owns.
std::unique_ptr<CallbackNode> callbackWithWords(const char* name, const std::vector<uint32_t>& words) {
    auto node = std::make_unique<CallbackNode>(name);
    node->tag.wordCount = static_cast<int32_t>(words.size());
    if (!words.empty()) {
        node->tag.words = std::make_unique<uint32_t[]>(words.size());
        for (size_t i = 0; i < words.size(); ++i) node->tag.words[i] = words[i];
    }
    return node;
}

}  // namespace

EffectRecord sparksEvent(const qvVector& position, const qvVector& direction) {
    platform::ByteWriter out = head(1, position);
    vector(out, direction);
    return out.take();
}

EffectRecord sparks2Event(const qvVector& position, const qvVector& direction) {
    platform::ByteWriter out = head(2, position);
    vector(out, direction);
    return out.take();
}

// The record holds no field names or lengths, so the order of these writes is its layout. It comes
// to 52 bytes: the head's 16, two vectors of 12, then 4 each for speed, count and size.
EffectRecord carPartsEvent(const qvVector& position, const qvVector& direction, const qvVector& baseVelocity,
                           float spreadSpeed, int32_t count, float size) {
    platform::ByteWriter out = head(3, position);
    vector(out, direction);
    vector(out, baseVelocity);
    out.f32(spreadSpeed);
    out.i32(count);
    out.f32(size);
    return out.take();
}

EffectRecord burningEvent(const qvVector& position, const qvVector& direction, float intensity) {
    platform::ByteWriter out = head(4, position);
    vector(out, direction);
    out.f32(intensity);
    return out.take();
}

EffectRecord smokeCloudEvent(const qvVector& position, const qvVector& velocity, uint32_t ignored) {
    platform::ByteWriter out = head(5, position);
    vector(out, velocity);
    out.u32(ignored);
    return out.take();
}

EffectRecord steamEvent(const qvVector& position, float size) {
    platform::ByteWriter out = head(6, position);
    out.f32(size);
    return out.take();
}

EffectRecord fireBurstEvent(const qvVector& position, const qvVector& velocity) {
    platform::ByteWriter out = head(9, position);
    vector(out, velocity);
    return out.take();
}

EffectRecord explosionEvent(const qvVector& position) {
    return head(10, position).take();
}

// `bodyBytes` counts from byte 4 and so includes the place where other kinds hold their position:
// 12 gives 16 bytes, as long as an explosion. A negative count gives the bare 4 bytes, and a kind
// above 255 keeps only its low byte.
EffectRecord otherEvent(int kind, int bodyBytes) {
    EffectRecord r(4 + static_cast<size_t>(bodyBytes > 0 ? bodyBytes : 0), 0);
    r[0] = static_cast<uint8_t>(kind);
    return r;
}

std::unique_ptr<CallbackNode> peopleNode(const qvVector& centre, const PedestrianCorner (&corners)[4],
                                         int n) {
    std::vector<uint32_t> words;
    for (const PedestrianCorner& c : corners)
        for (float f : {c.right, c.view, c.up, c.u, c.v}) words.push_back(bits(f));
    // The corners filled words 0 to 19 (4 corners of 5 floats), so this is word 20, stored as an
    // integer and not as float bits.
    words.push_back(static_cast<uint32_t>(n));
    words.push_back(0);  // the material once found: none in the module's data
    auto node = callbackWithWords("$$People", words);
    node->centre = centre;
    // Fixed, whatever the corners are. The standing pedestrian fits: its upper corners lie about
    // 1.87 from the centre (0.5 across, 1.8 up).
    node->radius = 2;
    return node;
}

std::unique_ptr<CallbackNode> standingPedestrian(const qvVector& centre, int n) {
    const PedestrianCorner corners[4] = {
        {-0.5f, 0, 0, 0, 1}, {0.5f, 0, 0, 1, 1}, {0.5f, 0, 1.8f, 1, 0}, {-0.5f, 0, 1.8f, 0, 0}};
    return peopleNode(centre, corners, n);
}

std::unique_ptr<CallbackNode> weldingNode(const qvVector& position, const qvVector& direction) {
    auto node =
        callbackWithWords("$$WeldingSparkles", {bits(position.x), bits(position.y), bits(position.z),
                                                bits(direction.x), bits(direction.y), bits(direction.z)});
    node->centre = position;
    node->radius = 1;
    return node;
}

std::unique_ptr<CallbackNode> staticGlowNode() {
    return callbackWithWords("$$StaticGlow", {});
}

}  // namespace testkit
