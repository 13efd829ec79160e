/*
 * Builds vehicles on the fixture road and checks the state the constructor leaves: pose, wheel
 * contact, running state, wheel count and the breakdown events. Most tests get their vehicle from
 * the shared scene, which supplies the road, its room and the tech records; a few call the
 * constructor or loadTechRecord directly to control the placement or an edited record. The fault
 * tests then drive a finished vehicle until nothing is left to break. The last test covers records
 * and rooms the constructor refuses by ending the process, and reads the reason from the log.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include "engine/pos_angles.h"
#include "physics/car_v.h"
#include "physics/geometry.h"
#include "render/group_nodes.h"
#include "testkit/vehicle_scene.h"

namespace {

class CarConstructionTest : public testing::Test {
protected:
    // Has to be declared before v_, which refers into it: members are initialised in order of
    // declaration.
    testkit::VehicleScene scene_;
    const testkit::FixtureVehicles& v_ = scene_.vehicles;
};

TEST_F(CarConstructionTest, ALorryOverAFlatRoadStandsAtItsRideHeightOnEveryWheel) {
    auto lorry = scene_.build(v_.lorry, testkit::FixtureRoad::asphalt);
    const _Car_V& c = *lorry;
    ASSERT_EQ(c.NUM_W, 6);
    for (int i = 0; i < c.NUM_W; ++i) {
        EXPECT_TRUE(std::isfinite(c.ks[i]) && c.ks[i] > 0.0f) << i;
        EXPECT_EQ(c.wheel[i].onGround, 1) << i;
        EXPECT_EQ(c.wheelOff[i], 0) << i;
        // The expected resting position is three quarters of the suspension travel, and the ride
        // height below uses the same figure.
        EXPECT_NEAR(c.suspExt[i], 0.75f * c.susp[i], 1e-4) << i;
        EXPECT_NEAR(c.wheelPoint[i].z, 0.0f, 1e-4) << i;
        EXPECT_GT(c.staticLoad[i], 0.0f) << i;
        // Found on the asphalt, not carried over from the placement's plane.
        EXPECT_EQ(c.wheel[i].extrapolated, 0) << i;
        EXPECT_NE(c.wheel[i].query.hitTag, nullptr) << i;
        EXPECT_NEAR(c.surfaceGrip[i], 0.84f, 1e-5) << i;
    }
    // Height of the body's origin when the wheels touch z = 0: wheel radius, less the attachment's
    // height in the body, plus the extension. Radius 0.5, attachment at -0.1 and travel 0.2 would
    // give 0.5 + 0.1 + 0.15 = 0.75.
    const float ride = c.T.rwheel - c.T.attach[0].z + 0.75f * c.susp[0];
    EXPECT_NEAR(c.pos.row[3].z, ride, 1e-4);
    EXPECT_NEAR(c.rideHeight, ride, 1e-4);
    EXPECT_FLOAT_EQ(c.upNormal.z, 1.0f);
    EXPECT_EQ(c.allWheelsOff, 0);
    EXPECT_EQ(c.anyWheelOff, 0);
    EXPECT_EQ(c.room, scene_.road.room);
    // The step's start copies are the placed pose.
    EXPECT_FLOAT_EQ(c.pos0.row[3].z, c.pos.row[3].z);
    EXPECT_EQ(c.room0, c.room);
}

TEST_F(CarConstructionTest, ANewVehicleIsAtRestInNeutralWithAFullTank) {
    // The last argument is the heading, which comes back as shownAngles[0] at the end of the test.
    auto car = scene_.build(v_.car, testkit::FixtureRoad::asphalt, 0.5f);
    const _Car_V& c = *car;
    EXPECT_EQ(c.vel, 0.0f);
    EXPECT_EQ(c.speed, 0.0f);
    EXPECT_EQ(c.T.gear, 1);
    EXPECT_EQ(c.stepMode, 1);
    EXPECT_EQ(c.stepPhaseCounter, 0);
    EXPECT_FLOAT_EQ(c.tech[TS_FUEL].value(), c.fuelAtStart);
    EXPECT_FLOAT_EQ(c.fuelAtStart, c.record().tank);
    for (int k = TS_ENGINE; k <= TS_BRAKE_RESERVE; ++k) EXPECT_FLOAT_EQ(c.tech[k].state(), 1.0f) << k;
    // The throttle command of a new vehicle is not zero but 0.05.
    EXPECT_FLOAT_EQ(c.cmd.throttle, 0.05f);
    EXPECT_EQ(c.odometer, 0.0f);
    EXPECT_EQ(c.randomEvents.size(), 4u);
    // The report block shows the placed vehicle.
    EXPECT_FLOAT_EQ(c.shownPos.row[3].z, c.pos.row[3].z);
    EXPECT_FLOAT_EQ(c.shownMass, c.mass);
    EXPECT_EQ(c.shownReverse, 0);
    EXPECT_NEAR(c.shownAngles[0], 0.5f, 1e-5);
}

TEST_F(CarConstructionTest, WheelAnglesDifferFromWheelToWheelAndVehicleToVehicle) {
    auto a = scene_.build(v_.car, testkit::FixtureRoad::asphalt);
    auto b = scene_.build(v_.car, testkit::FixtureRoad::asphalt + qvVector(10, 0, 0));
    std::set<float> angles;
    for (const _Car_V* c : {a.get(), b.get()}) {
        for (int i = 0; i < c->NUM_W; ++i) {
            EXPECT_GE(c->wheelAngle[i], 0.0f);
            EXPECT_LT(c->wheelAngle[i], 1.025f * 3.1415926f);
            angles.insert(c->wheelAngle[i]);
        }
    }
    // Two cars of four wheels give eight angles. Asking for at least seven different ones
    // tolerates a single coincidence, but fails if both cars repeat the same four.
    EXPECT_GT(angles.size(), 6u);
}

TEST_F(CarConstructionTest, ASemitrailerGetsItsSupportWheel) {
    auto trailer = scene_.build(v_.semiTrailer, testkit::FixtureRoad::asphalt);
    EXPECT_EQ(trailer->NUM_W, 3);  // one axle and the kingpin support
    // The record now has three wheels, and the support makes four. vehicleTech is shared by all
    // vehicles and is read by loadTechRecord, so the edits must come before that call.
    vehicleTech[v_.semiTrailer].wheelCount = 3;
    vehicleTech[v_.semiTrailer].wheelPoints[2] = {-1, -4, -0.1f};
    vehicleTech[v_.semiTrailer].wheelPoints[3] = {1, -4, -0.1f};
    _Car_V more;
    more.loadTechRecord(v_.semiTrailer);
    EXPECT_EQ(more.NUM_W, 4);
}

TEST_F(CarConstructionTest, WithoutRoadUnderItTheVehicleWaitsWhereItWasPlaced) {
    // The vehicle is placed 50 up and must stay there, upright and with its suspension at the
    // usual resting extension.
    const qvMatrix placement = translationMatrix(0, 0, 50);
    _Car_V car(scene_.road.room, placement, v_.car);
    EXPECT_NEAR(car.pos.row[3].z, 50.0f, 1e-4);
    EXPECT_FLOAT_EQ(car.upNormal.z, 1.0f);
    for (int i = 0; i < car.NUM_W; ++i) EXPECT_NEAR(car.suspExt[i], 0.75f * car.susp[i], 1e-4);
}

TEST_F(CarConstructionTest, RandomFaultsBreakWhatIsLeftToBreak) {
    auto car = scene_.build(v_.car, testkit::FixtureRoad::asphalt);
    _Car_V& c = *car;
    // Fault kinds run from 0 to 3; anything else returns 0 and breaks nothing.
    EXPECT_EQ(c.applyRandomFault(4), 0);
    EXPECT_EQ(c.applyRandomFault(-1), 0);
    // The engine: three levels, then nothing more.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(c.applyRandomFault(1), 1);
    EXPECT_EQ(c.damage[DC_ENGINE].level, 3);
    EXPECT_EQ(c.applyRandomFault(1), 2);
    // The gear box: two levels.
    EXPECT_EQ(c.applyRandomFault(2), 1);
    EXPECT_EQ(c.applyRandomFault(2), 1);
    EXPECT_EQ(c.applyRandomFault(2), 2);
    // Front rims stop one level below the top.
    int broke = 0;
    // Two front rims with two levels each give four breaks; the other calls of the ten must not
    // return 1.
    for (int k = 0; k < 10; ++k) broke += c.applyRandomFault(0) == 1;
    EXPECT_EQ(broke, 4);
    EXPECT_EQ(c.damage[DC_RIM + 0].level, 2);
    EXPECT_EQ(c.damage[DC_RIM + 1].level, 2);
    // Tyres burst once each.
    broke = 0;
    // Far more calls than tyres, so each tyre gets its turn; the total equals the wheel count
    // because a burst tyre cannot burst again.
    for (int k = 0; k < 40; ++k) broke += c.applyRandomFault(3) == 1;
    EXPECT_EQ(broke, c.NUM_W);
    for (int i = 0; i < c.NUM_W; ++i) EXPECT_EQ(c.damage[DC_TYRE + i].level, 1) << i;
}

TEST_F(CarConstructionTest, ADueBreakdownSetsTheFlag) {
    auto car = scene_.build(v_.car, testkit::FixtureRoad::asphalt);
    EXPECT_EQ(car->breakdownFlag, 0);
    // A time far enough ahead for a scheduled event to have come due.
    car->randomEvents.updateAt(1e7f);
    EXPECT_EQ(car->breakdownFlag, 1);
}

TEST(CarConstructionDeathTest, RefusedVehicles) {
    testkit::VehicleScene scene;
    const testkit::FixtureVehicles& v = scene.vehicles;

    // EXPECT_EXIT runs the constructor in a child process, so the test itself survives the exit.
    // The message has to be read from the file on disk, since the child's memory is gone.
    EXPECT_EXIT(_Car_V(nullptr, translationMatrix(1, 2, 3), v.car), testing::ExitedWithCode(1), "");
    EXPECT_NE(scene.dir.read("warn.log")
                  .find("test_car_ (_Car_V::_Car_V()) !!!room==NULL!!! pos= 1.000  2.000  3.000"),
              std::string::npos);

    // A semitrailer of 7 wheels would need 8 with its support.
    vehicleTech[v.semiTrailer].wheelCount = 7;
    EXPECT_EXIT(_Car_V(scene.road.room, qvMatrix(), v.semiTrailer), testing::ExitedWithCode(1), "");
    EXPECT_NE(scene.dir.read("warn.log").find("_Car_V_STR with 7 wheels when MAX_W=8"), std::string::npos);

    // Six wheels whose middle pair is not a pair.
    vehicleTech[v.lorry].wheelPoints[3].y = -2.5f;
    EXPECT_EXIT(_Car_V(scene.road.room, qvMatrix(), v.lorry), testing::ExitedWithCode(1), "");
    EXPECT_NE(scene.dir.read("warn.log").find("prepare for made_fsm6 error."), std::string::npos);
}

}  // namespace
