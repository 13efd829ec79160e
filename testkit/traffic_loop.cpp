// The computer drivers' test loop.
#include "testkit/traffic_loop.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/collision_shape.h"
#include "render/leaf_nodes.h"

namespace testkit {

namespace {

// Describes the loop as four sides, each a straight followed by a left quarter bend, and derives
// everything else from that one description. The road network, the length, the point at a distance
// and the lanes all go through side() and bendPoint(), so they agree on the geometry for any
// layout. Distances run from the start of side 0, where the network's first node lies as well. The
// overloads without a layout use the standard one.
constexpr int kSides = 4;
constexpr int kBendPieces = 9;  // a polyline point every 10 degrees
constexpr int kZoneKind = 29;
constexpr float kHalfPi = 1.5707963267948966f;

// The direction is a unit vector, so multiplying it by metres gives an offset. The bend after the
// straight has to end at the next side's start: in the standard loop side 0 runs from (60, -35) to
// (60, 215) and bends to (35, 240), where side 1 begins.
struct Side {
    qvVector start;
    qvVector direction;
    float straight;
    float radius;
};

// Anticlockwise from the start of the right-hand straight.
Side side(const TrafficLoopLayout& l, int i) {
    const float r = l.radius;
    const float longSide = (l.top - r) - (l.bottom + r);
    const float shortSide = 2 * l.halfX - 2 * r;
    const float right = l.centreX + l.halfX, left = l.centreX - l.halfX;
    switch (i % kSides) {
        case 0:
            return {{right, l.bottom + r, 0}, {0, 1, 0}, longSide, r};
        case 1:
            return {{right - r, l.top, 0}, {-1, 0, 0}, shortSide, r};
        case 2:
            return {{left, l.top - r, 0}, {0, -1, 0}, longSide, r};
        default:
            return {{left + r, l.bottom, 0}, {1, 0, 0}, shortSide, r};
    }
}

// A quarter turn anticlockwise in the ground plane; the bends' centres lie on this side.
qvVector leftOf(const qvVector& d) {
    return {-d.y, d.x, 0};
}

float bendLength(const Side& s) {
    return kHalfPi * s.radius;
}

// The point of side `i`'s bend at angle `a`, and its direction.
qvVector bendPoint(const Side& s, float a, qvVector* direction) {
    const qvVector left = leftOf(s.direction);
    const qvVector begin = s.start + s.direction * s.straight;
    const qvVector centre = begin + left * s.radius;
    // The heading turns with the angle: at 0 it is the straight's own, at a right angle it is the
    // next side's.
    if (direction) *direction = s.direction * std::cos(a) + left * std::sin(a);
    return centre - left * (s.radius * std::cos(a)) + s.direction * (s.radius * std::sin(a));
}

std::string nodeName(int i) {
    std::string name = "l";
    name += std::to_string(i);
    return name;
}

RoadPoint roadPoint(const qvVector& v) {
    return {v.x, v.y, v.z};
}

}  // namespace

TrafficLoopLayout TrafficLoop::standard() {
    // The road's right edge is at 60 + 7 = 67, so the standing vehicle at x = 70 is 3 m clear of
    // it.
    return {0, kHalfX, kBottom, kTop, kRadius, kStopLineY, {kHalfX + 10, kStopLineY, 0}, 0, false};
}

TrafficLoopLayout TrafficLoop::onTrack(double length) {
    // The track: x from 500 to 540, y from -100 on. The straights' roads
    // (14 m wide) lie within it, 12 m of median between them; the bends
    // leave 2 m of short side, so that no road point repeats its node.
    constexpr float kTrackCentreX = 520, kHalf = 13, kBend = 12, kFirstY = -60, kLongest = 19000;
    constexpr float kRound = 4 * kHalfPi * kBend + 4 * (kHalf - kBend);
    // The bends and short sides take a fixed 79.4 m, and the rest is split over two long sides.
    // The clamp applies to that rest: a length of 1000 gives sides of 460.3 m, while anything
    // below about 159.4 gives 40 m each.
    const float longSide = std::clamp(static_cast<float>(length) - kRound, 80.0f, kLongest) / 2;
    const float top = kFirstY + longSide + 2 * kBend;
    // On a long side shorter than 100 m the stop line moves back to the straight's end, so it
    // never lies in the bend.
    const float stop = kFirstY + kBend + std::min(100.0f, longSide);
    return {kTrackCentreX, kHalf, kFirstY, top, kBend, stop, {kTrackCentreX, stop, 0}, 0.25f, true};
}

RoadNetworkBuilder TrafficLoop::network() {
    return network(standard());
}

RoadNetworkBuilder TrafficLoop::network(const TrafficLoopLayout& layout) {
    RoadNetworkBuilder b(kModule);
    b.room(kRoom);
    if (layout.halvedStraights) {
        // Nodes at the start and the middle of each long straight (sides 0
        // and 2); a road from the start to the middle, and one from the
        // middle round the bends and the short side to the next long side.
        int nodes[kSides];
        // All nodes come before the roads, since the road from the first middle already needs the
        // second long side's start.
        for (int k = 0; k < 2; ++k) {
            const Side s = side(layout, 2 * k);
            nodes[2 * k] = b.node(nodeName(2 * k), roadPoint(s.start));
            nodes[2 * k + 1] = b.node(nodeName(2 * k + 1), roadPoint(s.start + s.direction * (s.straight / 2)));
        }
        for (int k = 0; k < 2; ++k) {
            b.road(nodes[2 * k], nodes[2 * k + 1]).lastRoadWidth(kRoadWidth, kRoadValue);
            std::vector<RoadPoint> round;
            for (int i = 2 * k; i < 2 * k + 2; ++i) {
                const Side s = side(layout, i);
                // The short side's start is an ordinary point within this road and has to be
                // added; the long side's start is behind the road's first node.
                if (i > 2 * k) round.push_back(roadPoint(s.start));
                round.push_back(roadPoint(s.start + s.direction * s.straight));
                // Points at 10 to 80 degrees. The one at 90 would repeat the next side's start,
                // which is added as a point or is the end node.
                for (int p = 1; p < kBendPieces; ++p)
                    round.push_back(roadPoint(bendPoint(s, kHalfPi * p / kBendPieces, nullptr)));
            }
            b.road(nodes[2 * k + 1], nodes[(2 * k + 2) % kSides], round).lastRoadWidth(kRoadWidth, kRoadValue);
        }
        return b;
    }
    int nodes[kSides];
    // The nodes are made first because each road needs its end node, and the last one closes the
    // loop at node 0.
    for (int i = 0; i < kSides; ++i) nodes[i] = b.node(nodeName(i), roadPoint(side(layout, i).start));
    for (int i = 0; i < kSides; ++i) {
        const Side s = side(layout, i);
        std::vector<RoadPoint> inner{roadPoint(s.start + s.direction * s.straight)};
        for (int k = 1; k < kBendPieces; ++k)
            inner.push_back(roadPoint(bendPoint(s, kHalfPi * k / kBendPieces, nullptr)));
        b.road(nodes[i], nodes[(i + 1) % kSides], inner).lastRoadWidth(kRoadWidth, kRoadValue);
    }
    return b;
}

double TrafficLoop::length() {
    return length(standard());
}

double TrafficLoop::length(const TrafficLoopLayout& layout) {
    double total = 0;
    for (int i = 0; i < kSides; ++i) {
        const Side s = side(layout, i);
        total += s.straight + bendLength(s);
    }
    return total;
}

qvVector TrafficLoop::centreAt(double s, qvVector* direction, bool* straight, float margin) {
    return centreAt(standard(), s, direction, straight, margin);
}

qvVector TrafficLoop::centreAt(const TrafficLoopLayout& layout, double s, qvVector* direction, bool* straight,
                               float margin) {
    const double total = length(layout);
    // fmod keeps the sign, so a distance behind the start is moved up by one round: in the
    // standard loop of about 797.1 m, -10 becomes about 787.1.
    s = std::fmod(s, total);
    if (s < 0) s += total;
    for (int i = 0; i < kSides; ++i) {
        const Side sd = side(layout, i);
        if (s <= sd.straight) {
            if (direction) *direction = sd.direction;
            if (straight) *straight = s >= margin && s <= sd.straight - margin;
            return sd.start + sd.direction * static_cast<float>(s);
        }
        s -= sd.straight;
        // The last bend takes whatever remains, so a rounding excess at the end of the round still
        // gives a point on the loop. For s = 260 in the standard loop, side 0 leaves 10 m, an
        // angle of 10 / 25 = 0.4.
        if (s <= bendLength(sd) || i == kSides - 1) {
            if (straight) *straight = false;
            return bendPoint(sd, static_cast<float>(s / sd.radius), direction);
        }
        s -= bendLength(sd);
    }
    return {};
}

qvVector TrafficLoop::laneAt(double s, int lane) {
    return laneAt(standard(), s, lane);
}

qvVector TrafficLoop::laneAt(const TrafficLoopLayout& layout, double s, int lane) {
    qvVector d;
    const qvVector c = centreAt(layout, s, &d);
    // The offset is to the right of travel, the outside of each bend: 1.75 m for lane 0 and 5.25 m
    // for lane 1. As s is measured along the centre line, a car covers more ground than s in a
    // bend.
    const qvVector right(d.y, -d.x, 0);
    return c + right * static_cast<float>((lane + 0.5) * kLaneWidth);
}

ShapeNode* TrafficLoop::addLightZone(qvNode* room) {
    return addLightZone(standard(), room);
}

ShapeNode* TrafficLoop::addLightZone(const TrafficLoopLayout& layout, qvNode* room) {
    auto* zone = new ShapeNode("light_zone", 0);
    // The sphere's diameter is the reach, so it ends at the stop line: in the standard loop it
    // spans y from 90 to 150.
    const float r = kZoneReach / 2;
    zone->shape = CollisionShape::sphere(qvVector(layout.centreX + layout.halfX, layout.stopLineY - r, 0), r);
    zone->tag.code = kZoneKind;
    zone->tag.value = 0;
    // The plane's value is y - stopLineY: negative on the approach, zero on the line, positive
    // past it.
    const float plane[4] = {0, 1, 0, -layout.stopLineY};
    zone->tag.wordCount = 4;
    zone->tag.words = std::make_unique<uint32_t[]>(4);
    // Copies the bits; an assignment would convert the floats to integers.
    for (int k = 0; k < 4; ++k) std::memcpy(&zone->tag.words[k], &plane[k], sizeof(float));
    room->addChild(0, zone, nullptr);
    return zone;
}

}  // namespace testkit
