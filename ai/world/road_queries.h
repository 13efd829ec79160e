// The small queries that live with the road network: the places at a road's
// two ends, the road joining two nodes, the node two roads share, and a
// random place on the network chosen uniformly by length.
#pragma once

#include "ai/world/position_id.h"
#include "ai/world/road_records.h"

// The place at the road's start node: offset 0 on segment 0 of curve 0.
PositionId roadStartPosition(const AI_Road& road);
// The place at the road's end node: offset 1 on the last segment of the
// last curve.
PositionId roadEndPosition(const AI_Road& road);
// The same from an id; an invalid id is reported "Invalid id" "RoadId"
// (the program ends).
PositionId roadStartPositionById(RoadId road);
PositionId roadEndPositionById(RoadId road);

// The first road in table order that joins the two nodes, in either
// direction; a loop road joins a node with itself. Invalid ids are reported
// "Invalid id" "NodeId"; two nodes without a road between them "Can node
// find road connecting" (fatal).
RoadId findRoadConnecting(NodeId a, NodeId b);
// The same road of two valid nodes, or none, without a report.
RoadId roadConnecting(NodeId a, NodeId b);
// A node at which both roads end (a's start node against b's start and end
// nodes, then a's end node), -1 when there is none or either id is -1.
NodeId commonNodeOfRoads(RoadId a, RoadId b);

// A place drawn from the world generator, uniform over the network's length
// in centimetres; the empty place when the network is shorter than one
// centimetre. A place on a curve closed along the road gets bit 0 (it is
// travelled against the road).
PositionId pickRandomRoadPosition();
