// Finding the place on the road network nearest to a point in the world:
// over the whole network, over the roads near a room, over the curves of a
// room, along a player's route and along a stretch of a route; and finding
// nodes, rooms and modules by name.
//
// Every search lowers one running best squared distance over the curves it
// visits, and a curve answers only when it finds a point strictly nearer,
// so of equally near places the first visited wins (roads in table order,
// curves in road order). A found place is a road place (`node` -1) with
// `flags` 0 unless a route search sets bit 0 and `hop` -1 unless a route
// search sets it; every returned place is validated. No search allocates.
#pragma once

#include "ai/world/ai_ids.h"
#include "ai/world/dvector3.h"
#include "ai/world/hop.h"
#include "ai/world/position_id.h"
#include "engine/vector.h"

// Over every curve of every road. An empty road table is "No roads
// defined", a network whose curves answer nothing "Internal error 59812"
// (both end the program).
PositionId getPositionId(dvector3 const& v);
// Room -1: the network search. Otherwise over the curves of the roads near
// the room (an empty road list is "Internal error 59812").
PositionId getPositionIdEx(RoomId room, dvector3 const& v);
// Over the curves that lie in the room; the default place (road and node
// -1) when it has none, without a report.
PositionId getPositionId(RoomId room, dvector3 const& v);
// The same, skipping the curves that the vehicles' search skips (0x20);
// when every curve is skipped, the first of the room at its start.
PositionId getPositionIdV(RoomId room, dvector3 const& v);
PositionId getPositionId(qvVector _v);
PositionId getPositionId(RoomId room, qvVector _v);
// The player's place.
PositionId getPositionId(PlayerId player);

// Exact-name lookups; a null name gives -1 without a report. A node or
// module that is not there is reported (a warning) with its name.
RoomId findRoomId(const char* name);
NodeId findNodeId(const char* name);
ModuleId findModuleId(const char* name);

// The nearest place to v on the stretch of the route between a and b (each
// carrying its hop index, in either order); `md` is the running best (in
// and out), `p` receives a place found, with its hop and the hop's
// direction bit. Always 0.
int findClosest(dvector3 const& v, double& md, Route& hops, PositionId& p, PositionId a, PositionId b);
// The nearest place to v on the roads of a route: the node of a one-hop
// route; else primed by the approximate place's road, so that the search of
// the whole route skips what lies far beyond it; the network when the route
// yields nothing; snapped to the route's last node within 0.1.
PositionId findPlayerPosition(Route& hops, PositionId approxPosition, dvector3 const& v);
PositionId findPositionOnATrajectory(PlayerId player, qvVector const& v);
