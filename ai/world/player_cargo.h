// A player's cargo and waits: the load of its loaded vehicle, the
// competitors who carry the same goods to the same town, and the waits and
// assignments that hold a player in place. The record's own operations
// (`getCargo`, `setTimeout`, ...) are declared with it.
#pragma once

#include "ai/world/ai_ids.h"

struct AI_Player;
struct AI_Order;
struct VehicleInstance;

// The vehicle that carries the loads: the semitrailer when it holds a
// model, else the truck when it does; null with neither.
VehicleInstance* loadedVehicle(AI_Player& player);
// The same where a vehicle must be there: a player with neither is
// "Internal error 9012" (the program ends).
VehicleInstance* requireLoadedVehicle(AI_Player& player);
// The first load of that vehicle; null when there is none or no vehicle
// (no report).
AI_Order* loadedCargo(AI_Player& player);
AI_Order* getPlayerCargo(PlayerId player);

// The player's load gets the present competitors as its list.
void dropCargoEntries(PlayerId player);
// The list becomes the competitors list (without names) and its count the
// finishers count.
void restartCompetitors(AI_Order& cargo);

void setPlayerTimeout(PlayerId player, double delay);
void setPlayerTimeoutNever(PlayerId player);
void releasePlayerAssignment(PlayerId player);
