/*
 * Checks how a vehicle is put onto the road, onto a bare plane or over nothing, and what each way
 * does to its pose, wheel contacts and step-start pose. Placement looks for ground below the
 * requested pose, then sets the body at its ride height or keeps the pose, and fills in the wheels
 * from the ground found. Tests that write pos directly also recompute invPos, since the two must
 * agree before the next call. The remaining tests cover the velocity and spin setters, including
 * the fatal speed limit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/pos_angles.h"
#include "physics/car_v.h"
#include "render/group_nodes.h"
#include "testkit/vehicle_scene.h"

namespace {

using testkit::FixtureRoad;

class PlacementTest : public testing::Test {
protected:
    // Height of the body's origin over the ground with the springs at three quarters of their
    // travel. With a radius of 0.5, a mount at z -0.3 and a travel of 0.2 it is 0.5 + 0.3 + 0.15 =
    // 0.95. Only wheel 0 is read, which stands for all wheels on level ground.
    float rideHeight(const _Car_V& c) const { return c.T.rwheel - c.T.attach[0].z + 0.75f * c.susp[0]; }

    testkit::VehicleScene scene_;
    // Refers into scene_, so it has to be declared after it.
    const testkit::FixtureVehicles& v_ = scene_.vehicles;
};

TEST_F(PlacementTest, TheRoadFiveMetresBelowIsFoundByTheSecondSearch) {
    auto lorry = scene_.build(v_.lorry, FixtureRoad::asphalt);
    const qvMatrix high = matrixFromPosAngles(qvVector(3, 4, 5), 0.3, 0.0, 0.0);

    // Kind 2: the body comes down to its ride height above the hit point.
    lorry->placeOnGround(2, scene_.road.room, high);
    EXPECT_NEAR(lorry->pos.row[3].x, 3.0f, 1e-4);
    EXPECT_NEAR(lorry->pos.row[3].y, 4.0f, 1e-4);
    EXPECT_NEAR(lorry->pos.row[3].z, rideHeight(*lorry), 1e-4);
    EXPECT_EQ(lorry->anyWheelOff, 0);
    // The step-start pose moves along with the body, so the next step sees no jump from the old
    // place.
    EXPECT_FLOAT_EQ(lorry->pos0.row[3].z, lorry->pos.row[3].z);
    EXPECT_EQ(lorry->room0, scene_.road.room);

    // Kind 1: the pose is the placement itself; only the contacts come from
    // the road, far below the hanging wheels.
    lorry->placeOnGround(1, scene_.road.room, high);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(lorry->pos.row[r][c], high.row[r][c], 1e-5) << r << c;
    for (int i = 0; i < lorry->NUM_W; ++i) {
        EXPECT_NEAR(lorry->wheel[i].point.z, 0.0f, 1e-4) << i;
        EXPECT_EQ(lorry->wheelOff[i], 1) << i;
        EXPECT_FLOAT_EQ(lorry->suspExt[i], lorry->susp[i]) << i;
    }
}

TEST_F(PlacementTest, ALevelPlacementOnTheRampTiltsByTheSineOfTheSlope) {
    auto car = scene_.build(v_.car, FixtureRoad::asphalt);
    const qvVector on = FixtureRoad::rampPoint(30);
    car->placeOnGround(2, scene_.road.room, translationMatrix(on + qvVector(0, 0, 1)));
    // The tilt is the sine used as an angle: 0.1736 rad against a slope of 0.1745. The tolerance
    // of 1e-4 is tight enough to tell the two apart.
    const float slope = FixtureRoad::kRampDegrees * 0.017453292f;
    // Turned about the axis Z × N (the body's X axis) by sin 10° = 0.1736.
    EXPECT_NEAR(std::acos(car->pos.row[2].z), std::sin(slope), 1e-4);
    EXPECT_NEAR(car->pos.row[0].x, 1.0f, 1e-6);
    EXPECT_GT(car->pos.row[1].z, 0.0f);  // the nose up the ramp
    // Lifted along the road's normal from the point under the placement.
    const qvVector n(0, -std::sin(slope), std::cos(slope));
    const qvVector expected = on + n * rideHeight(*car);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(car->pos.row[3][c], expected[c], 1e-3) << c;
    EXPECT_NEAR(dot(car->upNormal, n), 1.0f, 1e-5);
}

// With no road within reach from z = 60 the body keeps its height and gets a level plane at ride
// height below it. The wheels therefore count as standing, with springs at three quarters of the
// travel, instead of hanging.
TEST_F(PlacementTest, WithoutRoadTheBodyWaitsOverALevelPlane) {
    auto car = scene_.build(v_.car, FixtureRoad::asphalt);
    car->placeOnGround(2, scene_.road.room, translationMatrix(0, 0, 60));
    EXPECT_NEAR(car->pos.row[3].z, 60.0f, 1e-4);
    EXPECT_FLOAT_EQ(car->upNormal.z, 1.0f);
    for (int i = 0; i < car->NUM_W; ++i) {
        EXPECT_NEAR(car->suspExt[i], 0.75f * car->susp[i], 1e-4) << i;
        EXPECT_EQ(car->wheel[i].onGround, 1) << i;
        EXPECT_EQ(car->wheelOff[i], 0) << i;
    }
}

TEST_F(PlacementTest, TheGroundPlaneGivesEachWheelItsContact) {
    auto car = scene_.build(v_.car, FixtureRoad::asphalt);
    _Car_V& c = *car;
    const float h = rideHeight(c);

    // A plane lower than the travel: every wheel hangs free.
    c.setGroundPlane(1, c.pos.row[3] - unitZ * (h + 1.0f), unitZ);
    for (int i = 0; i < c.NUM_W; ++i) {
        EXPECT_EQ(c.wheelOff[i], 1) << i;
        EXPECT_FLOAT_EQ(c.suspExt[i], c.susp[i]) << i;
        // onGround tells that the wheel's line meets the plane, wheelOff that the wheel does not
        // reach it; a hanging wheel has both set.
        EXPECT_EQ(c.wheel[i].onGround, 1) << i;
    }
    // A plane above the mounts: compressed to the stop.
    c.setGroundPlane(1, c.pos.row[3] + unitZ, unitZ);
    for (int i = 0; i < c.NUM_W; ++i) {
        EXPECT_EQ(c.wheelOff[i], 0) << i;
        EXPECT_EQ(c.suspExt[i], 0.0f) << i;
    }
    // A body lying on its side: its wheel lines run along the plane.
    c.pos = multiplyMatrix(rotationY(1.5707964f), c.pos);
    // pos was changed by hand, so its inverse must follow before the plane is applied.
    c.invPos = inverse(c.pos);
    c.setGroundPlane(1, qvVector(), unitZ);
    for (int i = 0; i < c.NUM_W; ++i) {
        // A line parallel to the plane has no meeting point, so the contact is dropped in the
        // current and the previous wheel state, and the spring is let out fully.
        EXPECT_EQ(c.wheel[i].onGround, 0) << i;
        EXPECT_EQ(c.wheelPrev[i].onGround, 0) << i;
        EXPECT_EQ(c.wheelOff[i], 1) << i;
        EXPECT_FLOAT_EQ(c.suspExt[i], c.susp[i]) << i;
        EXPECT_EQ(c.wheelPoint[i].z, 0.0f) << i;
    }
}

TEST_F(PlacementTest, SetUprightRightsOnlyABlockedBody) {
    auto car = scene_.build(v_.car, FixtureRoad::asphalt);
    _Car_V& c = *car;
    const qvMatrix before = c.pos;
    // Without a block the call returns 1 and leaves the pose untouched down to the last bit.
    EXPECT_EQ(c.setUpright(), 1);
    EXPECT_EQ(std::memcmp(&before, &c.pos, sizeof before), 0);

    // On its side and blocked: stood upright on the road, the block lifted.
    c.pos = matrixFromPosAngles(qvVector(5, 5, 1), 0.7, 0.2, 1.6);
    c.invPos = inverse(c.pos);
    c.blockedFlag = 1;
    ASSERT_EQ(c.isTippedOver(), 1);
    // The result is 0 when the body had to be righted. The yaw of 0.7 survives, pitch and roll do
    // not, and a reset is requested as well.
    EXPECT_EQ(c.setUpright(), 0);
    EXPECT_NEAR(c.pos.row[2].z, 1.0f, 1e-5);
    EXPECT_NEAR(c.pos.row[3].z, rideHeight(c), 1e-4);
    EXPECT_NEAR(c.shownAngles[0], 0.7f, 1e-5);
    EXPECT_EQ(c.blockedFlag, 0);
    EXPECT_EQ(c.cmd.resetRequest, 1);
}

TEST_F(PlacementTest, TheSpinSettersAgree) {
    auto car = scene_.build(v_.lorry, FixtureRoad::asphalt, 0.8f);
    _Car_V& c = *car;
    // Turned about all three axes, so that a mix-up between body and world axes would show in the
    // round trip from momentum to spin and back.
    c.pos = matrixFromPosAngles(c.pos.row[3], 0.8, 0.1, -0.2);
    c.invPos = inverse(c.pos);
    const qvVector l(1200, -3400, 5600);
    c.set_iW(l);
    const qvVector w = c.W;
    c.set_W(w);
    // Momentum in the thousands goes through two single-precision conversions, hence the wide
    // tolerance.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(c.L[k], l[k], 0.05f) << k;
    EXPECT_FLOAT_EQ(c.shownW.x, w.x);

    c.set_V(qvVector(3, 4, 0));
    EXPECT_FLOAT_EQ(c.shownSpeed, 5.0f);
    EXPECT_FLOAT_EQ(c.groundSpeed, 5.0f);
}

// Unlike placeOnGround, settling moves pos but leaves pos0 where the step began. The static loads
// are set anew as share × mass × 10.
TEST_F(PlacementTest, SettlingKeepsTheStepStartAndStandsOnTheRoad) {
    auto lorry = scene_.build(v_.lorry, FixtureRoad::asphalt);
    _Car_V& c = *lorry;
    const qvMatrix start = c.pos;
    c.settleOnGround(scene_.road.room, translationMatrix(2, 3, 1.5f));
    EXPECT_FLOAT_EQ(c.pos0.row[3].x, start.row[3].x);
    EXPECT_FLOAT_EQ(c.pos0.row[3].z, start.row[3].z);
    EXPECT_NEAR(c.pos.row[3].x, 2.0f, 1e-3);
    EXPECT_NEAR(c.pos.row[3].z, rideHeight(c), 1e-3);
    EXPECT_EQ(c.anyWheelOff, 0);
    EXPECT_FLOAT_EQ(c.shownPos.row[3].y, c.pos.row[3].y);
    // Placed anew: the static loads of the vehicle's load shares.
    for (int i = 0; i < c.NUM_W; ++i) EXPECT_FLOAT_EQ(c.staticLoad[i], c.loadShare[i] * c.mass * 10.0f) << i;
}

// While roomNotFound is set, getGround finds no contact for any wheel. Placing the body in a known
// room clears the flag, and every wheel finds the road again.
TEST_F(PlacementTest, APlacementGivesALostBodyItsRoomBack) {
    auto car = scene_.build(v_.car, FixtureRoad::asphalt);
    car->roomNotFound = 1;
    EXPECT_EQ(car->getGround(), 0);
    car->placeOnGround(2, scene_.road.room, translationMatrix(0, 10, 1));
    EXPECT_EQ(car->roomNotFound, 0);
    EXPECT_EQ(car->getGround(), car->NUM_W);
}

// The limit itself is allowed: exactly 100 passes in the test's own process, and 100.5 ends the
// child process with exit code 1, leaving the setter's name in the log.
TEST(PlacementDeathTest, AVelocityBeyond100IsFatal) {
    testkit::VehicleScene scene;
    auto car = scene.build(scene.vehicles.car, FixtureRoad::asphalt);
    car->set_V(qvVector(0, -100, 0));
    EXPECT_EXIT(car->set_V(qvVector(0, -100.5f, 0)), testing::ExitedWithCode(1), "");
    EXPECT_NE(scene.dir.read("warn.log").find("_Car_V::set_V"), std::string::npos);
}

}  // namespace
