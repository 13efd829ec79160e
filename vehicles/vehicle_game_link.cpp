// The installed game link of the vehicles.
#include "vehicles/vehicle_game_link.h"

namespace {

VehicleGameLink quietLink;
VehicleGameLink* installed = nullptr;

}  // namespace

VehicleGameLink& vehicleGameLink() {
    return installed ? *installed : quietLink;
}

VehicleGameLink* installVehicleGameLink(VehicleGameLink* link) {
    VehicleGameLink* previous = installed;
    installed = link;
    return previous;
}
