// The operations of the order rules (sending truckers to orders and towns,
// loading and unloading) that the driving decisions and the population
// call. They live with the order rules, which install them; until then
// every player is sent to a destination drawn among the nodes that suit
// it, picks no offers and loads nothing, so the world still moves; a
// destroyed present is only told to the game and removed.
#pragma once

#include "ai/world/ai_ids.h"
#include "ai/world/position_id.h"

struct OrderRuleSeam {
    void (*sendForClosestOrder)(PlayerId player) = nullptr;
    void (*traceToArbitraryDestination)(PlayerId player, PositionId src) = nullptr;
    void (*traceToOrderTown)(PlayerId player) = nullptr;
    void (*traceToOrderNumber)(PlayerId player, QvIndex town, int order) = nullptr;
    // The offer slot drawn in the town, -1 for none.
    int (*pickRandomTownOrder)(PlayerId player, QvIndex town) = nullptr;
    // Loads (quantity above 0) or unloads (below 0) at the town's node.
    void (*loadOrder)(PlayerId player, QvIndex town, int order, double quantity, int playerOrder) = nullptr;
    // The next task of a free trucker.
    void (*sendForSomething)(PlayerId player) = nullptr;
    // The town flags that follow a change of the player's loads.
    void (*updateTownAAFlag)(PlayerId player) = nullptr;
    // Removes a present and its world object (present event 4).
    void (*destroyPresent)(PresentId present) = nullptr;
};
// Null members take the defaults above.
void installOrderRuleSeam(const OrderRuleSeam& seam);

void sendForClosestOrder(PlayerId player);
void traceToArbitraryDestination(PlayerId player, PositionId src);
void traceToOrderTown(PlayerId player);
void traceToOrderNumber(PlayerId player, QvIndex town, int order);
int pickRandomTownOrder(PlayerId player, QvIndex town);
void loadOrder(PlayerId player, QvIndex town, int order, double quantity, int playerOrder);
void sendForSomething(PlayerId player);
void updateTownAAFlag(PlayerId player);
void destroyPresent(PresentId present);
