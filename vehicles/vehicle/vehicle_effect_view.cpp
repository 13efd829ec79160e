// The effects' view of a vehicle.
#include "vehicles/vehicle/vehicle_effect_view.h"

#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_game_link.h"

qvMatrix VehicleEffectView::bodyMatrix() const {
    return vehicle_.getM();
}

qvMatrix VehicleEffectView::inverseBodyMatrix() const {
    return vehicle_.getInvM();
}

qvNode* VehicleEffectView::bodyRoom() const {
    return vehicle_.getRoom();
}

qvVector VehicleEffectView::supportPoint(int index) const {
    // A negative index takes the fallback too, and the range test runs first, so ballPoints is not
    // read beyond nBallPoints.
    return index >= 0 && index < vehicle_.nBallPoints ? vehicle_.ballPoints[index] : qvVector();
}

qvMatrix VehicleEffectView::centreOfMassFrame() const {
    return vehicle_.bodyFromNode;
}

qvMatrix VehicleEffectView::modelOffsetFrame() const {
    // The same frame VehicleFire::flamePoint applies to the type's flame place before getM takes
    // it into the world.
    return vehicle_.nodeFromBody;
}

qvVector VehicleEffectView::worldVelocity() const {
    return vehicle_.V;
}

bool VehicleEffectView::followedByViewer() const {
    return vehicleGameLink().followedVehicle() == &vehicle_;
}

bool VehicleEffectView::exists() const {
    // The lookup goes by address, so the answer turns false once the vehicle leaves the list.
    return findVehicle(&vehicle_) != nullptr;
}
