#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "physics/car_v.h"
#include "physics/fatal_report.h"
#include "render/group_nodes.h"
#include "testkit/vehicle_scene.h"

namespace {

using testkit::FixtureRoad;

class GroundContactTest : public testing::Test {
protected:
    // Moves the body by d, as a step would have.
    static void move(_Car_V& c, const qvVector& d) {
        c.rememberStepStart();
        c.pos.row[3] += d;
        c.invPos = inverse(c.pos);
    }

    testkit::VehicleScene scene_;
    const testkit::FixtureVehicles& v_ = scene_.vehicles;
};

TEST_F(GroundContactTest, EveryWheelOfALorryFindsTheAsphalt) {
    auto lorry = scene_.build(v_.lorry, FixtureRoad::asphalt);
    _Car_V& c = *lorry;
    const int before = CarV_get_ground_num;
    EXPECT_EQ(c.getGround(), 6);
    EXPECT_GE(CarV_get_ground_num - before, 6);
    EXPECT_NEAR(c.meanGrip, 0.84f, 1e-5);
    EXPECT_FLOAT_EQ(c.normalSum.z, 1.0f);
    EXPECT_FLOAT_EQ(c.upNormal.z, 1.0f);
    EXPECT_EQ(c.allCoplanar, 1);
    EXPECT_EQ(c.anyGroupOff, 0);
    EXPECT_EQ(c.inWater, 0);
    EXPECT_NEAR(c.maxContactExt, 0.75f * c.susp[0], 1e-4);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(c.contactExt[i], 0.75f * c.susp[i], 1e-4) << i;
}

TEST_F(GroundContactTest, ALandingWheelTakesGroundOneProbeAfterItsFirstHit) {
    auto car = scene_.build(v_.car, FixtureRoad::asphalt);
    _Car_V& c = *car;
    // Wheel 2 comes down from the air.
    c.wheel[2].onGround = 0;
    c.wheel[2].extrapolated = 0;
    EXPECT_EQ(c.getGround(), 3);
    EXPECT_EQ(c.wheelOff[2], 1);
    EXPECT_EQ(c.wheel[2].onGround, 0);
    EXPECT_EQ(c.wheel[2].extrapolated, 1);  // the hit is noted
    EXPECT_EQ(c.getGround(), 4);
    EXPECT_EQ(c.wheelOff[2], 0);
    EXPECT_EQ(c.wheel[2].onGround, 1);
    EXPECT_EQ(c.wheel[2].extrapolated, 0);
}

TEST_F(GroundContactTest, AWheelWithoutGroundHangsAKilometreDown) {
    auto car = scene_.build(v_.car, FixtureRoad::asphalt);
    _Car_V& c = *car;
    // Over the gap between the asphalt and the ice, with no contact before.
    move(c, qvVector(125, 0, 0));
    for (int i = 0; i < c.NUM_W; ++i) c.wheel[i].onGround = 0;
    EXPECT_EQ(c.getGround(), 0);
    for (int i = 0; i < c.NUM_W; ++i) {
        EXPECT_EQ(c.wheelOff[i], 1) << i;
        EXPECT_EQ(c.contactExt[i], 1000.0f) << i;
        EXPECT_EQ(c.staticLoad[i], 0.0f) << i;
        EXPECT_FLOAT_EQ(c.suspExt[i], c.susp[i]) << i;
        EXPECT_EQ(length(c.wheel[i].normal), 0.0f) << i;
        EXPECT_LT(c.wheelPoint[i].z, -999.0f) << i;
    }
    EXPECT_EQ(c.allWheelsOff, 1);
    EXPECT_EQ(c.anyGroupOff, 1);
    EXPECT_FLOAT_EQ(c.upNormal.z, 1.0f);
}

TEST_F(GroundContactTest, AWheelKeepsItsLastPlaneWhileItIsWithinReach) {
    auto car = scene_.build(v_.car, FixtureRoad::asphalt);
    _Car_V& c = *car;
    c.getGround();
    // Off the road's edge at the same height: the plane is carried on.
    move(c, qvVector(125, 0, 0));
    EXPECT_EQ(c.getGround(), 4);
    for (int i = 0; i < c.NUM_W; ++i) {
        EXPECT_EQ(c.wheel[i].onGround, 1) << i;
        EXPECT_EQ(c.wheel[i].extrapolated, 1) << i;
        EXPECT_NEAR(c.wheel[i].point.z, 0.0f, 1e-4) << i;
    }
    // An extrapolated plane is not carried further.
    move(c, qvVector(0, 1, 0));
    EXPECT_EQ(c.getGround(), 0);

    // A real plane out of reach is lost, its normal kept.
    auto other = scene_.build(v_.car, FixtureRoad::asphalt);
    move(*other, qvVector(125, 0, 2));
    EXPECT_EQ(other->getGround(), 0);
    EXPECT_EQ(other->wheel[0].onGround, 0);
    EXPECT_EQ(other->wheel[0].extrapolated, 0);
    EXPECT_FLOAT_EQ(other->wheel[0].normal.z, 1.0f);
}

TEST_F(GroundContactTest, WaterCarriesTheWeightAndDrownsThePlayer) {
    auto car = scene_.build(v_.car, FixtureRoad::pool);
    _Car_V& c = *car;
    c.V = qvVector(0, 2, 0);
    EXPECT_EQ(c.getGround(), 4);
    EXPECT_EQ(c.inWater, 1);
    EXPECT_NEAR(c.waterDepth, FixtureRoad::kPoolDepth, 0.01f);
    EXPECT_NEAR(c.gravity.z, -9.8f * 0.2f, 1e-4);  // 80 % carried at 2 m and more
    EXPECT_FLOAT_EQ(c.shownGravity.z, c.gravity.z);
    EXPECT_NEAR(c.extraForce.y, -2.0f * 1000.0f * 2.0f, 1e-2);
    EXPECT_EQ(c.blockedFlag, 0);

    // Lower in the water: the player's vehicle is stuck past 3 m.
    c.cmd.playerDriven = 1;
    EXPECT_EQ(c.getGround(), 4);
    EXPECT_EQ(c.blockedFlag, 0);
    move(c, qvVector(0, 0, -1));
    c.getGround();
    EXPECT_NEAR(c.waterDepth, FixtureRoad::kPoolDepth + 1.0f, 0.01f);
    EXPECT_EQ(c.blockedFlag, 1);

    // Out of the water all is as before.
    auto dry = scene_.build(v_.car, FixtureRoad::asphalt);
    dry->getGround();
    EXPECT_EQ(dry->inWater, 0);
    EXPECT_FLOAT_EQ(dry->gravity.z, -9.8f);
    EXPECT_EQ(length(dry->extraForce), 0.0f);
}

TEST_F(GroundContactTest, AWheelThatDoesNotTouchTheRoadStandsOnTheMeanGround) {
    auto car = scene_.build(v_.car, FixtureRoad::asphalt);
    _Car_V& c = *car;
    c.T.touching[3] = 0;
    c.wheel[3].query.hitTag = nullptr;
    EXPECT_EQ(c.getGround(), 4);
    EXPECT_EQ(c.wheel[3].onGround, 1);
    EXPECT_NEAR(c.wheel[3].point.z, 0.0f, 1e-4);
    // Under its own mount, with the surface of the first touching wheel.
    const qvVector under = c.pos.transformPoint(c.T.attach[3]);
    EXPECT_NEAR(c.wheel[3].point.x, under.x, 1e-4);
    EXPECT_NEAR(c.wheel[3].point.y, under.y, 1e-4);
    EXPECT_EQ(c.wheel[3].query.hitTag, c.wheel[0].query.hitTag);

    // Nobody touches: the wheels only carry their planes on.
    for (int i = 0; i < 4; ++i) c.T.touching[i] = 0;
    EXPECT_EQ(c.getGround(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c.wheel[i].extrapolated, 1) << i;
}

TEST_F(GroundContactTest, TheGroundNormalOfWheelsOnNoOnePlane) {
    auto car = scene_.build(v_.car, FixtureRoad::asphalt);
    _Car_V& c = *car;
    // Contacts on a plane rising 0.1 per metre of y, each reported level
    // (a stepped road): the pairs are not coplanar.
    for (int i = 0; i < 4; ++i) {
        const qvVector& a = c.T.attach[i];
        c.wheel[i].point = qvVector(a.x, a.y, 0.1f * a.y);
        c.wheel[i].normal = unitZ;
        c.wheel[i].onGround = 1;
        c.wheelOff[i] = 0;
    }
    c.normalSum = unitZ;
    c.anyGroupOff = 0;
    c.maxContactExt = 0.2f;
    c.updateCoplanarity();
    EXPECT_EQ(c.coplanarPair[0], 0);
    EXPECT_EQ(c.coplanarPair[1], 1);  // across the axle
    EXPECT_EQ(c.allCoplanar, 0);
    c.groundNormal(1);
    const qvVector tilted = normalize(qvVector(0, -0.1f, 1));
    EXPECT_NEAR(dot(c.upNormal, tilted), 1.0f, 1e-6);

    // Diagonal wheels without ground: no triangle, the wheels' mean normal
    // (with and without the flag).
    c.wheel[0].onGround = c.wheel[3].onGround = 0;
    c.groundNormal(0);
    EXPECT_FLOAT_EQ(c.upNormal.z, 1.0f);
    c.groundNormal(1);
    EXPECT_FLOAT_EQ(c.upNormal.z, 1.0f);

    // A group off and hanging high: the mean normal too.
    c.wheel[0].onGround = c.wheel[3].onGround = 1;
    c.anyGroupOff = 1;
    c.maxContactExt = 2.0f;
    c.groundNormal(1);
    EXPECT_FLOAT_EQ(c.upNormal.z, 1.0f);
}

TEST_F(GroundContactTest, TheLeadingAxleCarriesItsGroundToTheOthers) {
    auto lorry = scene_.build(v_.lorry, FixtureRoad::asphalt);
    _Car_V& c = *lorry;
    const int before = CarV_get_ground_num;
    EXPECT_EQ(c.findWheelGround(c.pos), 6);
    // Only the front axle was asked (three tries at most each).
    EXPECT_LE(CarV_get_ground_num - before, 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(c.wheelPoint[i].z, 0.0f, 1e-4) << i;
        EXPECT_NEAR(c.staticLoad[i], c.mass / 6.0f * 9.8f, 1e-1) << i;
        EXPECT_NEAR(c.suspExt[i], 0.75f * c.susp[i], 1e-4) << i;
    }
    EXPECT_NEAR(c.groundPoint.z, 0.0f, 1e-4);
    EXPECT_NEAR(c.groundPoint.y, c.pos.transformPoint(qvVector(0, -1.1f, 0)).y, 0.5f);
    EXPECT_FLOAT_EQ(c.upNormal.z, 1.0f);

    // A semitrailer's support is its front.
    auto trailer = scene_.build(v_.semiTrailer, FixtureRoad::asphalt + qvVector(20, 0, 0));
    trailer->findWheelGround(trailer->pos);
    trailer->wheelOff[2] = 1;
    trailer->wheel[2].onGround = 0;
    trailer->findWheelGround(trailer->pos);
    EXPECT_EQ(trailer->frontWheelsOff, trailer->wheelOff[2]);
    EXPECT_EQ(trailer->rearWheelsOff, 0);
}

TEST_F(GroundContactTest, TheBodySweepsOnAlongAWall) {
    auto lorry = scene_.build(v_.lorry, FixtureRoad::asphalt + qvVector(90, 0, 0));
    _Car_V& c = *lorry;
    const float r = c.wheelSpan;
    // Free: carried on by its last displacement.
    move(c, qvVector(0, 3, 0));
    EXPECT_EQ(c.sweepBody(), 1);
    EXPECT_NEAR(c.pos.row[3].y, 6.0f, 1e-4);

    // Toward the wall at an angle: it slides along, pushed off.
    c.pos.row[3] = qvVector(FixtureRoad::wallX - r - 4.0f, 0, 1);
    c.invPos = inverse(c.pos);
    move(c, qvVector(3, 3, 0));
    EXPECT_EQ(c.sweepBody(), 1);
    EXPECT_LT(c.pos.row[3].x + r, FixtureRoad::wallX);
    EXPECT_NEAR(c.pos.row[3].y, 6.0f, 1e-3);
}

TEST_F(GroundContactTest, TheRoadTraceWritesEveryHit) {
    auto car = scene_.build(v_.car, FixtureRoad::asphalt);
    roadTraceLevel = 2;
    car->getGround();
    roadTraceLevel = 0;
    const std::string log = scene_.dir.read("warn.log");
    EXPECT_NE(log.find("test_car getGround for Pos="), std::string::npos);
    EXPECT_NE(log.find("NUM_W=4"), std::string::npos);
    EXPECT_NE(log.find("\n 3 road 1-1 "), std::string::npos);
}

}  // namespace
