// A lorry's whole frame on its model on the fixture road: full throttle,
// then full brake, until it stands.
#include <gtest/gtest.h>

#include <algorithm>

#include "testkit/fixture_road.h"
#include "vehicles/tests/vehicle_world.h"
#include "vehicles/vehicle/model_view.h"

namespace vehicle_drive_test {

// Drives a lorry through complete frames at 50 a second, with the driver's commands as the input,
// and checks that it pulls away, tips its cab both ways and stops upright. frames() advances the
// clock, runs the frame and gathers the cab's extreme tilts over all phases. The phases build on
// each other: the engine request comes first, then throttle, then brake.
constexpr double kFrame = 0.02;

class VehicleDriveTest : public vehicletest::VehicleWorld {
protected:
    void frames(_Vehicle* v, double seconds) {
        // Adding 0.5 rounds to the nearest count; a quotient just under 50 would otherwise lose a
        // frame.
        const int n = static_cast<int>(seconds / kFrame + 0.5);
        for (int f = 0; f < n; ++f) {
            scene.world.frameStep = kFrame;
            scene.world.totalTime += kFrame;
            runVehicleFrame(*v);
            tiltLow = std::min(tiltLow, v->cabTiltX);
            tiltHigh = std::max(tiltHigh, v->cabTiltX);
        }
    }
    float tiltLow = 0, tiltHigh = 0;
};

TEST_F(VehicleDriveTest, FullThrottleThenFullBrakeComesToRestOnItsWheels) {
    scene.world.totalTime = 100;
    _Vehicle* v = onModel(types.lorry, translationMatrix(testkit::FixtureRoad::track + qvVector(0, 0, 1.2f)));
    _Car_V& m = *v->physicalModel();
    m.cmd.engineRequest = 1;
    frames(v, 1.0);
    // Taken after a second with the engine requested, so settling from the 1.2 start height does
    // not count as driving.
    const qvVector start = v->M.row[3];

    m.cmd.throttleKey = 2;
    frames(v, 4.0);
    EXPECT_GT(length(v->M.row[3] - start), 2.0f);
    EXPECT_GT(tiltHigh, 0);
    const float topSpeed = length(v->V);
    EXPECT_GT(topSpeed, 2.0f);

    m.cmd.throttleKey = 0;
    m.cmd.brakeKey = 2;
    frames(v, 10.0);
    EXPECT_LT(length(v->V), 0.3f);
    EXPECT_LT(tiltLow, 0);
    // An up axis with z above 0.9 leans less than about 26 degrees.
    EXPECT_GT(v->M.row[2].z, 0.9f);
    EXPECT_FALSE(modelOverturned(m));

    VehicleHistorySample older;
    ASSERT_TRUE(v->historySample(5, older));
    // Compared exactly, since both should hold the same stored matrix.
    EXPECT_EQ(v->history.lastGoodM.row[3].x, older.matrix.row[3].x);
    EXPECT_EQ(v->history.lastGoodM.row[3].y, older.matrix.row[3].y);
}

}  // namespace vehicle_drive_test
