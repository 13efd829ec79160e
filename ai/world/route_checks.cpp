// Orienting and checking routes, their turns, retracing and destinations.
#include "ai/world/route_checks.h"

#include <algorithm>

#include "ai/world/ai_player.h"
#include "ai/world/ai_report.h"
#include "ai/world/player_list.h"
#include "ai/world/player_placement.h"
#include "ai/world/road_geometry.h"
#include "ai/world/road_network.h"
#include "ai/world/road_queries.h"
#include "ai/world/route_dump.h"
#include "ai/world/route_search.h"
#include "ai/world/trace_buffer.h"

namespace {

constexpr int kTracingMetric = 0;

// Writes the dump before the report, because a fatal report ends the program and nothing after it
// would run.
void reportIllegalHops(const Route& route, const char* message) {
    writeRouteDump(kIllegalHopsDump, route);
    AI_REPORT(0, kAiSeverityFatal, message, "", "");
}

// The direction along the road as it is travelled, of unit length; false
// for a road without a direction there.
bool travelDirection(const PositionId& place, bool against, dvector3& out) {
    // Takes the tangent in the road's own direction and turns it round for a hop that runs against
    // the road. The test is written as not greater than zero, so a NaN length is refused along
    // with a zero one and the division never sees either.
    dvector3 t = tangentAt(place);
    if (against) t = t * -1.0;
    const double l = length(t);
    if (!(l > 0.0)) return false;
    out = t / l;
    return true;
}

// Traces into a local route, so the record keeps its old hops until the search has returned.
// setRoute then copies the hops and sets their direction bits, which must be done before the
// player is placed on the route. The cost is needed only for the call and is dropped.
void retraceToPlace(PlayerId player, const PositionId& destination) {
    AI_Player& record = playerRecord(player);
    Route route;
    double cost = 0.0;
    traceHopsBetween(route, kTracingMetric, record.position, destination, cost);
    record.setRoute(route);
    placePlayerOnRoute(player, positionCoordinates(record.position));
}

}  // namespace

// A hop pairs a node with the road that leaves it, so the direction follows from which end of the
// road carries the hop's node. For a road from node 4 to node 9, a hop at 4 followed by 9 gets the
// bit cleared, and a hop at 9 followed by 4 gets it set. The other flag bits are kept.
void orientHops(Route& route) {
    for (size_t i = 0; i < route.size(); ++i) {
        Hop& p = route[i];
        if (!p.road.isValid()) break;
        const AI_Road& road = roadAt(p.road);
        const Hop* q = i + 1 < route.size() ? &route[i + 1] : nullptr;
        // The last hop has no successor and gets the none id here. A road on the last hop
        // therefore fails the join test and is reported, so a route must end with a hop without a
        // road.
        const NodeId next = q ? q->node : NodeId();
        if (q && q->road == p.road) writeRouteDump(kRepeatedRoadsDump, route);
        // A loop road has this node at both ends. Testing the start node first means such a road
        // is taken as travelled along, with the bit cleared.
        if (road.startNode->index == p.node) {
            if (road.endNode->index != next) reportIllegalHops(route, "Incorrect hops sequence 10");
            p.flags &= static_cast<uint16_t>(~kHopAgainstRoad);
        } else if (road.startNode->index == next) {
            if (road.endNode->index != p.node) reportIllegalHops(route, "Incorrect hops sequence 11");
            p.flags |= kHopAgainstRoad;
        } else {
            reportIllegalHops(route, "Incorrect hops sequence 12");
        }
    }
}

double routeTurnFactor(const Route& route) {
    double factor = 1.0;
    for (size_t i = 0; i + 1 < route.size(); ++i) {
        const Hop& a = route[i];
        const Hop& b = route[i + 1];
        if (!a.road.isValid() || !b.road.isValid()) break;
        const AI_Road& first = roadAt(a.road);
        const AI_Road& second = roadAt(b.road);
        const bool aAgainst = a.flags & kHopAgainstRoad, bAgainst = b.flags & kHopAgainstRoad;
        dvector3 u, v;
        // The first road is left at its end node when travelled along and at its start node when
        // travelled against; the second road is entered the opposite way. A join where either road
        // has no direction is skipped and does not lower the factor.
        if (!travelDirection(aAgainst ? roadStartPosition(first) : roadEndPosition(first), aAgainst, u))
            continue;
        if (!travelDirection(bAgainst ? roadEndPosition(second) : roadStartPosition(second), bAgainst, v))
            continue;
        factor = std::min(factor, dot(u, v));
    }
    return factor;
}

void retracePlayerToNode(PlayerId player, NodeId node) {
    TraceScope trace("retracePlayerToNode(PlayerId player, NodeId node)");
    // The id is tested before a position is built from it, and a refused id leaves the player's
    // route as it was.
    if (!requireValidId(node)) return;
    retraceToPlace(player, PositionId(node));
}

void retracePlayerToPosition(PlayerId player, const PositionId& destination) {
    TraceScope trace("retracePlayerToPosition(PlayerId player, PositionId destination)");
    checkPosition(destination);
    retraceToPlace(player, destination);
}

void retracePlayerFromGame(PlayerId player, NodeId node) {
    TraceScope trace("retracePlayerFromGame(PlayerId player, NodeId node)");
    retracePlayerToNode(player, node);
}

void placePlayerAtNodeAndRetrace(PlayerId player, NodeId at, NodeId to) {
    TraceScope trace("placePlayerAtNodeAndRetrace(PlayerId player, NodeId at, NodeId to)");
    if (!requireValidId(at)) return;
    // The trace starts from the record's position, so the player must be moved before the retrace.
    // The target node is checked only inside the retrace, after the move.
    playerRecord(player).setPosition(PositionId(at));
    retracePlayerToNode(player, to);
}

namespace {

// The node chooser's test of one node: what kind of node the player may be
// sent to, and which node (and, for a trucker, which town) it leaves.
class NodeSearch {
public:
    // Members are initialised in the order of their declaration, so trucker_ must stay declared
    // before wanted_, which reads it. A trucker alternates: from a town entry it looks for an
    // unloading node, from anything else for a town entry.
    NodeSearch(uint32_t fromFlags, const AI_Player& player, NodeId from)
        : trucker_(player.kind == kKindAI),
          wanted_(!trucker_                    ? kNodeDestination
                  : fromFlags & kNodeTownEntry ? kNodeUnloadEntry
                                               : kNodeTownEntry),
          from_(from),
          fromTown_(from.isValid() ? nodeAt(from).townLink[0] : -1) {}

    bool matches(const AI_Node& node) const {
        if (node.flags & kNodeIsolated || !(node.flags & wanted_)) return false;
        if (from_.isNone()) return true;
        // Towns are compared by the first townLink value, which is -1 for an unlinked node. For a
        // trucker leaving an unlinked node, all other unlinked nodes thus count as the same town
        // and are refused.
        return node.index != from_ && !(trucker_ && node.townLink[0] == fromTown_);
    }

private:
    bool trucker_;
    uint32_t wanted_;
    NodeId from_;
    int32_t fromTown_;
};

}  // namespace

std::vector<NodeId> destinationCandidates(uint32_t fromFlags, const AI_Player& player, NodeId from) {
    const NodeSearch search(fromFlags, player, from);
    std::vector<NodeId> candidates;
    for (const auto& node : roadNetwork().nodes)
        if (search.matches(*node)) candidates.push_back(node->index);
    return candidates;
}

NodeId findNodeIndexIf(uint32_t fromFlags, const AI_Player& player, SubtractiveRandom& random) {
    const std::vector<NodeId> candidates = destinationCandidates(fromFlags, player);
    // The empty test must come before the draw, which needs a count above zero. With three
    // candidates the draw gives an index from 0 to 2.
    if (candidates.empty()) return NodeId();
    return candidates[random(static_cast<uint32_t>(candidates.size()))];
}

NodeId findNodeIndex(NodeId from, const AI_Player& player, SubtractiveRandom& random) {
    if (!requireValidId(from)) return NodeId();
    // The flags of the starting node are read here, so a trucker standing at a town entry draws
    // among the unloading nodes of other towns.
    const std::vector<NodeId> candidates = destinationCandidates(nodeAt(from).flags, player, from);
    if (candidates.empty()) return NodeId();
    return candidates[random(static_cast<uint32_t>(candidates.size()))];
}
