// The data files in the life of a world: the tables read when a world is
// loaded, and the configuration and module descriptions read when a game
// starts, with the steps built on them. Each runs as one load step, so a
// fault in a file ends the program with one report that names the place.
#pragma once

#include "ai/world/ai_life_cycle.h"

// Loading a world: the messages, vehicle texts and names, the
// merchandise, the resources, the vehicle models and roadside entity kinds
// and the models' combinations.
void loadWorldDataTables();
// Starting a game: the game configuration, the module descriptions, the
// towns' unload nodes and the ambushes' links, the sort of the tables, the
// town distances, the parking places, and the check of the vehicles for
// sale against the parking slots; the module tables become the source of
// the module switches.
void readGameSetup();
// Sets the data-file steps of the hooks (with the vehicle pools of a new
// game, vehicle_pools.h), leaving the others as they are.
void addDataFileHooks(LifeCycleHooks& hooks);
