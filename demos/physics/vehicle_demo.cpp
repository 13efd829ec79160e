// A physical lorry built from the test fixtures and placed on the fixture
// road: it stands at its ride height with every wheel on the asphalt, and
// placed level across the 10-degree ramp it tilts onto the road's normal.
// Prints what it finds and answers 1 when something is not as it should be.
//
//   rovan_vehicle_demo
#include <cmath>
#include <cstdio>

#include "physics/car_v.h"
#include "render/group_nodes.h"
#include "testkit/vehicle_scene.h"

namespace {

void printWheels(const _Car_V& lorry) {
    for (int i = 0; i < lorry.NUM_W; ++i)
        std::printf("  wheel %d: %s, ground at %7.3f %7.3f %7.3f, suspension %.3f of %.3f m\n", i,
                    lorry.wheelOff[i] ? "off the ground" : "on the ground",
                    static_cast<double>(lorry.wheelPoint[i].x), static_cast<double>(lorry.wheelPoint[i].y),
                    static_cast<double>(lorry.wheelPoint[i].z), static_cast<double>(lorry.suspExt[i]),
                    static_cast<double>(lorry.susp[i]));
}

}  // namespace

int main() {
    testkit::VehicleScene scene;
    auto lorry = scene.build(scene.vehicles.lorry, testkit::FixtureRoad::asphalt);
    const float ride = lorry->T.rwheel - lorry->T.attach[0].z + 0.75f * lorry->susp[0];
    std::printf("%s on the asphalt: centre of mass %.4f m above the road (ride height %.4f m)\n",
                lorry->record().typeName, static_cast<double>(lorry->pos.row[3].z),
                static_cast<double>(ride));
    printWheels(*lorry);
    bool good = std::fabs(lorry->pos.row[3].z - ride) < 1e-3f && lorry->anyWheelOff == 0;

    const qvVector on = testkit::FixtureRoad::rampPoint(30);
    lorry->placeOnGround(2, scene.road.room, translationMatrix(on + qvVector(0, 0, 1)));
    const double tilt = std::acos(static_cast<double>(lorry->pos.row[2].z));
    std::printf("placed level across the %.0f-degree ramp: tilted by %.4f rad onto the normal (%.4f rad)\n",
                static_cast<double>(testkit::FixtureRoad::kRampDegrees), tilt,
                std::acos(static_cast<double>(lorry->upNormal.z)));
    printWheels(*lorry);
    good = good && std::fabs(tilt - 0.1736) < 1e-3;
    std::printf(good ? "as expected\n" : "NOT as expected\n");
    return good ? 0 : 1;
}
