// Destinations for players.
#include "ai/rules/order_tracing.h"

#include <algorithm>

#include "ai/rules/order_info.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/ai_report.h"
#include "ai/world/parking_records.h"
#include "ai/world/player_list.h"
#include "ai/world/road_network.h"
#include "ai/world/route_checks.h"
#include "ai/world/route_ends.h"
#include "ai/world/route_requests.h"
#include "ai/world/town_queries.h"
#include "ai/world/trace_buffer.h"
#include "ai/world/world_registries.h"

namespace {


// Destinations drawn before giving up: a world whose candidates no route
// reaches must not hold the cycle for ever.
constexpr int kMostDestinationDraws = 100;
// Lowest accepted value of routeTurnFactor. A route at exactly -0.8 is kept, one at -0.81 is
// traced again while attempts remain.
constexpr double kTurningBack = -0.8;
constexpr int kTurnAttempts = 3;
constexpr int kOrderDraws = 100;
constexpr uint32_t kOrderSlots = 9;
constexpr double kNoOccupiedSlot = 1000000.0;

// A position without a valid node gives 0, which pickDestinationNode reads as not standing at a
// town entry, so a computer trucker is then sent to one.
uint32_t nodeFlagsAt(const PositionId& src) {
    return src.node.isValid() ? nodeAt(src.node).flags : 0;
}

// Draws destinations until one is reached; false (after the report) when
// none is.
bool traceToSomeNode(PlayerId player, AI_Player& p, uint32_t sourceFlags) {
    // The route itself is the success signal, so callers must empty it first: a route left over
    // would skip the loop and count as reached.
    for (int draw = 0; draw < kMostDestinationDraws && p.route.empty(); ++draw) {
        const NodeId destination = pickDestinationNode(sourceFlags, p);
        // No candidate now means none on a later draw either, because the flags and the player's
        // kind stay the same throughout the loop.
        if (destination.isNone()) break;
        tryRouteRequest(player, PositionId(destination), kWayPointDestination);
    }
    if (!p.route.empty()) return true;
    AI_REPORT(0, kAiSeverityFatal, "Can not find node to trace to", "", "");
    return false;
}

}  // namespace

// Runs before a trace is asked for. When the trace then fails, the player is left with an empty
// route, not with the old one.
void startNewRoute(AI_Player& p) {
    p.route.clear();
    p.syncPending = 1;
}

NodeId pickDestinationNode(uint32_t sourceNodeFlags, const AI_Player& player) {
    // For a computer trucker the wanted flag is replaced below. From a town entry it looks for an
    // unload entry, and from anywhere else, an unload entry included, for a town entry.
    uint32_t wanted = kNodeDestination;
    if (player.kind == kKindAI)
        wanted = (sourceNodeFlags & kNodeTownEntry) ? kNodeUnloadEntry : kNodeTownEntry;
    std::vector<NodeId> candidates;
    for (const auto& node : roadNetwork().nodes)
        if (!(node->flags & kNodeIsolated) && (node->flags & wanted)) candidates.push_back(node->index);
    if (candidates.empty()) return NodeId();
    // The candidates have equal chances, and the draw advances the world generator by one call.
    // With no candidate the generator is left alone.
    return candidates[worldRandom()(static_cast<uint32_t>(candidates.size()))];
}

// The position is checked only after a route was found; when every draw failed the function leaves
// with the route empty.
void traceToArbitraryDestination(PlayerId player, const PositionId& src) {
    TraceScope trace("traceToArbitraryDestination(PlayerId player, PositionId src)");
    AI_Player& p = playerRecord(player);
    startNewRoute(p);
    if (!traceToSomeNode(player, p, nodeFlagsAt(src))) return;
    checkPosition(p.position);
}

void traceToArbitraryDestinationNoTurns(PlayerId player, const PositionId& src) {
    TraceScope trace("traceToArbitraryDestinationNoTurns(PlayerId player, PositionId src)");
    AI_Player& p = playerRecord(player);
    startNewRoute(p);
    // Taken once, so that the repeated attempts draw from the same kind of destination.
    const uint32_t flags = nodeFlagsAt(src);
    for (int attempts = 1;; ++attempts) {
        if (!traceToSomeNode(player, p, flags)) return;
        // With factors -0.9, -0.85 and -0.95 the first two routes are dropped and the third is
        // kept. The count is tested first, so the last route's factor is not even computed.
        if (attempts >= kTurnAttempts || routeTurnFactor(p.route) >= kTurningBack) break;
        // Without this the next traceToSomeNode would find a route already present and return at
        // once with the rejected one.
        startNewRoute(p);
    }
    checkPosition(p.position);
}

void traceToOrderTown(PlayerId player) {
    AI_Player& p = playerRecord(player);
    startNewRoute(p);
    const AI_Order* load = p.getCargo();
    if (!load) {
        AI_REPORT(356, kAiSeverityFatalError, "Internal error 356", "", "");
        return;
    }
    const NodeId nameNode =
        load->destinationTown.isValid() ? townAt(load->destinationTown).nameNode() : NodeId();
    if (nameNode.isNone()) {
        // The validity test is repeated because the name node is also none when the load has no
        // valid town, and then there is no town to name.
        const std::string town = load->destinationTown.isValid() ? townAt(load->destinationTown).name() : "";
        AI_REPORT(45, kAiSeverityFatal, "Unload node not present for town", town.c_str(), "");
        return;
    }
    addRouteRequest(player, PositionId(nameNode), kWayPointDestination);
    checkPosition(p.position);
}

void traceToOrderNumber(PlayerId player, QvIndex townQvIndex, int orderId) {
    TraceScope trace("traceToOrderNumber(PlayerId player, QvIndex _townQvIndex, int _orderid)");
    AI_Player& p = playerRecord(player);
    startNewRoute(p);
    const AI_Town& town = townAt(findTown(townQvIndex));
    // The cast to unsigned turns a negative number into a huge one (-1 becomes 4294967295), so
    // this single comparison rejects both ends. The player is left with an empty route and no
    // report.
    if (static_cast<size_t>(static_cast<unsigned>(orderId)) >= town.nodes.size()) return;
    const NodeId node = town.nodes[static_cast<size_t>(orderId)].node;
    if (node.isNone()) return;
    addRouteRequest(player, PositionId(node), kWayPointDestination);
    checkPosition(p.position);
}

// Slots are drawn with repetition, so a town with an offer can still give -1. With one valid offer
// among the nine slots, 100 misses in a row happen about once in 130,000 calls.
int pickRandomTownOrder(PlayerId player, QvIndex townQvIndex) {
    for (int i = 0; i < kOrderDraws; ++i) {
        const int slot = static_cast<int>(clockRandom()(kOrderSlots));
        // A fresh record for each draw, so that nothing from a rejected slot carries over into the
        // next answer.
        OrderInfo info;
        getOrderInfo(player, townQvIndex, slot, info);
        if (info.valid) return slot;
    }
    return -1;
}

void sendForClosestOrder(PlayerId player) {
    TraceScope trace("sendForClosestOrder(PlayerId player)");
    AI_Player& p = playerRecord(player);
    if (p.kind != kKindAI) {
        traceToArbitraryDestination(player, p.position);
        return;
    }
    if (p.getCargo()) {
        traceToOrderTown(player);
        p.state = kStateCarryingOrder;
        return;
    }
    // With every town marked there is no offer to fetch: the trucker wanders.
    const TownId town = findNearestUnmarkedTown(p.coordinates);
    // The wandering exits leave the player's state as it was; only a trip with an order changes
    // it.
    if (town.isNone()) {
        traceToArbitraryDestination(player, p.position);
        return;
    }
    const QvIndex engineIndex = townAt(town).engineIndex;
    // The target is stored before the trace. If no order is found, targetOrder stays -1 while
    // targetTown still names the town that was tried.
    p.targetTown = engineIndex.value;
    p.targetOrder = pickRandomTownOrder(player, engineIndex);
    if (p.targetOrder == -1) {
        traceToArbitraryDestination(player, p.position);
        return;
    }
    traceToOrderNumber(player, engineIndex, p.targetOrder);
    p.state = kStateFetchingOrder;
}

// An occupied slot that is itself in the list would measure 0 to itself, so the result is
// meaningful for free slots. The start value doubles as the answer for a list without occupants
// and ranks such slots as the most distant.
double nearestOccupiedSlotDistance(const ParkingSlot& slot, const std::vector<ParkingSlot>& slots) {
    double nearest = kNoOccupiedSlot;
    const dvector3& from = nodeAt(slot.node).position;
    for (const ParkingSlot& other : slots)
        if (!(other.occupant == noPlayer()))
            nearest = std::min(nearest, distance(from, nodeAt(other.node).position));
    return nearest;
}
