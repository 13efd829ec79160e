// Operations on finished routes and on the players who follow them: the
// direction of each hop and the check that the hops join, how sharply a
// route turns, a new route for a player from where it stands, and the
// choice of a random destination node.
#pragma once

#include <vector>

#include "ai/world/ai_ids.h"
#include "ai/world/hop.h"
#include "ai/world/position_id.h"
#include "scheme/subtractive_random.h"

struct AI_Player;

// Sets each hop's direction bit from the node order, up to the first hop
// without a road. A hop whose road does not join its node to the next hop's
// node is dumped to "ilhops.txt" and reported "Incorrect hops sequence 10",
// "11" or "12" (the program ends); consecutive hops on one road are dumped
// to "succroads.txt" and accepted.
void orientHops(Route& route);
// The cosine of the sharpest turn between consecutive roads: 1 for a
// straight route (and for a route of fewer than two roads), -1 for a
// U-turn.
double routeTurnFactor(const Route& route);

// Traces the player (metric 0) from its place to the node or place, gives
// it the route and places it on that route again at the coordinates of its
// place. The place is checked first ("Invalid id", "Invalid Position Id").
void retracePlayerToNode(PlayerId player, NodeId node);
void retracePlayerToPosition(PlayerId player, const PositionId& destination);
// The game's entry for the retrace to a node.
void retracePlayerFromGame(PlayerId player, NodeId node);
// Puts the player at one node and traces it to the other.
void placePlayerAtNodeAndRetrace(PlayerId player, NodeId at, NodeId to);

// The nodes a player may be sent to, in node table order: not isolated;
// for a computer trucker an unloading node when `fromFlags` holds the town
// entry bit, else a town entry node; for every other kind a destination
// node. With a `from` node: not that node, and for a trucker of another
// town than it.
std::vector<NodeId> destinationCandidates(uint32_t fromFlags, const AI_Player& player,
                                          NodeId from = NodeId());
// One candidate drawn with one draw of the generator (modulo their number),
// -1 without drawing when there is none.
NodeId findNodeIndexIf(uint32_t fromFlags, const AI_Player& player, SubtractiveRandom& random);
// The same from a node: its flags decide, and it is never chosen.
NodeId findNodeIndex(NodeId from, const AI_Player& player, SubtractiveRandom& random);
