// Everything a test of a physical vehicle on the ground stands in: a fresh
// working folder, a physics clock advanced by hand, the fixture vehicles'
// tech data and the fixture road.
#pragma once

#include <memory>

#include "engine/math.h"
#include "testkit/fixture_road.h"
#include "testkit/manual_physics_clock.h"
#include "testkit/temp_dir.h"
#include "testkit/vehicle_fixtures.h"

class _Car_V;

namespace testkit {

struct VehicleScene {
    TempDir dir{TempDir::Enter::Yes};
    ManualPhysicsClock clock{0.02, 100.0};
    FixtureVehicles vehicles = loadFixtureVehicles();
    FixtureRoad road;

    // A vehicle of tech record `techIndex` built in the road's room, placed
    // 1 m above `where` (a point on a surface) and turned by `yaw` (radians,
    // 0 heads along +y).
    std::unique_ptr<_Car_V> build(int techIndex, const qvVector& where, float yaw = 0.0f);
};

}  // namespace testkit
