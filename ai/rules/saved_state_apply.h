// A saved game's simulation state put back into the world: the parsed
// images applied, the records the rules keep (competition, races, presents,
// obstacles, new players' counts) rebuilt and the players announced.
#pragma once

#include "ai/world/saved_state.h"

// Puts a parsed game into an empty world: globals, players, offers,
// presents, road flags, ambushes and obstacles (an obstacle that blocks
// closes its road again, and the routes are traced afresh once), then
// references resolved, counters rebuilt and the players announced.
void applySavedState(SavedGame&& game);
// Reads the stream "XAI" of the storage into the world. A missing stream
// ends the program ("Can not open stream"), as does a damaged one ("Game
// load error" and what was wrong) or one of other road files.
void loadAiState(const platform::Storage& storage);

// The counters the stream does not keep, counted again from the records:
// parkings and their slots, sale categories, hired truckers, companies,
// competitors and racers, presents per class and the nodes holding them.
void fixupAfterLoad();
// t moves by the clock's advance since the save, unless it is never.
void rebaseTime(double& t);
