// Validity, print form and order of positions.
#include "ai/world/position_id.h"

#include <cstdio>

#include "ai/world/ai_report.h"
#include "ai/world/road_network.h"

namespace {


}  // namespace

bool PositionId::isValid() const {
    // Curve and segment have only a lower bound here; their upper bounds depend on the road and
    // are tested in checkPosition. A NaN offset fails the comparisons and makes the place invalid.
    return (road.isValid() || node.isValid()) && offset >= kMinPositionOffset &&
           offset <= kMaxPositionOffset && segment >= 0 && curve >= 0;
}

bool PositionId::samePlace(const PositionId& o) const {
    // Offsets are compared exactly, and places that differ only in their flags are not the same.
    return road == o.road && node == o.node && offset == o.offset && segment == o.segment &&
           curve == o.curve && flags == o.flags;
}

bool PositionId::precedes(const PositionId& other) const {
    if (samePlace(other)) return false;
    // A place without a road borrows the other's, so a node can be ordered against a place on a
    // road. Places on two different roads have no order and are reported.
    const RoadId r = road.isNone() ? other.road : road;
    if (!r.isValid() || !(other.road.isNone() || other.road == r)) {
        reportInternalError("05491", kAiSeverityFatal);
        return false;
    }
    const AI_Road& onRoad = roadAt(r);
    const NodeId start = onRoad.startNode->index, end = onRoad.endNode->index;
    // The road's end nodes decide before any curve numbers are compared; a node that is neither
    // end falls through to them.
    if (!other.node.isNone()) {
        if (other.node == end) return true;
        if (other.node == start) return false;
    }
    if (!node.isNone()) {
        if (node == start) return true;
        if (node == end) return false;
    }
    // The first difference decides: segment 0 at offset 90 comes before segment 2 at offset 5 of
    // the same curve.
    if (curve != other.curve) return curve < other.curve;
    if (segment != other.segment) return segment < other.segment;
    return offset < other.offset;
}

std::string positionText(const PositionId& p) {
    char text[96];
    std::snprintf(text, sizeof text, "(%d %g %d %d %x)", p.road.value, p.offset, p.segment, p.curve,
                  static_cast<unsigned>(p.flags));
    return text;
}

// Every move and geometry query checks its place, several times per move,
// so the check reads the tables once and calls nothing on a valid place.
void checkPosition(const PositionId& p) {
    const RoadNetwork& network = roadNetwork();
    const bool onRoad = p.road.inRange(network.roads.size());
    const bool valid = (onRoad || p.node.inRange(network.nodes.size())) && p.offset >= kMinPositionOffset &&
                       p.offset <= kMaxPositionOffset && p.segment >= 0 && p.curve >= 0;
    if (!valid) {
        reportInvalidId(PositionId::kTypeName, positionText(p));
        return;
    }
    // A place held only by its node has no road to limit its curve and segment.
    if (!onRoad) return;
    const AI_Road& road = *network.roads[static_cast<size_t>(p.road.value)];
    // The curve must be tested first, since its segment count is read only once the curve is known
    // to exist: on a road of 3 curves, curve 3 stops at the first test.
    if (p.curve >= road.curveCount() || p.segment >= road.curve(p.curve).segmentCount())
        AI_REPORT(kCodeInvalidId, kAiSeverityFatal, "Invalid Position Id", PositionId::kTypeName,
                  positionText(p).c_str());
}
