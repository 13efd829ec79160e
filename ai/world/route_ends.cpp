// Route ends, tracing to a drawn node and the competitors' retrace.
#include "ai/world/route_ends.h"

#include <vector>

#include "ai/world/ai_cycle.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/ai_report.h"
#include "ai/world/player_list.h"
#include "ai/world/road_network.h"
#include "ai/world/route_checks.h"
#include "ai/world/route_requests.h"
#include "ai/world/trace_buffer.h"

namespace {

// Where the nearest-node search starts: farther than any world.
constexpr double kFarthestNode = 1e36;
constexpr int kTrialMode = 2;

}  // namespace

// The cheap sources are tried first. The search at the end visits every node and is reached only
// by a player with neither a route nor a node, such as one standing partway along a road.
NodeId routeEndNode(const AI_Player& player) {
    if (!player.route.empty()) return player.route.back().node;
    if (!player.position.node.isNone()) return player.position.node;
    return findNearestNodeToPoint(player.coordinates);
}

NodeId routeEndNode(PlayerId player) {
    return routeEndNode(playerRecord(player));
}

NodeId findNearestNodeToPoint(const dvector3& point) {
    NodeId nearest(0);
    double best = kFarthestNode;
    for (const auto& node : roadNetwork().nodes) {
        const double d = distance(point, node->position);
        // The strict comparison keeps the earlier of two equally near nodes: distances 5, 3, 3
        // give the second node.
        if (d < best) {
            best = d;
            nearest = node->index;
        }
    }
    return nearest;
}

bool isWaitingWithoutRoute(const AI_Player& player) {
    return (player.flags & kPlayerWaiting) && player.route.empty();
}

bool routeEndsAtTarget(const AI_Player& player) {
    // The order matters: the empty test guards the call to back(), which is undefined on an empty
    // route.
    return (player.flags & kPlayerWaiting) || player.route.empty() ||
           player.route.back().node == player.position.node;
}

void checkRouteEndNode(PlayerId player) {
    AI_Player& record = playerRecord(player);
    if (record.route.empty() || record.trajectory.empty()) return;
    // Copied out before the retrace below, which replaces the route it is read from.
    const NodeId end = record.route.back().node;
    const NodeId wanted = record.trajectory.back().position.node;
    // A last way point without a node has nothing to compare with the route's end and passes this
    // test.
    if (!wanted.isNone() && wanted != end) reportInternalError("0753", kAiSeverityFatal);
    if (record.position.node != end) retracePlayerToNode(player, end);
    if (record.route.empty()) reportInternalError("45712", kAiSeverityFatal);
}

void traceToMatchingNode(PlayerId player, NodeId from) {
    AI_Player& record = playerRecord(player);
    // The old route must go first. The loop runs only while the route is empty, and
    // resumeFromTrajectoryEnd would return without tracing if the old route already ended at the
    // drawn node.
    record.route.clear();
    record.syncPending = 1;
    if (!requireValidId(from)) return;
    // The first draw is the one `findNodeIndex` makes; a node without a
    // route leaves the candidates, so the draws end.
    std::vector<NodeId> candidates = destinationCandidates(nodeAt(from).flags, record, from);
    while (record.route.empty()) {
        if (candidates.empty()) {
            AI_REPORT(0, kAiSeverityFatal, "Can not find node to trace to", record.nameOrNull(), "");
            return;
        }
        // Each pass either yields a route or removes one candidate, so five candidates take at
        // most five draws.
        const size_t k = worldRandom()(static_cast<uint32_t>(candidates.size()));
        // A failed attempt leaves its way point in the trajectory, but the next attempt uses the
        // same key and replaces it.
        if (!tryRouteRequest(player, PositionId(candidates[k]), kWayPointDestination))
            candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(k));
    }
    checkPosition(record.position);
}

bool compareAdvanceWithLivePlayer(const AI_Player& player, double& difference) {
    difference = 0.0;
    const AI_Player* live = findPlayerRecord(getLivePlayer());
    if (!live) return false;
    // With the driver at 1200 and the player at 900 the difference is 300 and the result true.
    // Equal advancement gives false.
    difference = live->advancement - player.advancement;
    return difference > 0.0;
}

void retraceCompetitorRegular(PlayerId player) {
    TraceScope trace("retraceCompetitorRegular(PlayerId player)");
    AI_Player& record = playerRecord(player);
    if (!record.isCompeting() || record.state == kStateRacing) return;
    double difference = 0.0;
    const AI_Player* live = findPlayerRecord(getLivePlayer());
    // Without a live player the comparison is already false; the last test guards the dereference
    // below. A competitor that has drawn level, or has no mark, loses the target way point, and
    // cancelRouteRequest then routes it to its last remaining way point, if there is one.
    if (compareAdvanceWithLivePlayer(record, difference) && record.retraceMark && live)
        addRouteRequest(player, live->position, kWayPointTarget);
    else
        cancelRouteRequest(player, kWayPointTarget);
}

void retraceAllCompetitors() {
    for (PlayerId p = firstPlayer(); !(p == noPlayer()); p = nextPlayer(p)) retraceCompetitorRegular(p);
}

void markFirstTrialPassing(int count) {
    // Passings with a count other than 1 change nothing, so the check point count is not set back
    // to 1 by later ones.
    if (aiStartState().gameMode != kTrialMode || count != 1) return;
    AI_Player* live = findPlayerRecord(getLivePlayer());
    if (live && live->state == kStateRacing) live->checkPointsPassed = 1;
}
