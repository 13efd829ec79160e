// The installed order operations and their defaults.
#include "ai/rules/order_seam.h"

#include "ai/world/ai_player.h"
#include "ai/world/player_list.h"
#include "ai/world/player_messages.h"
#include "ai/world/route_ends.h"
#include "ai/world/world_registries.h"

namespace {

// Holds null members until something is installed. The functions below each test their own member,
// so a partly filled seam works and the rest keep their defaults.
OrderRuleSeam installed;

void wander(PlayerId player, const PositionId& src) {
    // A source without a node falls back to the end of the player's present route.
    const NodeId from = src.node.isNone() ? routeEndNode(player) : src.node;
    traceToMatchingNode(player, from);
}

}  // namespace

// Replaces the whole set: a member left null here drops an operation installed earlier.
void installOrderRuleSeam(const OrderRuleSeam& seam) {
    installed = seam;
}

void traceToArbitraryDestination(PlayerId player, PositionId src) {
    if (installed.traceToArbitraryDestination)
        installed.traceToArbitraryDestination(player, src);
    else
        wander(player, src);
}

void sendForClosestOrder(PlayerId player) {
    if (installed.sendForClosestOrder)
        installed.sendForClosestOrder(player);
    else
        traceToArbitraryDestination(player, playerRecord(player).position);
}

void traceToOrderTown(PlayerId player) {
    if (installed.traceToOrderTown)
        installed.traceToOrderTown(player);
    else
        traceToArbitraryDestination(player, playerRecord(player).position);
}

void traceToOrderNumber(PlayerId player, QvIndex town, int order) {
    if (installed.traceToOrderNumber)
        installed.traceToOrderNumber(player, town, order);
    else
        traceToArbitraryDestination(player, playerRecord(player).position);
}

int pickRandomTownOrder(PlayerId player, QvIndex town) {
    return installed.pickRandomTownOrder ? installed.pickRandomTownOrder(player, town) : -1;
}

void loadOrder(PlayerId player, QvIndex town, int order, double quantity, int playerOrder) {
    // Quantity and load number go in by value and no result comes back, so the caller cannot tell
    // whether anything was loaded.
    if (installed.loadOrder) installed.loadOrder(player, town, order, quantity, playerOrder);
}

void sendForSomething(PlayerId player) {
    if (installed.sendForSomething)
        installed.sendForSomething(player);
    else
        sendForClosestOrder(player);
}

void updateTownAAFlag(PlayerId player) {
    if (installed.updateTownAAFlag) installed.updateTownAAFlag(player);
}

void destroyPresent(PresentId present) {
    if (installed.destroyPresent) {
        installed.destroyPresent(present);
        return;
    }
    // The event goes out while the present is still in the list; erasing first would leave it
    // naming a record already gone.
    deliverPresentEvent(present, kPresentDestroyed);
    presentList().erase(present);
}
