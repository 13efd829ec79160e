// Ordering a vehicle from a dealer, a traffic driver or the racketeers: the
// offer (model, price, delivery place) and the order, which delivers the
// vehicle as a new dealer standing in a delivery slot.
#pragma once

#include "ai/world/ai_ids.h"

struct ParkingSlot;

// An offer of a vehicle. The maker leaves every field at its default.
struct VehicleDelivery {
    const char* modelText = nullptr;  // borrowed from the model
    double massCapacity = 0.0;
    double modelPrice = 0.0;
    double secondValue = 0.0;
    double price = 0.0;                  // what the buyer pays
    const char* locationName = nullptr;  // borrowed from the delivery slot
    int32_t node = -1;
    int32_t parkingId = -1;
    ParkingSlot* slot = nullptr;
    int32_t slotIndex = 0;
    uint8_t used = 0;  // the delivery slot takes used vehicles
};

// The results of an offer and an order.
enum VehicleOrderResult : int {
    kOrderDelivered = 0,
    kOrderRefused = 1,       // the model refused, not offered, or no delivery place
    kOrderMoneyTaken = 2,    // the racketeers kept the money
    kOrderNotThisBuyer = 3,  // the seller does not deal with the buyer
};

// The offer without payment or delivery. A null model name only asks
// whether the seller deals with the buyer (3 or 0). Without a delivery
// place farther than 500 m from the seller the model is refused (1).
int prepareVehicleDelivery(PlayerId buyer, PlayerId seller, const char* modelName, VehicleDelivery& offer);
// The order: the buyer pays the offer's price and the vehicle stands in
// the delivery slot as a new dealer (an occupant there is removed first).
// The racketeers deliver with a chance of 70 %. A null model name is
// refused (1).
int orderVehicle(PlayerId player, PlayerId dealer, const char* _vehicleModel);
