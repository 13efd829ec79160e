// Way points, route requests and the record's route operations.
#include "ai/world/route_requests.h"

#include <algorithm>
#include <string>

#include "ai/world/ai_player.h"
#include "ai/world/ai_report.h"
#include "ai/world/game_link.h"
#include "ai/world/player_list.h"
#include "ai/world/route_checks.h"
#include "engine/warning_log.h"

namespace {


bool isEmptyPosition(const PositionId& p) {
    return p.road.isNone() && p.node.isNone() && p.offset == 0.0 && p.segment == 0 && p.curve == 0 &&
           p.flags == 0;
}

// Two neighbouring way points that name one place: the same node, or the
// same place on one road.
bool samePoint(const TrajectoryPoint& a, const TrajectoryPoint& b) {
    const PositionId& p = a.position;
    const PositionId& q = b.position;
    // Two places without a node must not match merely because both ids are none, hence the test
    // before the comparison. The road ids below are guarded the same way. Position flags are not
    // compared.
    if (!p.node.isNone() && p.node == q.node) return true;
    return !p.road.isNone() && p.road == q.road && p.offset == q.offset && p.segment == q.segment &&
           p.curve == q.curve;
}

// The request up to its trace; whether a route resulted.
bool request(AI_Player& record, const PositionId& pos, int key) {
    // Both places are checked before the trajectory is touched.
    checkPosition(pos);
    if (isEmptyPosition(record.position)) reportInternalError("92667", kAiSeverityFatal);
    checkPosition(record.position);
    std::vector<TrajectoryPoint>& points = record.trajectory;
    // Keeps at most one way point per key: the old one is removed and the new one takes its place.
    std::erase_if(points, [key](const TrajectoryPoint& p) { return p.key == key; });
    points.push_back(TrajectoryPoint{pos, key});
    // The highest key ends up last, and the last way point is the one the route is traced to. A
    // new point with key 1 therefore does not redirect a player who still has a point with key 2
    // elsewhere.
    std::stable_sort(points.begin(), points.end(),
                     [](const TrajectoryPoint& a, const TrajectoryPoint& b) { return a.key < b.key; });
    for (size_t i = 1; i < points.size();) {
        // The earlier point, with the lower key, survives, and the index stays put so that the
        // next point is compared with it too. If keys 1 and 2 both name node 7, key 2 is dropped,
        // and a later cancelRouteRequest for key 2 finds nothing and returns false.
        if (samePoint(points[i - 1], points[i]))
            points.erase(points.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    record.resumeFromTrajectoryEnd();
    return !record.route.empty();
}

}  // namespace

void AI_Player::setRoute(const Route& hops) {
    route = hops;
    // Orients the record's own copy; the caller's hops keep their flags.
    orientHops(route);
    syncPending = 1;
}

void AI_Player::resumeFromTrajectoryEnd() {
    if (trajectory.empty()) return;
    const PositionId& last = trajectory.back().position;
    // A route that already ends at the last way point's node is kept. A way point without a node
    // cannot be recognised this way and is traced again on each call.
    if (!route.empty() && !last.node.isNone() && route.back().node == last.node) return;
    retracePlayerToPosition(selfId, last);
    if (route.empty()) retracePlayerToPosition(selfId, last);
    if (!route.empty()) return;
    // Failure is only logged here, with the player's name, the target and the present place. The
    // callers decide what it means: addRouteRequest ends the program, while tryRouteRequest
    // returns false.
    warning(name().c_str(), 0);
    warning(positionText(last).c_str(), 0);
    warning(positionText(position).c_str(), 0);
}

bool AI_Player::eraseTrajectoryPointsAtNode(NodeId node) {
    return std::erase_if(trajectory, [node](const TrajectoryPoint& p) { return p.position.node == node; }) >
           0;
}

void AI_Player::clearTrajectory() {
    trajectory.clear();
}

void addRouteRequest(PlayerId player, const PositionId& pos, int key) {
    if (!request(playerRecord(player), pos, key))
        AI_REPORT(0, kAiSeverityFatal, "Internal error 5676", positionText(pos).c_str(), "");
}

bool tryRouteRequest(PlayerId player, const PositionId& pos, int key) {
    return request(playerRecord(player), pos, key);
}

bool cancelRouteRequest(PlayerId player, int key) {
    AI_Player& record = playerRecord(player);
    const bool removed =
        std::erase_if(record.trajectory, [key](const TrajectoryPoint& p) { return p.key == key; }) > 0;
    // When no way point had the key, the route is left untouched.
    if (!removed) return false;
    record.resumeFromTrajectoryEnd();
    // An empty route is an error only while way points remain. Once the last one is removed,
    // resumeFromTrajectoryEnd returns at once and the present route stays as it is.
    if (record.route.empty() && !record.trajectory.empty())
        reportInternalError("325697", kAiSeverityFatalError);
    return true;
}

void resetPlayerAtPosition(PlayerId player, const PositionId& pos) {
    AI_Player& record = playerRecord(player);
    // The new place is checked before anything of the player's state is dropped.
    checkPosition(pos);
    if (anmObjectLoaded(record.qvId)) gameLink()->unloadAnmObj(record.qvId);
    // The route and way points belong to the old place, so both are cleared before the player is
    // moved. The player then stands without a destination until a new request is made.
    record.route.clear();
    record.syncPending = 1;
    record.trajectory.clear();
    record.setPosition(pos);
}
