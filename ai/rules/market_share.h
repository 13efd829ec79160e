// Rules that depend on the live player's share of the market: the more of
// the trade the human driver holds, the more the world pushes back.
#pragma once

#include "ai/world/ai_ids.h"

// Whether the live player's market share is above 0.15, 0.2 or 0.25; false
// without a live player.
bool liveShareAbove15();
bool liveShareAbove20();
bool liveShareAbove25();

// After a load: one licence valid for 300 s, with a chance of 1 in 24 (1 in
// 12 while the live player's share is above 0.1, 1 in 6 above 0.2), one
// draw of the world generator.
void licenceBonusAfterLoad(PlayerId player);
