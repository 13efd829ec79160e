// Looking into a player's loads: the load a new one merges with, and
// whether a town takes any of them.
#pragma once

#include <vector>

#include "ai/world/ai_ids.h"
#include "ai/world/town_records.h"

// The first load with the same merchandise and destination town as the
// order, or the end.
std::vector<AI_Order>::iterator findSameCargo(std::vector<AI_Order>& cargo, const AI_Order& order);
// Whether a load of the player's loaded vehicle goes to that town.
bool playerCanUnload(PlayerId player, QvIndex townQvIndex);
