// The vehicle models from which the computer players of a kind are given
// their vehicles, built at every start (after the race start gate is set)
// with the world generator and kept in the simulation state: truckers (2),
// traffic (7), ghosts (8) and dealers (9).
//
// - Ghosts: four passes over the model table, each adding every ghost
//   model once and every ghost car three times, then shuffled.
// - Truckers: the trucker models (in the race modes only the tractors),
//   those at even table positions first, then those at odd positions.
// - Traffic: the traffic and trucker cars (CARS) and the other traffic and
//   trucker vehicles (OTHERS, odd positions first) interleaved so that cars
//   come about 1.05 / ghost factor times as often as the others: |OTHERS| x
//   |CARS| entries, the first from OTHERS.
// - Dealers: a shuffled copy of the traffic pool.
#pragma once

#include <vector>

#include "ai/world/ai_ids.h"

void buildVehiclePools();
// The pool of a player kind (empty for kinds without one).
const std::vector<VehicleId>& vehiclePool(int playerKind);
