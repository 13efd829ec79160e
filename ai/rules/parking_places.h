// The parking places at the start of a game and the slot search that the
// dealers and the truckers waiting for hire share: the slots' road nodes
// marked, every slot stocked with the vehicle models a dealer there can
// order, the towns that deal in fuel marked, and the free slot of a sale
// category farthest from the occupied ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ai/world/ai_ids.h"
#include "ai/world/vehicle_records.h"

struct AI_Parking;
struct AI_Player;
struct ParkingData;
struct ParkingSlot;

// The price level a place's `level` of 1 stands for: 50000 / 11.
constexpr double kStockPriceStep = 4545.454545454546;

// Every road node forgets its parking place; then every slot's node gets
// its place's index, the slot's index, the place's value and node flag 4.
// A node taken by two slots is "Node used for parking, twice:" with the
// node's name (the program ends).
void assignParkingNodes();
// The models that can be stocked: trucker models and the four "BMW_M5_n",
// in table order.
std::vector<VehicleId> stockableModels();
// Fills every slot's assortment (places of level above 0): up to `level`
// groups of models sharing a tech name, each group drawn with the weight
// 1 / (|price - level x 4545.45| + 1000). With slots to stock and no model
// to stock them "No cars available for order" ends the program.
void stockParkingPlaces();
// Towns that deal in a class of fuel get town flag 1.
void markTownsDealingFlaggedGoods();

// The place, -1 when none, for a free slot of the category at least
// `distance` from the driver's last known place: the place with fewest
// occupied slots (the first of equals, and only places not full), and of
// its candidates the one farthest from the place's occupied slots (the
// last of equals). The slot's index goes to `index`. A category other
// than 0, 1 and 2 is "Internal error 3019" (the program ends).
int findAppropriateParkingPlace(int& index, ParkingData& parkingData, double distance);
// The parking place and slot, null when either index lies outside.
AI_Parking* parkingRecord(int parking);
ParkingSlot* findParkingSlot(int parking, int slot);
// The player takes the slot: its place and slot indexes, the slot's
// occupant and the slot flag (1 a dealer, 2 a trucker for hire), one more
// occupied slot of the place. A slot already taken is "Internal error "
// with `takenError` (the program ends).
void occupyParkingSlot(AI_Player& player, int parking, int slot, uint32_t slotFlag, const char* takenError);
// A new dealer of the sale category: for sale, placed and waiting in it.
void enterSaleCategory(AI_Player& dealer, ParkingData& category);
// At the start of a game: players that are not waiting forget that they
// stood in a slot or at a hiring place.
void clearPlayerStartFlags();
// After a saved game was read: the dealers and hirelings waiting in their
// slots are counted anew (the counts are not saved).
void countWaitingSellers();
// The "(%d %d %d %d)" text of a category's counts: category, wanted,
// placed and waiting.
std::string parkingCountsText(const ParkingData& data);
