// The route search over the road network: the node-to-node search with
// its per-node route tables, and the tracing and distances between any two
// places.
//
// Every node that is not isolated owns one byte table per route metric with
// an entry per node of the node table: the first road of the best route
// from the node to that destination, as a code of the node's road lists.
// A traced route fills the entries of every pair of its nodes (and of
// every node the search settled on the way), so later requests between any
// of them are answered from the tables, in time proportional to the
// route's length, without a search. A search leaves what it found as its
// tree of routes, and a destination's entries are written into the tables
// when they are next read (route_table_writes.h): every entry reads as if
// the search had written it.
//
// The search is Dijkstra's algorithm; of nodes at equal distance the one of
// lower index is settled first, and a node's route is replaced only by a
// strictly cheaper one. Every route, cost and table byte is the one a
// search over a plain open list in node order would give. The working
// arrays follow the node table's size (no fixed node limit) and are kept
// between searches.
//
// An unreachable destination is no error: the route is empty, the cost the
// largest finite double, and the table remembers it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ai/world/hop.h"
#include "ai/world/position_id.h"
#include "ai/world/road_records.h"

// Route table codes: bit 7 the node's list (0 the roads leaving it,
// travelled forwards; 1 the roads arriving, travelled backwards), bits 0-6
// the index in that list; two values are taken.
constexpr uint8_t kRouteUnknown = 255;
constexpr uint8_t kRouteNone = 127;
constexpr uint8_t kRouteArrivingList = 0x80;
constexpr uint8_t kRouteIndexMask = 0x7F;
// Roads a list may hold so that every index has a code of its own.
constexpr size_t kRouteListCapacity = 127;

// A place this close to a road's end node (by weighted distance) is traced
// from (or to) that node.
constexpr double kRouteNodeSnap = 0.1;

// The code of the road at `index` of list 0 (leaving) or 1 (arriving).
constexpr uint8_t routeCode(int list, size_t index) {
    return static_cast<uint8_t>((list ? kRouteArrivingList : 0) | index);
}

// Empties every table of both metrics (all entries unknown, none for
// isolated nodes) and forgets the roads' weighted lengths where closures
// weigh. Run at every world load and whenever a road's closure (flag 64)
// changes. For a network that stays, it costs what changed: the entries
// written since the last reset are refilled and only the roads whose
// closures changed are weighed again. A node with more roads in one list
// than the codes can name is reported with its name (the program ends).
void initRouteTracers();

// Entry `to` of the route table of `from` for the metric, as the searches
// so far have made it: a code, kRouteNone, or kRouteUnknown (also for a
// node without a table). The tables are read through it.
uint8_t routeTableEntry(NodeId from, int metric, NodeId to);

// The best route from one node to another and its weighted cost: from the
// tables when they know the answer, else by a search that fills them. A
// node to itself is the one hop {node, no road}. An id of -1 is "Internal
// error 435" (from) or "436" (to), fatal.
void traceRoute(Route& route, int metric, NodeId from, NodeId to, double& cost);
// The cost alone: 0 from a node to itself, from the tables without building
// hops when they know it, else through `traceRoute`. -1 ids are "Internal
// error 437" / "438", fatal.
void nodeDistance(int metric, NodeId from, NodeId to, double& distance);
// `nodeDistance`, or the metric 1 distance when ten times that is below it.
void nodeDistanceShortest(int metric, NodeId from, NodeId to, double& distance);

// The best route between two places: from each end of the source's road
// (or its node) to each end of the destination's road (or its node), plus
// the way along the roads, and along the road itself when both lie on one.
// A route from a road place starts with a hop at the road's far end, so the
// road is entered as if from there; a route to a road place ends with the
// destination's road and a hop at its far end. A source with neither road
// nor node is reported (a warning) and gives an empty route of cost 0.
void traceHopsBetween(Route& route, int metric, const PositionId& source, const PositionId& destination,
                      double& cost);
// The same search without building the route, through `nodeDistance`.
void routeDistance(int metric, const PositionId& source, const PositionId& destination, double& distance);
// `routeDistance`, or the metric 1 distance when ten times that is below it.
void routeDistanceShortest(int metric, const PositionId& source, const PositionId& destination,
                           double& distance);
