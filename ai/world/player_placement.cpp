// Placing players at reported points: near their place on the route, anywhere
// on it, or in their room.
#include "ai/world/player_placement.h"

#include <cfloat>
#include <cmath>

#include "ai/world/ai_player.h"
#include "ai/world/ai_report.h"
#include "ai/world/node_pass.h"
#include "ai/world/player_list.h"
#include "ai/world/position_search.h"
#include "ai/world/road_geometry.h"
#include "ai/world/road_moves.h"
#include "ai/world/road_network.h"
#include "ai/world/road_queries.h"
#include "ai/world/route_checks.h"
#include "ai/world/route_ends.h"
#include "ai/world/trace_buffer.h"

namespace {

// Whether a place found for the point v lies too far, or above it by more
// than its horizontal distance (a road on a bridge over the vehicle).
bool rejectedPlace(const dvector3& place, const dvector3& v) {
    const dvector3 d = place - v;
    const double across = std::sqrt(d.x * d.x + d.y * d.y);
    const double gap = length(d);
    // d.z is positive when the place lies above v. A place 4 m across and 6 m up is about 7.2 m
    // away and is rejected, since 6 > 4; the same place 6 m below is accepted.
    return gap > kPlacementWindow || (gap > kPlacementNear && d.z > across);
}

// A probe of the route window lies on the hop it names.
bool onItsHop(const Route& route, const PositionId& probe) {
    // The hop number indexes the route, so it is tested first. A probe that fails here makes the
    // limited placement fall back to the search of the whole route.
    if (probe.hop < 0 || probe.hop >= static_cast<int>(route.size())) return false;
    const Hop& hop = route[static_cast<size_t>(probe.hop)];
    return hop.road == probe.road || hop.node == probe.node;
}

bool roomHasCurves(RoomId room) {
    // Each test guards the next one: roomAt is reached only for an id that is not none and that
    // requireValidId accepts.
    return !room.isNone() && requireValidId(room) && !roomAt(room).curves.empty();
}

// Reports a change of road between the two places to the race rules.
void reportRoadChange(PlayerId player, const PositionId& before, const dvector3& from,
                      const PositionId& after, const dvector3& to) {
    // A move within one road passes no node, so there is nothing to tell the race rules.
    if (after.road == before.road) return;
    reportNodePass(player, commonNodeOfRoads(before.road, after.road), to - from);
}

}  // namespace

void setPlayerPosition(PlayerId player, dvector3 const& v, bool limited) {
    TraceScope trace("setPlayerPosition(PlayerId player, dvector3 const & v, bool limited)");
    AI_Player& record = playerRecord(player);
    // Copies, not references: the placement below overwrites both fields, and the road change is
    // found by comparing old with new.
    const PositionId before = record.position;
    const dvector3 from = record.coordinates;
    if (limited)
        placePlayerLimited(player, v);
    else
        placePlayerOnRoute(player, v);
    reportRoadChange(player, before, from, record.position, record.coordinates);
}

void setPlayerPosition(RoomId room, PlayerId player, dvector3 const& v, bool limited) {
    TraceScope trace("setPlayerPosition(RoomId room, PlayerId player, dvector3 const & v, bool limited)");
    AI_Player& record = playerRecord(player);
    const PositionId before = record.position;
    const dvector3 from = record.coordinates;
    // A limited request without a route goes to the room search, because placePlayerLimited would
    // hand it to placePlayerOnRoute and the named room would be ignored.
    if (limited && !record.route.empty())
        placePlayerLimited(player, v);
    else
        placePlayerInRoom(room, player, v);
    reportRoadChange(player, before, from, record.position, record.coordinates);
}

void placePlayerLimited(PlayerId player, dvector3 const& v) {
    TraceScope trace("_setPlayerPositionLimited(PlayerId player, dvector3 const & v)");
    AI_Player& record = playerRecord(player);
    if (record.route.empty()) return placePlayerOnRoute(player, v);
    double forward = kPlacementWindow, backward = -kPlacementWindow;
    const PositionId ahead = advancePosition(player, record.position, forward, false);
    const PositionId behind = advancePosition(player, record.position, backward, false);
    // Both ends of the window must lie on the route, or the search between them would not be
    // bounded by it.
    if (!onItsHop(record.route, ahead) || !onItsHop(record.route, behind))
        return placePlayerOnRoute(player, v);
    double md = DBL_MAX;
    PositionId p;
    findClosest(v, md, record.route, p, ahead, behind);
    // A window that holds no road to search (both probes at the route's
    // last node) places nothing here.
    if (!p.isValid()) return placePlayerOnRoute(player, v);
    // Only the node of the place is set; the road and hop that the search found stay as they are.
    const NodeId end = routeEndNode(record);
    if (end.isValid() && distance(positionCoordinates(p), nodeAt(end).position) < kPlacementEndSnap)
        p.node = end;
    checkPosition(p);
    // Tested after the snap and before anything is stored, so on a rejection placePlayerOnRoute
    // still starts from the player's old position.
    if (rejectedPlace(positionCoordinates(p), v)) return placePlayerOnRoute(player, v);
    record.setPosition(p);
}

void placePlayerOnRoute(PlayerId player, dvector3 const& v) {
    TraceScope trace("_setPlayerPosition(PlayerId player, dvector3 const & v)");
    AI_Player& record = playerRecord(player);
    // A single hop offers no stretch between two nodes to search, so the player is put at its node
    // without looking at v.
    if (record.route.size() == 1) {
        record.setPosition(PositionId(record.route.front().node));
        return;
    }
    const PositionId p = findPlayerPosition(record.route, record.position, v);
    checkPosition(p);
    record.setPosition(p);
}

void placePlayerInRoom(RoomId room, PlayerId player, dvector3 const& v) {
    TraceScope trace("_setPlayerPosition(RoomId room, PlayerId player, dvector3 const & v)");
    AI_Player& record = playerRecord(player);
    // A player with a route stays with the route search; the nearest curve of the room could
    // belong to a road the route does not use.
    if (!record.route.empty() || !roomHasCurves(room)) return placePlayerOnRoute(player, v);
    const PositionId p = getPositionId(room, v);
    checkPosition(p);
    record.setPosition(p);
}

void setPlayerPositionV(RoomId room, PlayerId player, dvector3 const& v) {
    TraceScope trace("setPlayerPositionV(RoomId room, PlayerId player, dvector3 const & v)");
    AI_Player& record = playerRecord(player);
    // The player's own place is the default and stands when there is a route or the room has no
    // curves. Only navigatorPosition is written, so the player itself does not move and no road
    // change is reported.
    PositionId p = record.position;
    if (record.route.empty() && roomHasCurves(room)) p = getPositionIdV(room, v);
    record.navigatorPosition = p;
}

void seeIfMustBeRetraced(RoomId room, PlayerId player) {
    TraceScope trace("seeIfMustBeRetraced(RoomId room, PlayerId player)");
    AI_Player& record = playerRecord(player);
    // The empty-route test also protects the last line, which takes the destination from the
    // route's last hop.
    if (record.kind == kKindLive || record.route.empty() || !(record.flags & kPlayerDrivenByGame)) return;
    // Elements 9 to 11 are read as the vehicle's reported point, while record.coordinates is the
    // place the player was given on the network. The two drift apart when the vehicle leaves its
    // route.
    const dvector3 reported(record.orientation[9], record.orientation[10], record.orientation[11]);
    if (!rejectedPlace(record.coordinates, reported)) return;
    if (!roomHasCurves(room)) return;
    const PositionId nearest = getPositionId(room, reported);
    if (!nearest.isValid()) return;
    const dvector3 e = positionCoordinates(nearest) - reported;
    const double gap = length(e);
    if (gap < kPlacementNear) return;
    // e.z is positive when the room's nearest road lies above the vehicle. At 10 m away and 1 m up
    // the player is left alone; at 10 m away and 5 m up, or at 60 m away, it is traced anew. Under
    // 3 m the line above has already returned.
    if (gap < kPlacementWindow && e.z < kRetraceHeight) return;
    retracePlayerToNode(player, record.route.back().node);
}
