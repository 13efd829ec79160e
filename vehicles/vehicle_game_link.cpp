// The installed game link of the vehicles.
#include "vehicles/vehicle_game_link.h"

#include "moving/moving_world.h"

namespace {

// Vehicles reach the game through one replaceable link, with a default object standing in while
// none is installed.
VehicleGameLink quietLink;
VehicleGameLink* installed = nullptr;

}  // namespace

VehicleGameLink& vehicleGameLink() {
    return installed ? *installed : quietLink;
}

// Null brings the default back; a link must outlive its installation.
VehicleGameLink* installVehicleGameLink(VehicleGameLink* link) {
    VehicleGameLink* previous = installed;
    installed = link;
    return previous;
}

qvVector VehicleGameLink::cameraPosition() {
    return movingWorld().viewerPosition();
}
