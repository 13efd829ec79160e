// Vehicle offers and orders.
#include "ai/rules/vehicle_orders.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "ai/rules/capital.h"
#include "ai/rules/dealers.h"
#include "ai/rules/parking_places.h"
#include "ai/rules/player_removal.h"
#include "ai/rules/vehicle_capacity.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/ai_report.h"
#include "ai/world/parking_records.h"
#include "ai/world/player_list.h"
#include "ai/world/road_network.h"
#include "ai/world/simulation_state.h"
#include "ai/world/trace_buffer.h"
#include "ai/world/vehicle_models.h"
#include "ai/world/vehicle_records.h"
#include "ai/world/world_registries.h"

namespace {

// Sells a vehicle to a player and puts it on a parking slot as a new dealer. The offer is worked
// out in stages: whether the seller deals with this buyer, the model, the delivery place, and then
// the price or the seller's assortment. An order makes its own fresh offer, goes on only when that
// succeeds, takes the money and then fills the slot. The offer borrows its texts and its slot from
// the world's records, so it must not outlive them.
constexpr double kDeliveryBeyond = 500.0;
constexpr dvector3 kRacketeerDepots[2] = {dvector3(-1720.0, 3950.0, 3.0), dvector3(-3000.0, -4715.0, 20.0)};
constexpr double kRacketeerPricePerMetre = 0.66;
constexpr double kRacketeerBasePrice = 6600.0;
constexpr uint32_t kOrderDrawRange = 1000000;
constexpr uint32_t kRacketeersDeliver = 700000;

// Matches the text anywhere in the name, so longer variants of the model name count too.
bool isTopCar(const char* name) {
    return std::strstr(name, "BMW_M5") != nullptr;
}

// The place with a delivery point beyond 500 m of the seller whose
// reference point is nearest; false when there is none.
bool findDeliveryPlace(const dvector3& seller, VehicleDelivery& offer) {
    double nearest = std::numeric_limits<double>::max();
    const auto& parkings = worldTables().parkings;
    for (size_t k = 0; k < parkings.size(); ++k) {
        AI_Parking& place = *parkings[k];
        // Only the first delivery point of a place is considered; if its node is invalid or too
        // near, the whole place is passed over.
        const auto point = std::find_if(place.slots.begin(), place.slots.end(), [](const ParkingSlot& s) {
            return (s.flags & kSlotDeliveryPoint) != 0;
        });
        if (point == place.slots.end() || !point->node.isValid()) continue;
        // The minimum distance is measured to the slot's node, but the places are ranked by their
        // reference points. A place whose reference point is 450 m away can therefore win if its
        // slot lies 510 m away.
        if (!(distance(nodeAt(point->node).position, seller) > kDeliveryBeyond)) continue;
        const double d = distance(place.referencePoint, seller);
        // On equal distances the earlier place in the table stays.
        if (!(d < nearest)) continue;
        nearest = d;
        offer.parkingId = static_cast<int32_t>(k);
        offer.slot = &*point;
        offer.slotIndex = static_cast<int32_t>(point - place.slots.begin());
        offer.node = point->node.value;
        offer.locationName = point->locationName.c_str();
        offer.used = (point->flags & kSlotUsedVehicles) ? 1 : 0;
    }
    // Success is read from the slot pointer, so the offer must come in with its default null slot.
    return offer.slot != nullptr;
}

// The price grows with the distance to the nearer depot: at 10000 m it is 0.66 * 10000 + 6600 =
// 13200.
double racketeerPrice(const dvector3& seller) {
    const double a = distance(seller, kRacketeerDepots[0]), b = distance(seller, kRacketeerDepots[1]);
    return kRacketeerPricePerMetre * (a < b ? a : b) + kRacketeerBasePrice;
}

}  // namespace

int prepareVehicleDelivery(PlayerId buyer, PlayerId seller, const char* modelName, VehicleDelivery& offer) {
    const AI_Player& b = playerRecord(buyer);
    const AI_Player& s = playerRecord(seller);
    if (s.kind == kKindMafia) {
        // An open claim or a mark from the racketeers bars the buyer from ordering with them.
        if (b.violations.racketeerClaim.amount > 0.0 || b.violations.racketeerMark) return kOrderNotThisBuyer;
    } else if (s.kind != kKindDumb && s.kind != kKindDealer) {
        return kOrderNotThisBuyer;
    }
    // The question without a model ends here, after the checks of seller and buyer and with the
    // offer untouched.
    if (!modelName) return kOrderDelivered;
    const bool topRating = simulationState().topRatingReached;
    if (!topRating && isTopCar(modelName)) return kOrderRefused;
    const VehicleId id = findVehicleModel(modelName);
    const VehicleModel& model = *worldTables().vehicleModels[size_t(id.value)];
    offer.modelPrice = model.price;
    offer.modelText = model.text.c_str();
    double volume = 0.0;
    // For a semitrailer this mass is 0, since getVehicleCapacity counts only volume for one; the
    // volume is not kept in the offer.
    getVehicleCapacity(id, offer.massCapacity, volume);
    offer.secondValue = model.secondValue;
    if (!findDeliveryPlace(s.coordinates, offer)) return kOrderRefused;
    // The racketeers have their own price and are not held to an assortment, so they return before
    // it is looked up.
    if (s.kind == kKindMafia) {
        offer.price = racketeerPrice(s.coordinates);
        return kOrderDelivered;
    }
    if (topRating && isTopCar(modelName)) return kOrderDelivered;
    std::vector<VehicleId>* assortment = nullptr;
    getAssortment(seller, assortment, offer.price);
    if (!assortment) {
        reportInternalError("0880", kAiSeverityFatal);
        return kOrderRefused;
    }
    if (assortment->empty()) reportInternalError("0875", kAiSeverityFatal);
    return std::find(assortment->begin(), assortment->end(), id) != assortment->end() ? kOrderDelivered
                                                                                      : kOrderRefused;
}

int orderVehicle(PlayerId player, PlayerId dealer, const char* _vehicleModel) {
    TraceScope trace("orderVehicle(PlayerId player, PlayerId dealer, char const * _vehicleModel)");
    // Must be caught here, because prepareVehicleDelivery answers a null name with kOrderDelivered
    // when the seller deals with the buyer.
    if (!_vehicleModel) return kOrderRefused;
    VehicleDelivery offer;
    const int result = prepareVehicleDelivery(player, dealer, _vehicleModel, offer);
    if (result != kOrderDelivered) return result;
    // Looked up again because the offer does not carry the model's id.
    const VehicleId model = findVehicleModel(_vehicleModel);
    AI_Player& buyer = playerRecord(player);
    buyer.money -= offer.price;
    scheduleBankruptcyCheck(player);
    const bool racketeers = playerRecord(dealer).kind == kKindMafia;
    // The draw comes after the payment, which is how the money can be lost without a vehicle.
    // Draws of 0 to 699999 deliver, the rest up to 999999 do not.
    if (racketeers && !(kRacketeersDeliver > worldRandom()(kOrderDrawRange))) return kOrderMoneyTaken;
    // The old occupant has to go before the new dealer is created and takes the slot.
    if (!(offer.slot->occupant == noPlayer())) {
        killPlayer(offer.slot->occupant);
        offer.slot->occupant = noPlayer();  // whether or not it held the slot itself
    }
    const PlayerId id = createDealer(PositionId(NodeId(offer.node)), model);
    AI_Player& delivered = playerRecord(id);
    occupyParkingSlot(delivered, offer.parkingId, offer.slotIndex, kSlotDealerHere, "97725");
    enterSaleCategory(delivered, simulationState().saleCategories[kSaleNew]);
    // The marks sit on the truck, so a dealer without one gets none.
    if (delivered.truck) {
        if (racketeers) delivered.truck->flags |= kVehicleStolen;
        if (offer.used) delivered.truck->flags |= kVehicleUsed;
    }
    return kOrderDelivered;
}
