// Builds effect event records (message 957) for tests, written on their
// own so that the effects' writer and reader are checked against an
// independent one: byte 0 the kind, three zero bytes, then the kind's
// little-endian fields. Every kind has a builder, also those this program
// only receives (burning, smoke cloud, steam, explosion).
//
// Also the callback nodes of the world's modules that the effects draw:
// "$$People" (22 words), "$$WeldingSparkles" (6 words) and "$$StaticGlow"
// (no words, under the switch node it doubles).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/vector.h"

class CallbackNode;

namespace testkit {

using EffectRecord = std::vector<uint8_t>;

EffectRecord sparksEvent(const qvVector& position, const qvVector& direction);
EffectRecord sparks2Event(const qvVector& position, const qvVector& direction);
EffectRecord carPartsEvent(const qvVector& position, const qvVector& direction, const qvVector& baseVelocity,
                           float spreadSpeed, int32_t count, float size);
EffectRecord burningEvent(const qvVector& position, const qvVector& direction, float intensity);
EffectRecord smokeCloudEvent(const qvVector& position, const qvVector& velocity, uint32_t ignored = 0);
EffectRecord steamEvent(const qvVector& position, float size);
EffectRecord fireBurstEvent(const qvVector& position, const qvVector& velocity);
EffectRecord explosionEvent(const qvVector& position);
// A reserved kind (7, 8) or any other with a body of `bodyBytes` zeros.
EffectRecord otherEvent(int kind, int bodyBytes);

// One corner of a pedestrian: offsets along the right, view and up axes
// and its texture coordinates.
struct PedestrianCorner {
    float right = 0, view = 0, up = 0;
    float u = 0, v = 0;
};
// A "$$People" callback node at `centre` with the four corners and
// material number n ("people%d").
std::unique_ptr<CallbackNode> peopleNode(const qvVector& centre, const PedestrianCorner (&corners)[4], int n);
// The usual pedestrian: 1 wide, 1.8 high, standing on its centre.
std::unique_ptr<CallbackNode> standingPedestrian(const qvVector& centre, int n);
// A "$$WeldingSparkles" callback node throwing along `direction` from
// `position`.
std::unique_ptr<CallbackNode> weldingNode(const qvVector& position, const qvVector& direction);
// A "$$StaticGlow" callback node (to be put under a switch node).
std::unique_ptr<CallbackNode> staticGlowNode();

}  // namespace testkit
