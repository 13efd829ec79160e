// Where a player's route ends, and the small operations that send a player
// to a fresh destination or bring its route back in line with its way
// points: the check that the route ends at the last way point, the trace to
// a node drawn among suitable destinations, and the catch-up retrace of
// delivery competitors towards the human driver.
#pragma once

#include "ai/world/ai_ids.h"
#include "ai/world/dvector3.h"

struct AI_Player;

// Way-point keys: a destination node drawn by `traceToMatchingNode` (and
// the hiring place's node), and a competitor's or chaser's target.
constexpr int kWayPointDestination = 1;
constexpr int kWayPointTarget = 2;

// The node of the route's last hop; without a route the node the player
// stands at, else the node nearest to its coordinates.
NodeId routeEndNode(const AI_Player& player);
NodeId routeEndNode(PlayerId player);
// The node at the smallest straight distance (the first of equally near
// ones); 0 when the node table is empty.
NodeId findNearestNodeToPoint(const dvector3& point);

// Waiting (flag 0x4) with an empty route.
bool isWaitingWithoutRoute(const AI_Player& player);
// Waiting, without a route, or with a route whose last hop is the node
// the player stands at.
bool routeEndsAtTarget(const AI_Player& player);

// Keeps the route ending at the last way point's node: retraces the player
// to the route's last node unless it stands there. A way point at another
// node ("Internal error 0753") or a route still empty afterwards ("45712")
// ends the program.
void checkRouteEndNode(PlayerId player);
// Sends the player to a node other than `from`, drawn (world generator)
// among the destinations `findNodeIndex` allows; a drawn node that no route
// reaches is dropped and another drawn. No reachable node: "Can not find
// node to trace to" (the program ends).
void traceToMatchingNode(PlayerId player, NodeId from);

// The human driver's advancement minus the player's; true when the driver
// is ahead. No driver: 0 and false.
bool compareAdvanceWithLivePlayer(const AI_Player& player, double& difference);
// A competitor behind the human driver with its retrace mark is sent to the
// driver's place (way point key 2); any other competitor gives that way
// point up. Racing players and players outside the competition are left.
void retraceCompetitorRegular(PlayerId player);
void retraceAllCompetitors();
// The game's hook when the human driver passes the first line of a trial:
// with count 1 in game mode 2 a racing driver has passed one check point.
void markFirstTrialPassing(int count);
