// Taking and leaving presents: a player picks a present up (the taking
// waits for the next cycle), leaves its semitrailer on the road, and
// presents are removed from the world.
#pragma once

#include "ai/world/ai_ids.h"

// Removes the present without telling the game; its node is free again.
void destroyPresentSilently(PresentId present);
// Tells the game (event 4), then removes it.
void destroyPresent(PresentId present);
// The first present at the node ("Internal error 07391" when none).
void destroyPresentAtNode(NodeId node);

// The game's request to take a present: queued as "PresentPick" at the
// front of the task list. Any present but fuel ends the live player's race.
void pickPresent(PlayerId player, PresentId present);
// The taking itself: a semitrailer becomes the player's (a mission's clock
// starts), the present goes.
void takePresent(PlayerId player, PresentId present);
// The player's semitrailer stays on the road as a present.
void looseSemitrailer(PlayerId player);
