// Filling the world with players at the start of a game and refilling it
// as players are removed: how many of each kind the regular game wants,
// where they start and where they are sent first.
#pragma once

#include "ai/world/ai_ids.h"
#include "ai/world/position_id.h"
#include "scheme/subtractive_random.h"

// The node every computer player must be able to reach from its start.
constexpr const char* kStoreNodeName = "node_store_0000";
// Draws of a free start place (and of a free road under it) before giving
// up.
constexpr int kStartPlaceDraws = 1000;

// A place drawn uniformly over the road network on a road that is neither
// skipped by the vehicles' search nor closed both ways; after 1,000 draws
// the last one.
PositionId pickFreeRoadPosition();
// The regular game: the live player at the start position, then every
// kind (except ghosts and dealers) up to its wanted number, from the
// described players first, each sent on its way and announced.
void createPlayersRegular();
// The players the game mode still lacks.
void createInitialPlayers();
// A new game's population: the players, the dealers and the truckers
// waiting for hire (regular game), then the world marked populated and every
// place checked.
void populateWorld();

// A trucker for hire drawn among the players [first, last) that have no
// loaded vehicle object, are moved by the simulation, neither sell nor wait
// for hire, do not compete and could be hired; `last` when none.
PlayerId pickIdleTrucker(PlayerId first, PlayerId last, SubtractiveRandom& random);
// An AI trucker with a truck, no employer and no staff that does not wait
// for hire.
bool isHireableTrucker(PlayerId player);
