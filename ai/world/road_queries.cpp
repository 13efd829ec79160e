// Road ends, connections and random places.
#include "ai/world/road_queries.h"

#include <cmath>

#include "ai/world/ai_cycle.h"
#include "ai/world/ai_report.h"
#include "ai/world/road_geometry.h"
#include "ai/world/road_moves.h"
#include "ai/world/road_network.h"

namespace {


}  // namespace

// Builds places at road ends, finds the road between two nodes or the node two roads share, and
// draws a random place on the network. The forms taking a road id validate it before using the
// record. The random draw picks a road by the running total of lengths, then lets advancePosition
// walk from that road's start.
PositionId roadStartPosition(const AI_Road& road) {
    PositionId p;
    p.road = road.index;
    p.node = road.startNode ? road.startNode->index : NodeId();
    // A bad node or road is reported but the place is still returned, whereas roadEndPosition
    // gives back an empty one.
    if (!p.node.isValid()) requireValidId(p.node);
    if (!p.road.isValid()) reportInvalidId(PositionId::kTypeName, positionText(p));
    return p;
}

PositionId roadEndPosition(const AI_Road& road) {
    PositionId p;
    p.road = road.index;
    p.node = road.endNode ? road.endNode->index : NodeId();
    // The end is parameter 1.0 on the last segment of the last curve: with 3 curves, the last of 5
    // segments, that is curve 2, segment 4.
    p.offset = 1.0;
    p.curve = road.curveCount() - 1;
    p.segment = road.curves.empty() ? -1 : road.curves.back()->segmentCount() - 1;
    // A road without curves has curve and segment -1 and is caught here.
    if ((!p.road.isValid() && !p.node.isValid()) || p.curve < 0 || p.segment < 0) {
        reportInvalidId(PositionId::kTypeName, positionText(p));
        return PositionId();
    }
    return p;
}

PositionId roadStartPositionById(RoadId road) {
    if (!requireValidId(road)) return PositionId();
    return roadStartPosition(roadAt(road));
}

PositionId roadEndPositionById(RoadId road) {
    if (!requireValidId(road)) return PositionId();
    return roadEndPosition(roadAt(road));
}

RoadId roadConnecting(NodeId a, NodeId b) {
    // Every road joining a and b starts or ends at a: its lists hold them
    // all, and the first in table order is the one of lowest index.
    const AI_Node& from = nodeAt(a);
    const AI_Node* to = &nodeAt(b);
    RoadId found;
    auto consider = [&found](const AI_Road* road) {
        // Direction plays no part, and a road met in both lists does no harm, since only a lower
        // index replaces the one found.
        if (found.isNone() || road->index < found) found = road->index;
    };
    for (const AI_Road* road : from.roadsFrom)
        if (road->endNode == to) consider(road);
    for (const AI_Road* road : from.roadsTo)
        if (road->startNode == to) consider(road);
    return found;
}

RoadId findRoadConnecting(NodeId a, NodeId b) {
    if (!requireValidId(a) || !requireValidId(b)) return RoadId();
    const RoadId found = roadConnecting(a, b);
    // Finding no road is reported as a fatal error; roadConnecting gives the same answer silently.
    if (found.isNone()) {
        const char* nameA = nodeAt(a).nameOrNull();
        const char* nameB = nodeAt(b).nameOrNull();
        AI_REPORT(0, kAiSeverityFatalError, "Can node find road connecting", nameA ? nameA : "",
                  nameB ? nameB : "");
    }
    return found;
}

NodeId commonNodeOfRoads(RoadId a, RoadId b) {
    if (a.isNone() || b.isNone()) return NodeId();
    if (!requireValidId(a) || !requireValidId(b)) return NodeId();
    const AI_Road& ra = roadAt(a);
    const AI_Road& rb = roadAt(b);
    // Roads sharing both ends yield the start node of the first road.
    for (const AI_Node* n : {ra.startNode, ra.endNode})
        if (n == rb.startNode || n == rb.endNode) return n->index;
    return NodeId();
}

PositionId pickRandomRoadPosition() {
    const auto& roads = roadNetwork().roads;
    if (roads.empty()) return PositionId();
    const double centimetres = roads.back()->cumulativeLength * 100.0;
    // Below one centimetre there is nothing to draw from (and a limit of 0
    // would hand back the whole word).
    if (!(centimetres >= 1.0)) return PositionId();
    // Casting a double too large for 32 bits is undefined, so the limit is capped first.
    const auto limit = centimetres < 4294967295.0 ? static_cast<uint32_t>(centimetres) : 0xFFFFFFFFu;
    const uint32_t r = worldRandom()(limit);
    // A draw of 250 gives 1.5; a draw of 50 gives -0.5, raised to 0.
    double x = r * 0.01 - 1.0;
    if (x < 0.0) x = 0.0;
    const AI_Road* chosen = nullptr;
    for (const auto& road : roads) {
        if (road->cumulativeLength > x) {
            chosen = road.get();
            break;
        }
    }
    if (!chosen) return PositionId();
    // The distance into the chosen road: with lengths 10 and 5 the totals are 10 and 15, so x = 12
    // picks the second road and d = 12 - 15 + 5 = 2.
    double d = x - chosen->cumulativeLength + chosen->length;
    PositionId p = roadStartPosition(*chosen);
    if (d < 0.0) return p;
    p = advancePosition(p, d, 0);
    LocalRoadParameters rp;
    getRoadParameters(p, rp);
    // Set after the move, because the flag would reverse the distance in advancePosition.
    if (rp.laneFlags & kCurveClosedAlong) p.flags |= kPositionAgainstRoad;
    return p;
}
