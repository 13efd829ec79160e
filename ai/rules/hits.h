// What a hit on a player's vehicle does to its cargo: each load loses a
// share of its integrity by the impact and the goods' robustness, and a
// load below 0.01 of itself is lost with its value.
#pragma once

#include "ai/world/ai_ids.h"

// The share a load loses: (1 - robustness) x impact x 0.02, at most 1,
// and nothing below 0.01.
double hitShare(double robustness, double impact);
// The player's vehicle was hit; an impact of 2.0 or less does nothing.
// `index` is not used.
void hitPlayer(PlayerId player, double impact, int index);

// Banner of the penalty shown when a hit destroys a load.
constexpr int kBannerCargoLost = 7;
// Impacts up to this do nothing.
constexpr double kLeastHarmfulImpact = 2.0;
