// The dealers of the world: players standing in parking slots with
// vehicles for sale, kept stocked and put back in their slots while the
// driver is far, and the assortment a dealer can order. Dealers of each
// sale category (new, used, stolen) are made up to the game's wanted
// numbers.
#pragma once

#include <vector>

#include "ai/world/ai_ids.h"
#include "ai/world/position_id.h"

struct ParkingData;

// How far from the driver new dealers appear during play, and how far a
// dealer may stray before it is put back.
constexpr double kDealerSightDistance = 700.0;
// Dealers made per category and run at most.
constexpr int kMostDealersPerRun = 100;

// A place at a node moves onto the node's first road (leaving, else
// arriving); the road's lane flag 8 sets the direction bit.
void trimDealerPosition(PositionId& src);
// A dealer (kind 9) at the place, with the model (none: chosen), waiting
// for ever and announced to the game.
PlayerId createDealer(PositionId at, VehicleId model);
// One dealer of the category in a free slot at least `distance` from the
// driver; whether one was made. With no slot free nothing is made (the
// caller warns). A slot already taken is "Internal error 97725", a
// category other than 0 to 2 "Internal error 3020" (both end the program).
bool createDealerForSale(ParkingData& parkingData, double distance);
// Up to 100 dealers per category while fewer stand than are wanted. When
// no slot is left the stocking stops for this run with one warning
// carrying the category's counts.
void stockDealers(double distance);
// The dealer stands again at its slot's node.
void restoreDealerPosition(PlayerId dealer);
// The periodic upkeep: old dealers far from the driver removed, strayed
// or unloaded dealers put back, new ones made out of the driver's sight.
void updateDealers();
// The assortment of the dealer's slot (null when no slot has one; it
// belongs to the slot) and the order fee, the place's level x 300. A
// dealer on a parking node no slot of the place uses is "Internal error
// 0873"; a slot without assortment "0875". Always 0.
int getAssortment(PlayerId dealer, std::vector<VehicleId>*& asst, double& orderprice);
