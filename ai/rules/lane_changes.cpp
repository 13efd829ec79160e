// Lane choices before junctions.
#include "ai/rules/lane_changes.h"

#include <cmath>

#include "ai/world/ai_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/game_link.h"
#include "ai/world/player_list.h"
#include "ai/world/player_messages.h"
#include "ai/world/road_curve.h"
#include "ai/world/road_geometry.h"
#include "ai/world/road_moves.h"
#include "ai/world/road_network.h"
#include "ai/world/road_queries.h"
#include "ai/world/route_ends.h"
#include "ai/world/trace_buffer.h"

namespace {

// A node where more than two roads meet.
bool isJunction(const AI_Node& node) {
    // Both lists count together: one road leaving and two arriving make a junction, one of each is
    // just a bend.
    return node.roadsFrom.size() + node.roadsTo.size() > 2;
}

// The roads of the junction whose first curve is not marked.
int plainRoads(const AI_Node& node) {
    int plain = 0;
    for (const auto* roads : {&node.roadsFrom, &node.roadsTo})
        for (const AI_Road* road : *roads)
            if (road->curveCount() > 0 && !(road->curve(0).flags & kCurveNoDrivenMark)) ++plain;
    return plain;
}

// The junction hop's road at the junction, in the direction of travel.
PositionId junctionPlace(const Hop& hop, int hopIndex) {
    // A hop against the road enters it at its end, so the place is taken there and marked as
    // travelling backwards.
    const AI_Road& road = roadAt(hop.road);
    PositionId place = roadStartPosition(road);
    if (hop.flags & kHopAgainstRoad) {
        place = roadEndPosition(road);
        place.flags |= kPositionAgainstRoad;
    }
    place.hop = hopIndex;
    return place;
}

// The road's direction across the ground, of unit length (zero when the
// road runs straight up or down).
dvector3 groundDirection(const PositionId& at) {
    // Height is dropped before scaling, so a slope does not shorten the direction: (3, 4, 5)
    // becomes (0.6, 0.8, 0).
    dvector3 t = tangentAt(at);
    t.z = 0.0;
    const double n = std::sqrt(t.x * t.x + t.y * t.y);
    return n > 0.0 ? dvector3(t.x / n, t.y / n, 0.0) : dvector3();
}

bool onMarkedRoad(const PositionId& at) {
    LocalRoadParameters rp;
    getRoadParameters(at, rp);
    return (rp.laneFlags & static_cast<int32_t>(kCurveNoDrivenMark)) != 0;
}

}  // namespace

// Finds the next junction on the route, samples the road shortly before and after it, and reads
// the turn from the angle between the two directions. The result is a message number, not a lane
// index.
int laneChoice(AI_Player& player) {
    const Route& route = player.route;
    const int here = findPosition(route, player.position);
    // A player whose position is not on its route has no known next junction.
    if (here < 0) return kMessageLaneAny;
    // The search starts one hop ahead, so the node of the hop being driven is not looked at.
    size_t j = static_cast<size_t>(here) + 1;
    while (j < route.size() && !isJunction(nodeAt(route[j].node))) ++j;
    // The route ended before a junction, or the junction is its last node and no road leads on
    // from it. The size test must come first, as it guards the access to the hop.
    if (j >= route.size() || route[j].road.isNone()) return kMessageLaneAny;

    const AI_Node& junction = nodeAt(route[j].node);
    const PositionId at = junctionPlace(route[j], static_cast<int>(j));
    if (distance(player.coordinates, positionCoordinates(at)) > kJunctionAheadReach) return kMessageLaneAny;

    double ahead = kLaneSampleOffset;
    double behind = -kLaneSampleOffset;
    const PositionId after = advancePosition(noPlayer(), &player, at, ahead, false);
    const PositionId before = advancePosition(noPlayer(), &player, at, behind, false);
    // All three conditions must hold: with three plain roads, or with one sample on a marked road,
    // the turn is still worked out.
    if (!onMarkedRoad(after) && !onMarkedRoad(before) && plainRoads(junction) == 2) return kMessageLaneAny;

    const dvector3 a = groundDirection(after);
    const dvector3 b = groundDirection(before);
    // Both directions have unit length, so this is the sine of the angle between them. Arriving
    // along (0, 1) and leaving along (1, 0), a right turn, gives 1 x 1 - 0 x 0 = 1. A full turn
    // back gives about 0 and so counts as straight on, as does a sample without a ground
    // direction.
    const double z = a.x * b.y - a.y * b.x;
    if (z > kTurnThreshold) return kMessageLaneOutermost;
    if (z < -kTurnThreshold) return kMessageLaneInnermost;
    return kMessageLaneKept;
}

void changeLanes() {
    TraceScope trace("changeLanes()");
    // Without a driver there is no position to measure the reach from.
    if (getLivePlayer() == noPlayer()) return;
    const dvector3 driver = cycleTimes().livePlayer;
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        AI_Player& p = playerRecord(id);
        if (p.kind == kKindLive || !anmObjectLoaded(p.qvId) || routeEndsAtTarget(p)) continue;
        // Vehicles out of reach are skipped before the route is examined and keep the lane they
        // were last told.
        if (!(distance(p.coordinates, driver) < kLaneReach)) continue;
        const int lane = laneChoice(p);
        // Compares message numbers, since the field stores the last message sent. Without this
        // test the same message would go out on each run of the task.
        if (lane == p.lane) continue;
        sendPlayerMessage(p, lane);
        p.lane = lane;
    }
}
