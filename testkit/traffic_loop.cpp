// The computer drivers' test loop.
#include "testkit/traffic_loop.h"

#include <cmath>
#include <cstring>

#include "render/collision_shape.h"
#include "render/leaf_nodes.h"

namespace testkit {

namespace {

constexpr int kSides = 4;
constexpr int kBendPieces = 9;  // a polyline point every 10 degrees
constexpr int kZoneKind = 29;
constexpr float kHalfPi = 1.5707963267948966f;

struct Side {
    qvVector start;
    qvVector direction;
    float straight;
};

// Anticlockwise from the start of the right-hand straight.
Side side(int i) {
    using L = TrafficLoop;
    const float r = L::kRadius;
    const float longSide = (L::kTop - r) - (L::kBottom + r);
    const float shortSide = 2 * L::kHalfX - 2 * r;
    switch (i % kSides) {
        case 0:
            return {{L::kHalfX, L::kBottom + r, 0}, {0, 1, 0}, longSide};
        case 1:
            return {{L::kHalfX - r, L::kTop, 0}, {-1, 0, 0}, shortSide};
        case 2:
            return {{-L::kHalfX, L::kTop - r, 0}, {0, -1, 0}, longSide};
        default:
            return {{-L::kHalfX + r, L::kBottom, 0}, {1, 0, 0}, shortSide};
    }
}

qvVector leftOf(const qvVector& d) {
    return {-d.y, d.x, 0};
}

float bendLength() {
    return kHalfPi * TrafficLoop::kRadius;
}

// The point of side `i`'s bend at angle `a`, and its direction.
qvVector bendPoint(const Side& s, float a, qvVector* direction) {
    const qvVector left = leftOf(s.direction);
    const qvVector begin = s.start + s.direction * s.straight;
    const qvVector centre = begin + left * TrafficLoop::kRadius;
    if (direction) *direction = s.direction * std::cos(a) + left * std::sin(a);
    return centre - left * (TrafficLoop::kRadius * std::cos(a)) +
           s.direction * (TrafficLoop::kRadius * std::sin(a));
}

RoadPoint roadPoint(const qvVector& v) {
    return {v.x, v.y, v.z};
}

}  // namespace

RoadNetworkBuilder TrafficLoop::network() {
    RoadNetworkBuilder b(kModule);
    b.room(kRoom);
    int nodes[kSides];
    for (int i = 0; i < kSides; ++i) {
        std::string name = "l";
        name += std::to_string(i);
        nodes[i] = b.node(name, roadPoint(side(i).start));
    }
    for (int i = 0; i < kSides; ++i) {
        const Side s = side(i);
        std::vector<RoadPoint> inner{roadPoint(s.start + s.direction * s.straight)};
        for (int k = 1; k < kBendPieces; ++k)
            inner.push_back(roadPoint(bendPoint(s, kHalfPi * k / kBendPieces, nullptr)));
        b.road(nodes[i], nodes[(i + 1) % kSides], inner).lastRoadWidth(kRoadWidth, kRoadValue);
    }
    return b;
}

double TrafficLoop::length() {
    double total = 0;
    for (int i = 0; i < kSides; ++i) total += side(i).straight + bendLength();
    return total;
}

qvVector TrafficLoop::centreAt(double s, qvVector* direction, bool* straight, float margin) {
    const double total = length();
    s = std::fmod(s, total);
    if (s < 0) s += total;
    for (int i = 0; i < kSides; ++i) {
        const Side sd = side(i);
        if (s <= sd.straight) {
            if (direction) *direction = sd.direction;
            if (straight) *straight = s >= margin && s <= sd.straight - margin;
            return sd.start + sd.direction * static_cast<float>(s);
        }
        s -= sd.straight;
        if (s <= bendLength() || i == kSides - 1) {
            if (straight) *straight = false;
            return bendPoint(sd, static_cast<float>(s / TrafficLoop::kRadius), direction);
        }
        s -= bendLength();
    }
    return {};
}

qvVector TrafficLoop::laneAt(double s, int lane) {
    qvVector d;
    const qvVector c = centreAt(s, &d);
    const qvVector right(d.y, -d.x, 0);
    return c + right * static_cast<float>((lane + 0.5) * kLaneWidth);
}

ShapeNode* TrafficLoop::addLightZone(qvNode* room) {
    auto* zone = new ShapeNode("light_zone", 0);
    const float r = kZoneReach / 2;
    zone->shape = CollisionShape::sphere(qvVector(kHalfX, kStopLineY - r, 0), r);
    zone->tag.code = kZoneKind;
    zone->tag.value = 0;
    const float plane[4] = {0, 1, 0, -kStopLineY};
    zone->tag.wordCount = 4;
    zone->tag.words = std::make_unique<uint32_t[]>(4);
    for (int k = 0; k < 4; ++k) std::memcpy(&zone->tag.words[k], &plane[k], sizeof(float));
    room->addChild(0, zone, nullptr);
    return zone;
}

}  // namespace testkit
