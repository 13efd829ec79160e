// How much a vehicle or a player's combination can carry: mass and volume,
// and the quantity of one merchandise that fits.
#pragma once

#include "ai/world/ai_ids.h"
#include "ai/world/goods_records.h"
#include "ai/world/town_records.h"

struct AI_Player;

// The share of the capacity that loads may fill.
constexpr double kCapacityMargin = 0.85;

// Adds the model's load mass (not for a semitrailer) and load volume (not
// for a tractor); nothing for no model.
void addVehicleCapacity(VehicleId model, double& mass, double& volume);
void getVehicleCapacity(VehicleId model, double& mass, double& volume);
// Whether the player pulls a semitrailer of a known model.
bool hasSemitrailer(const AI_Player& player);
void truckCapacity(const AI_Player& player, double& mass, double& volume);
// The truck's mass and volume plus the semitrailer's volume: the truck's
// load mass stands for the whole combination.
void playerCapacity(PlayerId player, double& mass, double& volume);
// What the loaded vehicle (the semitrailer, else the truck) carries now.
void playerCargoLoad(PlayerId player, double& mass, double& volume);
// The model flags of the semitrailer, else of the truck, else 0.
int playerVehicleFlags(PlayerId player);

// Limits a mass and volume capacity to one merchandise, keeps the margin
// and gives the quantity that fits. A merchandise without mass (or volume)
// per unit is limited by the other measure alone; one with neither fits 0.
void limitCapacityTo(const MerchandiseRecord& m, double& mass, double& volume, double& quantity);
void modelCapacityFor(VehicleId model, const MerchandiseRecord& m, double& mass, double& volume,
                      double& quantity);
void playerCapacityFor(PlayerId player, const MerchandiseRecord& m, double& mass, double& volume,
                       double& quantity);
// With a further vehicle (none: -1), as a player about to take a
// semitrailer would have.
void playerCapacityWithExtraFor(PlayerId player, const MerchandiseRecord& m, double& mass, double& volume,
                                double& quantity, VehicleId extraModel);
// What keeps the player's vehicles from carrying the merchandise, as the key
// of the message the loading shows for it: "NEED_A_PETROL_SEMITRAILER"
// (fuel without a tanker), "LOAD_AT_AN_OIL_TANK" (other goods in a tanker),
// "NOT_ENOUGH_SPACE" (no room for any of it, as a tractor without its
// semitrailer has no volume); null when they can carry some.
const char* playerCannotCarry(PlayerId player, const MerchandiseRecord& m);
// The same less the cargo already carried.
void playerFreeCapacityFor(PlayerId player, const MerchandiseRecord& m, double& mass, double& volume,
                           double& quantity, VehicleId extraModel);
// Fills the order with what the player (and the extra vehicle) can carry
// and prices it as a load found on the road on a semitrailer.
void quoteOrderForPlayer(PlayerId player, AI_Order& order, VehicleId extraModel);
