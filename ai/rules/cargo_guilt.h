// What a player's cargo makes the police and the racketeers think of it.
#pragma once

#include "ai/world/ai_ids.h"

// Looks at every load in order: a disguised load marks the cargo illegal
// (the police's business), goods for the racketeers make the player wanted
// while the live player holds more than 0.15 of the market; random draws of
// the world generator let some of it pass unnoticed. A stolen truck is
// noticed half of the time.
void accountForGuilt(PlayerId player);
