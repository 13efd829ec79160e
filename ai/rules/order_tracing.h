// Sending players to work: a computer trucker without cargo to an offer of
// the nearest town, with cargo to the town it is for; everybody else to
// random nodes of the kind that suits them. The route code traces the
// route to the destination given.
#pragma once

#include <vector>

#include "ai/world/ai_ids.h"
#include "ai/world/position_id.h"

struct AI_Player;
struct ParkingSlot;

// Empties the player's route for a new one to be traced, and marks the
// player's next network update as the full form.
void startNewRoute(AI_Player& player);
// A random node to drive to from a node with the flags: a computer trucker
// at a town node that offers loads is sent to an unloading node, from
// anywhere else to a node that offers loads; others to destination nodes.
// Isolated nodes never. None when there is no candidate.
NodeId pickDestinationNode(uint32_t sourceNodeFlags, const AI_Player& player);
void traceToArbitraryDestination(PlayerId player, const PositionId& src);
// The same, avoiding routes that turn back on themselves: up to three
// routes are traced, the third kept whatever its turns.
void traceToArbitraryDestinationNoTurns(PlayerId player, const PositionId& src);
// To the name node of the town of the player's first load.
void traceToOrderTown(PlayerId player);
// To the town node `orderId` of the town; no destination when the town has
// no such node.
void traceToOrderNumber(PlayerId player, QvIndex townQvIndex, int orderId);
// A node (0 to 8) of the town whose offer the player can see; -1 after 100
// draws without one.
int pickRandomTownOrder(PlayerId player, QvIndex townQvIndex);
void sendForClosestOrder(PlayerId player);
// The straight distance from the slot's node to the nearest slot of the
// list that holds a vehicle; 1,000,000 when none does.
double nearestOccupiedSlotDistance(const ParkingSlot& slot, const std::vector<ParkingSlot>& slots);
