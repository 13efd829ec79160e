// The speed cameras' signs on the sample world's land: a white board with
// a red border, "CAMERA" over the limit, on two posts beside the lane a
// camera watches, far enough before it that a driver who reads it has room
// to slow down.
#pragma once

#include "testkit/land_mesh.h"

namespace testkit {

// How far before its camera a sign stands, along the road: on the main
// road, between two of Town AA's street lamps, clear of both for a driver
// 45 m before it.
inline constexpr double kSpeedCameraSignAhead = 80;

void addSampleSpeedCameraSigns(LandMesh& mesh);

}  // namespace testkit
