// Vehicle and player capacities.
#include "ai/rules/vehicle_capacity.h"

#include <algorithm>

#include "ai/rules/order_prices.h"
#include "ai/world/ai_report.h"
#include "ai/world/player_cargo.h"
#include "ai/world/player_list.h"
#include "ai/world/vehicle_models.h"
#include "ai/world/vehicle_records.h"
#include "ai/world/world_registries.h"

namespace {


// Works out what a vehicle or a player's combination can carry, in general and of one merchandise.
// Raw mass and volume are first summed over the models, and limitCapacityTo then narrows both to
// the merchandise, takes the margin and derives the quantity. Free capacity subtracts the cargo
// between these two steps. The margin is taken at each call of limitCapacityTo, so give it raw
// capacities and not its own results.
void playerCapacityWithExtra(PlayerId player, double& mass, double& volume, VehicleId extraModel) {
    playerCapacity(player, mass, volume);
    if (!extraModel.isNone()) addVehicleCapacity(extraModel, mass, volume);
}

}  // namespace

// Adds to what the caller passes in, so the totals must be initialised first. A tractor
// contributes mass alone and a semitrailer volume alone, so that the two together make one whole
// vehicle; other kinds contribute both.
void addVehicleCapacity(VehicleId model, double& mass, double& volume) {
    if (model.isNone()) return;
    const VehicleModel& m = vehicleModelAt(model);
    if (m.vehicleKind != kVehicleSemitrailer) mass += modelLoadMass(m);
    if (m.vehicleKind != kVehicleTractor) volume += modelLoadVolume(m);
}

void getVehicleCapacity(VehicleId model, double& mass, double& volume) {
    mass = volume = 0.0;
    addVehicleCapacity(model, mass, volume);
}

bool hasSemitrailer(const AI_Player& player) {
    return holdsModel(player.semitrailer.get());
}

void truckCapacity(const AI_Player& player, double& mass, double& volume) {
    mass = volume = 0.0;
    if (holdsModel(player.truck.get())) getVehicleCapacity(player.truck->model, mass, volume);
}

void playerCapacity(PlayerId player, double& mass, double& volume) {
    const AI_Player& p = playerRecord(player);
    mass = volume = 0.0;
    if (holdsModel(p.truck.get())) addVehicleCapacity(p.truck->model, mass, volume);
    if (hasSemitrailer(p)) {
        // The trailer is summed apart so that its mass can be dropped, whatever kind its model is.
        double trailerMass = 0.0, trailerVolume = 0.0;
        addVehicleCapacity(p.semitrailer->model, trailerMass, trailerVolume);
        volume += trailerVolume;
    }
}

void playerCargoLoad(PlayerId player, double& mass, double& volume) {
    mass = volume = 0.0;
    const VehicleInstance* loaded = requireLoadedVehicle(playerRecord(player));
    if (!loaded) return;
    for (const AI_Order& load : loaded->cargo) {
        // A disguised load is weighed by its real goods, not by its cover.
        const MerchandiseRecord& m = merchandiseAt(load.merchandise);
        mass += load.quantity * m.massPerUnit;
        volume += load.quantity * m.volumePerUnit;
    }
}

int playerVehicleFlags(PlayerId player) {
    const AI_Player& p = playerRecord(player);
    if (hasSemitrailer(p)) return vehicleModelAt(p.semitrailer->model).modelFlags;
    if (holdsModel(p.truck.get())) return vehicleModelAt(p.truck->model).modelFlags;
    return 0;
}

void limitCapacityTo(const MerchandiseRecord& m, double& mass, double& volume, double& quantity) {
    const double perMass = m.massPerUnit, perVolume = m.volumePerUnit;
    if (perVolume > 0.0) mass = std::min(mass, volume * perMass / perVolume);
    // Uses the mass just limited, so that both figures describe the same amount of goods. With
    // mass 10000, volume 40 and units of mass 500 and volume 1, mass stays 10000 and volume drops
    // to 20; the margin makes them 8500 and 17, a quantity of 17.
    if (perMass > 0.0) volume = std::min(volume, perVolume * mass / perMass);
    mass *= kCapacityMargin;
    volume *= kCapacityMargin;
    // The tests also guard the divisions. The quantity is not rounded to whole units.
    quantity = perMass > 0.0 ? mass / perMass : perVolume > 0.0 ? volume / perVolume : 0.0;
}

void modelCapacityFor(VehicleId model, const MerchandiseRecord& m, double& mass, double& volume,
                      double& quantity) {
    getVehicleCapacity(model, mass, volume);
    limitCapacityTo(m, mass, volume, quantity);
}

void playerCapacityFor(PlayerId player, const MerchandiseRecord& m, double& mass, double& volume,
                       double& quantity) {
    playerCapacity(player, mass, volume);
    limitCapacityTo(m, mass, volume, quantity);
}

void playerCapacityWithExtraFor(PlayerId player, const MerchandiseRecord& m, double& mass, double& volume,
                                double& quantity, VehicleId extraModel) {
    playerCapacityWithExtra(player, mass, volume, extraModel);
    limitCapacityTo(m, mass, volume, quantity);
}

void playerFreeCapacityFor(PlayerId player, const MerchandiseRecord& m, double& mass, double& volume,
                           double& quantity, VehicleId extraModel) {
    playerCapacityWithExtra(player, mass, volume, extraModel);
    double loadMass = 0.0, loadVolume = 0.0;
    playerCargoLoad(player, loadMass, loadVolume);
    // The margin then applies to what is left: mass 10000 with 8000 aboard leaves 2000, of which
    // 1700 counts. Cargo above the raw capacity can make the results negative.
    mass -= loadMass;
    volume -= loadVolume;
    limitCapacityTo(m, mass, volume, quantity);
}

const char* playerCannotCarry(PlayerId player, const MerchandiseRecord& m) {
    const bool tanker = (playerVehicleFlags(player) & kModelTanker) != 0;
    const bool fuel = (m.flags & kMerchandiseFuel) != 0;
    // The vehicle type is tested before the space, so a wrong type is reported even when there is
    // no room either.
    if (fuel && !tanker) return "NEED_A_PETROL_SEMITRAILER";
    if (!fuel && tanker) return "LOAD_AT_AN_OIL_TANK";
    double mass = 0.0, volume = 0.0, quantity = 0.0;
    // Measures the combination as if empty; cargo already aboard is not taken off.
    playerCapacityFor(player, m, mass, volume, quantity);
    return quantity > 0.0 ? nullptr : "NOT_ENOUGH_SPACE";
}

// The order's merchandise must be set beforehand. The quantity is what the empty combination could
// take, and it is stored before the order goes to priceOrder.
void quoteOrderForPlayer(PlayerId player, AI_Order& order, VehicleId extraModel) {
    double mass = 0.0, volume = 0.0, quantity = 0.0;
    playerCapacityWithExtraFor(player, merchandiseAt(order.merchandise), mass, volume, quantity, extraModel);
    if (quantity < 0.0) AI_REPORT(0, 512, "Q<0", "", "");
    order.quantity = quantity;
    priceOrder(player, order, true, true);
}
