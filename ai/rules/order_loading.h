// Taking loads and delivering them: a town offer or a container taken into
// the player's loaded vehicle, the loads for a town paid at its unload node,
// and everything that follows from the cargo recomputed after each change.
#pragma once

#include <cstdint>

#include "ai/world/ai_ids.h"

// A quantity asking `loadOrder` for all a town node offers (or, negated,
// to unload everything for the town).
constexpr double kLoadAll = 1000000.0;

// Results of `loadOrder` besides 0.
constexpr int kLoadRefused = -1;     // no such node, no offer, or a quantity of the wrong sign
constexpr int kLoadMassFull = -3;    // the cargo already fills the mass
constexpr int kLoadVolumeFull = -4;  // ... or the volume
constexpr int kLoadNoRoom = -8;      // the lot does not fit beside the cargo
constexpr int kLoadNeedsTanker = -10;
constexpr int kLoadNeedsDryVehicle = -11;  // a tanker takes only fuel

// The data of the player message that a delivery sends (kind 11).
struct DeliveryReport {
    int32_t licenceFlags = 0;  // bit 0, or bits 0 and 1 after a run of wins
    int32_t bonusCount = 0;    // deliveries won in a row
    int32_t licences = 0;
    int32_t spare = 0;
    double licenceTime = 0.0;  // how long the licences last, seconds
    double spareTime = 0.0;
    double total = 0.0;  // the sum paid
    // Of the last load delivered:
    double integrity = 1.0;
    double price = 0.0;
    double loss = 0.0;
};

// At a town node: a positive `quantity` takes the node's offer (the lot
// that fits; `quantity` becomes it and `playerOrderId` the load's number);
// a negative one at the unload node delivers every load for the town.
int loadOrder(PlayerId player, QvIndex townQvIndex, int orderId, double& quantity, int& playerOrderId);
// Takes what fits of a container's offer. The present stays.
int loadOrder(PlayerId player, PresentId present, int& playerOrderId);

// Recomputes what depends on the cargo: suspicion, competition, the
// player's flags, the game's cargo mass and the smoothed cargo value.
void accountForChangeInLoadState(PlayerId player);
// Bit 0x8000 of the player's flags: some load goes to the town "TOWN_AA".
void updateTownAAFlag(AI_Player& player);
