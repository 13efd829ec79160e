// Staging a delivery competition: computer truckers already carrying the
// driver's order near him join it, and idle truckers nobody sees get a
// copy of his cargo and are put on the road from his loading point, spread
// ahead of him; a driver already far from the loading point gets rivals
// placed around him, some ahead and some behind.
#pragma once

#include "ai/world/ai_ids.h"

struct AI_Order;

// The periodic task (and the driver's loading): rivals joined while the
// competition has room; none for a cargo that is not an order's or whose
// goods are fuel.
void provideCompetitionRegular();
// Rivals placed about 150 m apart ahead of and behind the driver.
void provideCompetitionSpecial();
// A copy of the cargo that fits the player's vehicle, priced for what it
// holds, goes into its semitrailer (else its truck). The local live player
// or a player without vehicles is "Internal error 9012" (fatal).
void giveCopyOfCargo(PlayerId player, const AI_Order& cargo);

// Beyond this road distance (m) from the loading point the driver gets
// rivals around him instead.
constexpr double kSpecialStagingDistance = 1000.0;
// How a placed rival is spread ahead of the driver (m).
constexpr double kLeastSpread = 400.0;
constexpr double kMostSpread = 3000.0;
constexpr double kSpreadStep = 4.0;
constexpr int kMostSpreadSteps = 400;
// The bands of rivals around the driver (m).
constexpr double kRivalBand = 150.0;
