// Removing players: at once (`killPlayer`) or at the start of the next
// cycle (`killPlayerLater`, `killDelayedPlayers`), with every list, cargo
// record, ambush and chase that refers to them made to forget them.
#pragma once

#include "ai/world/ai_ids.h"

struct VehicleInstance;

// The player's removal: the game is told (message kind 7), it leaves sale
// and hire, the competition and the race, every cargo and ambush forgets
// it, police and racketeers chasing it give up, its company ties are
// undone, and its record is erased. A removal under way is not begun again.
void killPlayer(PlayerId player);
// Marks the player to be removed at the next `killDelayedPlayers`.
void killPlayerLater(PlayerId player);
// Removes the marked players in list order.
void killDelayedPlayers();
// The first reference to the player goes from the list of every load of
// the vehicle; a null vehicle does nothing.
void clearPlayerId(VehicleInstance* vehicle, PlayerId player);
