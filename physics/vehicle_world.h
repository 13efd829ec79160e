// What the world around a physical vehicle gives it: the vehicles' node
// loader, the player's view and the driving controls own these values and
// write them; the physics only reads them. Each has a harmless default, so
// that a vehicle can be built and driven before (or without) the world.
#pragma once

#include "engine/math.h"
#include "physics/car_tech.h"

// The model's body node frame per tech index, kept by the world's node
// loader; identity until it has run. A vehicle's wheel points are taken
// through its inverse.
extern qvMatrix vehicleBodyNodeFrame[kMaxVehicleTech];

// The player's viewer position, written by the viewer every frame (zero
// until then); fatal reports of a vehicle name it.
extern qvVector viewerPosition;

// The debug display switch of the driving controls (0..3): above 1 every
// ground hit of a wheel is written to the warning log.
extern int roadTraceLevel;

// The camera of the current module's 3-D view, for the pushing surfaces:
// a vehicle nobody drives is pushed only now and then, and less often the
// nearer it is to the camera. The world installs the source when its module
// view exists; without one there is no camera, and only vehicles the
// player drives are pushed.
using CameraPositionSource = bool (*)(qvVector& position);
void setCameraPositionSource(CameraPositionSource source);
// The camera position; false when there is no camera.
bool currentCameraPosition(qvVector& position);
