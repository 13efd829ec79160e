// The values the world gives the physical vehicles, at their defaults.
#include "physics/vehicle_world.h"

qvMatrix vehicleBodyNodeFrame[kMaxVehicleTech];
qvVector viewerPosition;
int roadTraceLevel = 0;

namespace {

CameraPositionSource cameraSource = nullptr;

}  // namespace

void setCameraPositionSource(CameraPositionSource source) {
    cameraSource = source;
}

bool currentCameraPosition(qvVector& position) {
    return cameraSource != nullptr && cameraSource(position);
}
