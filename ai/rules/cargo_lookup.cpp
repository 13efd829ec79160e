// Lookups in the cargo.
#include "ai/rules/cargo_lookup.h"

#include <algorithm>

#include "ai/world/player_cargo.h"
#include "ai/world/player_list.h"
#include "ai/world/town_queries.h"
#include "ai/world/trace_buffer.h"
#include "ai/world/vehicle_records.h"

// Searches loads by where they go: one function finds the load that a new order can join, the
// other tells whether a town takes anything from the player's loaded vehicle.
std::vector<AI_Order>::iterator findSameCargo(std::vector<AI_Order>& cargo, const AI_Order& order) {
    return std::find_if(cargo.begin(), cargo.end(), [&](const AI_Order& load) {
        // Price and source are not compared, so loads picked up at different places still match.
        return load.merchandise == order.merchandise && load.destinationTown == order.destinationTown;
    });
}

bool playerCanUnload(PlayerId player, QvIndex townQvIndex) {
    TraceScope trace("playerCanUnload(PlayerId player, QvIndex townQvIndex)");
    AI_Player& p = playerRecord(player);
    const TownId town = findTown(townQvIndex);
    const VehicleInstance* vehicle = loadedVehicle(p);
    // Without a loaded vehicle there is nothing to unload in any town.
    if (!vehicle) return false;
    return std::any_of(vehicle->cargo.begin(), vehicle->cargo.end(),
                       [&](const AI_Order& load) { return load.destinationTown == town; });
}
