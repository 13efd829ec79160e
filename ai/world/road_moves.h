// Moves by distance along the road network: along one road (stopping at its
// ends), along a route of hops (crossing nodes in the route's order, in
// either direction), and for a player (which also updates the player's place
// at every node crossed and tells the race rules of it). Beside them, the
// hop search behind a place's `hop` hint, and the distances along one road,
// plain and weighted by the route-cost rules.
//
// Every move takes its distance by reference, positive forwards and
// negative backwards in the direction of travel (a place travelled against
// its road moves towards the road's start node), and leaves in it what was
// not travelled: 0.0 when the whole move was made. Moves allocate nothing;
// the hop searches are linear scans from the hint.
#pragma once

#include "ai/world/hop.h"
#include "ai/world/position_id.h"
#include "ai/world/road_records.h"

struct AI_Player;

// Along the place's own road. `unused` is not read.
PositionId advancePosition(PositionId pos, double& offset, int unused);
// Along the route.
PositionId advancePosition(Route& hops, PositionId pos, double& offset);
// Along the player record's route; with `sendmessage` every node crossed is
// reported to the race rules and becomes the player's place as it is
// crossed. `playerid` may be the list end when the caller only computes;
// without a record the route is empty.
PositionId advancePosition(PlayerId playerid, AI_Player* player, PositionId pos, double& offset,
                           bool sendmessage);
// The same after validating the player id and the place; validates the
// result too.
PositionId advancePosition(PlayerId player, PositionId pos, double& offset, bool sendmessage);
// Moves the player's place by d along its route, reporting the nodes
// crossed, and makes the result the player's place.
void advancePlayer(PlayerId player, double& d);

// The index of the hop that holds the place (by its road, else by its
// node, starting at its `hop` hint), -1 when none does.
int findPosition(const Route& hops, const PositionId& pos);
// The first hop leaving by the road / standing at the node, searched from
// the hint to the end and then from the start; the hop count when none.
int findHopByRoad(const Route& hops, RoadId road, int hint);
int findHopByNode(const Route& hops, NodeId node, int hint);

// The length along the road between two places on it (in either order); a
// node place stands for the road end it is. A place that is on neither the
// road nor one of its end nodes is "Internal error 7644" (the first) or
// "7645" (the second).
double roadDistance(const AI_Road& road, PositionId a, PositionId b);
// The same with each curve's part weighted by `curveCostWeight` for the
// direction from a to b.
double weightedRoadDistance(int metric, const AI_Road& road, PositionId a, PositionId b);
// The weighted length of the whole road in one direction (0 along the road,
// 1 against it), cached in the road.
double weightedRoadLength(int metric, AI_Road& road, int direction);
// Class 2 weighs 1.5, class 3 2.0, others 1.0; under metric 0 (any metric
// but 1) a curve closed for the direction of travel weighs 10000 times that.
double curveCostWeight(int metric, int direction, const RoadCurve& curve);
// Forgets every road's cached weighted lengths of one metric.
void forgetWeightedLengths(int metric);
// Forgets one road's cached weighted lengths of one metric.
void forgetWeightedLengths(int metric, AI_Road& road);
