// The player's truck of a network game in the "MTB" world, which has no
// simulation: each station registers its own player's truck in the module
// "tb", at the place of its player number, from the model chosen on the
// multiplayer page.
#pragma once

#include "game/session/session_tables.h"
#include "vehicles/placement/anm_obj_record.h"

class AnmRegistry;

// The truck's placement record: the model (1000 × colour variant + tech
// index), the place's room, turned about Z and moved to the place, no
// player.
AnmObjRecord mtbTruckRecord(const MtbPlace& place, int model);

// Registers the truck under the place's id in "tb" with its record, sized
// by its model's cluster ("Not found cluster for truck" ends the program
// when the model has none). A model outside the tech table ends it with
// "Incorrect prefix".
void registerMtbTruck(AnmRegistry& registry, const MtbPlace& place, int model);
