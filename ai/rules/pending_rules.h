// Rules the world model already calls whose own bodies are not written yet.
// Each body here only keeps a record of its calls, so the callers can be
// built and tested now; it moves to the unit of its rule when that rule is
// written, and this file shrinks to nothing.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "ai/world/ai_ids.h"
#include "ai/world/dvector3.h"

// A player passed a road node in a direction (the zero vector when the move
// does not know it). The race rules check their check points, finishes,
// node events and chases here.
void onNodePass(PlayerId player, NodeId node, dvector3 direction);

// Parking and dealers: a player that waits for sale or hire stops waiting;
// a dealer is put back at its parking place.
void cancelSellingOrHiring(PlayerId player);
void restoreDealerPosition(PlayerId player);
// Races: the live player's race ends without it.
void disqualifyCurrentRacer();
// Adds competitors to the delivery competition when it has room.
void provideCompetitionRegular();
// The racketeers' ambushes follow the cargo of the players.
void markAmbushes();
// The next errand of an idle computer trucker. Until hiring exists it
// always looks for the closest order.
void sendForSomething(PlayerId player);
// Parking places at the start of a game: the parking slots' nodes marked,
// the places stocked with vehicles, the towns that deal in fuel marked.
void assignParkingNodes();
void stockParkingPlaces();
void markTownsDealingFlaggedGoods();

// The last calls the placeholder bodies received, oldest first.
struct NodePass {
    PlayerId player;
    NodeId node;
    dvector3 direction;
};
// A call of one of the other rules: its name as written above.
struct RuleCall {
    const char* rule = nullptr;
    PlayerId player;
};
struct PendingRuleCalls {
    static constexpr size_t kKept = 16;
    size_t nodePasses = 0;  // every call, including those no longer kept
    std::array<NodePass, kKept> lastNodePasses{};
    size_t ruleCalls = 0;
    std::array<RuleCall, kKept> lastRuleCalls{};
    // The kept calls, oldest first.
    std::vector<NodePass> keptNodePasses() const;
    std::vector<RuleCall> keptRuleCalls() const;
};
PendingRuleCalls& pendingRuleCalls();
