// Parking places with their slots, and the sale categories of the dealers
// who stand in them. The module descriptions fill the places; the parking
// and dealer rules stock and use them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ai/world/ai_ids.h"
#include "ai/world/dvector3.h"
#include "scheme/scheme_ref.h"

// Slot flag bits: from the data, then set at run time.
constexpr uint32_t kSlotDeliveryPoint = 0x4;  // must have a location name
constexpr uint32_t kSlotStolenVehicles = 0x8;
constexpr uint32_t kSlotUsedVehicles = 0x20;
constexpr uint32_t kSlotDealerHere = 0x1;
constexpr uint32_t kSlotTruckerForHireHere = 0x2;

struct ParkingSlot {
    NodeId node;  // where a vehicle stands in the slot
    uint32_t flags = 0;
    PlayerId occupant;         // the list end when free
    std::string locationName;  // shown for a delivery point
    // The models a dealer in this slot can order.
    std::vector<VehicleId> assortment;
};

struct AI_Parking {
    SchemeRef name;  // the place's identifier, as the description gives it
    std::string text;
    int32_t value = -1;  // the sort key; copied into the slots' road nodes at start
    std::vector<ParkingSlot> slots;
    int32_t occupiedSlots = 0;  // slots holding a dealer or a trucker for hire
    double level = 4.0;         // the price level of the place's stock and its order fee
    dvector3 referencePoint;    // the first slot's node position
};

// A sale category; the simulation keeps three: new, used and stolen
// vehicles, in this order.
enum SaleCategory : int32_t { kSaleNew = 0, kSaleUsed = 1, kSaleStolen = 2 };
constexpr int kSaleCategories = 3;

struct ParkingData {
    int32_t category = kSaleNew;
    int32_t placed = 0;   // dealers created for it and not yet removed
    int32_t wanted = 0;   // the target number of dealers
    int32_t waiting = 0;  // those still waiting in their slots
};
