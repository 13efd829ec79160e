/*
 * Checks the vehicle step that moves the body once per frame, on a fixture lorry in a small scene.
 * A test sets velocity, pedals, contacts or flags, moves the clock and then calls run1, which
 * takes its step length from the time passed; the results are read from the vehicle's own fields.
 * The clock must move before each run1. The last test provokes a fatal exit and reads the log it
 * leaves.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/pos_angles.h"
#include "physics/car_v.h"
#include "platform/crt.h"
#include "render/group_nodes.h"
#include "testkit/vehicle_scene.h"

namespace single_pass_step_test {

using testkit::FixtureRoad;

constexpr float kDegrees = 0.017453292f;

class SinglePassStepTest : public testing::Test {
protected:
    void SetUp() override {
        // A fixed seed makes whatever the vehicle draws from the runtime's generator repeatable.
        platform::crtSrand(1);
        lorry_ = scene_.build(scene_.vehicles.lorry, FixtureRoad::asphalt);
        lorry_->stepMode = 1;
        // Past the hold of a vehicle just placed.
        scene_.clock.advance(1.0);
        scene_.clock.setStep(0.02);
    }

    // Angle of the forward axis from +Y, positive to the left: a heading along -X gives atan2(-1,
    // 0) = -90 degrees, negated to +90.
    float yaw() const { return -std::atan2(lorry_->pos.row[1].x, lorry_->pos.row[1].y); }

    testkit::VehicleScene scene_;
    // Declared after the scene so that it is destroyed first, while the scene still exists.
    std::unique_ptr<_Car_V> lorry_;
};

TEST_F(SinglePassStepTest, WithoutSteeringNothingTurns) {
    _Car_V& c = *lorry_;
    c.set_V(c.heading * 10.0f);
    const float before = yaw();
    scene_.clock.tick();
    c.run1();
    EXPECT_EQ(length(c.kinematicYawRate), 0.0f);
    EXPECT_EQ(length(c.steeringForce), 0.0f);
    EXPECT_NEAR(yaw(), before, 1e-6);
    EXPECT_NEAR(c.pos.row[3].y, 10.0f * 0.02f, 2e-3);
}

TEST_F(SinglePassStepTest, WithTheFrontWheelsInTheAirTheSteeringDoesNotTurnTheBody) {
    _Car_V& c = *lorry_;
    c.set_V(c.heading * 10.0f);
    c.cmd.analogSteering = 1;
    c.cmd.analogSteer = 1.0f;
    c.wheel[0].onGround = c.wheel[1].onGround = 0;
    const float before = yaw();
    scene_.clock.tick();
    c.run1();
    EXPECT_EQ(length(c.kinematicYawRate), 0.0f);
    EXPECT_NEAR(yaw(), before, 1e-6);

    // Back on the ground (a wheel lands at its second hit) the same lock
    // turns it left.
    for (int f = 0; f < 3; ++f) {
        scene_.clock.tick();
        c.run1();
    }
    EXPECT_EQ(c.frontWheelsOff, 0);
    EXPECT_GT(c.kinematicYawRate.z, 0.0f);
    EXPECT_GT(yaw(), before + 1e-3f);
}

TEST_F(SinglePassStepTest, TheLongestFrameIsOneStep) {
    auto fast = scene_.build(scene_.vehicles.lorry, FixtureRoad::track);
    _Car_V& c = *fast;
    c.stepMode = 1;
    scene_.clock.tick();
    c.run1();
    c.V = c.heading * 140.0f;
    // Taken after the settling step, so only the long frame counts: 140 m/s for 0.25 s is 35 m.
    // The speed stays under the step's limit of 150.
    const qvVector start = c.pos.row[3];
    scene_.clock.advance(0.25);
    c.run1();
    EXPECT_NEAR(c.pos.row[3].y - start.y, 35.0f, 0.1f);
    EXPECT_NEAR(c.pos.row[3].z, start.z, 0.01f);
}

TEST_F(SinglePassStepTest, AReversingVehicleKeepsGoingBackwardsAlongItsHeading) {
    _Car_V& c = *lorry_;
    // Backwards at 5 m/s with 1 m/s of side slip. The step must remove the slip without turning
    // the speed forwards.
    c.set_V(c.heading * -5.0f + c.pos.row[0] * 1.0f);
    scene_.clock.tick();
    c.run1();
    EXPECT_LT(dot(c.V, c.heading), -4.5f);
    EXPECT_NEAR(length(cross(c.V, c.heading)), 0.0f, 1e-3);
}

TEST_F(SinglePassStepTest, TheFramesContactsPushOnceAndAreEmptied) {
    _Car_V& c = *lorry_;
    const qvVector push = c.heading * c.mass;  // 1 m/s² along the heading
    c.addContact(qvVector(0, 0, -1), push, qvVector());
    scene_.clock.tick();
    c.run1();
    // A force of mass times 1 m/s² over 0.02 s adds 0.02 m/s.
    EXPECT_NEAR(c.vel, 0.02f, 1e-4);
    EXPECT_EQ(c.cmd.contactCount, 0);
    EXPECT_EQ(length(c.cmd.contactForce[0]), 0.0f);
    // Emptying resets the count and the force but leaves the old point, so a reader must go by
    // contactCount.
    EXPECT_FLOAT_EQ(c.cmd.contactPoint[0].z, -1.0f);
}

TEST_F(SinglePassStepTest, ASlowBrakedVehicleStopsAndStays) {
    _Car_V& c = *lorry_;
    c.set_V(c.heading * 0.05f);
    c.cmd.brakeKey = 2;
    for (int f = 0; f < 10; ++f) {
        scene_.clock.tick();
        c.run1();
        // Checked in every frame, so a body that stops and then creeps off again fails too.
        EXPECT_EQ(length(c.V), 0.0f) << f;
    }
}

TEST_F(SinglePassStepTest, OnASlopeHalfItsPullMovesTheBody) {
    _Car_V& c = *lorry_;
    c.placeOnGround(2, scene_.road.room, translationMatrix(FixtureRoad::rampPoint(40) + qvVector(0, 0, 1)));
    scene_.clock.tick();
    c.run1();
    const float slope = FixtureRoad::kRampDegrees * kDegrees;
    // Negative because the ramp rises along the heading and the lorry rolls back. A slope of 10
    // degrees, for example, would give -0.5 * 9.8 * 0.174 * 0.02, about -0.017 m/s.
    EXPECT_NEAR(c.vel, -0.5f * 9.8f * std::sin(slope) * 0.02f, 2e-3);
}

TEST_F(SinglePassStepTest, ATippedOverBodyIsBlockedWithItsContactsKept) {
    _Car_V& c = *lorry_;
    c.set_Pos(c.room, matrixFromPosAngles(c.pos.row[3], 0.0, 0.0, 1.5707964));
    c.addContact(qvVector(), qvVector(1, 0, 0), qvVector());
    scene_.clock.tick();
    c.run1();
    EXPECT_EQ(c.blockedFlag, 1);
    // Unlike the normal step, a blocked one does not consume the contact, and it sets each wheel's
    // extension to its full susp value.
    EXPECT_EQ(c.cmd.contactCount, 1);
    for (int i = 0; i < c.NUM_W; ++i) EXPECT_FLOAT_EQ(c.suspExt[i], c.susp[i]) << i;
}

TEST_F(SinglePassStepTest, TheStepClearsTheFramesHitsAndBreakdownEvent) {
    _Car_V& c = *lorry_;
    c.breakdownFlag = 1;
    c.steerKick = 3;
    c.hardHitImpulse[2] = 500;
    c.lastHitSubstep = 2;
    scene_.clock.tick();
    c.run1();
    EXPECT_EQ(c.breakdownFlag, 0);
    EXPECT_EQ(c.steerKick, 0);
    EXPECT_EQ(c.hardHitImpulse[2], 0);
    EXPECT_EQ(c.lastHitSubstep, 0);
}

}  // namespace single_pass_step_test

namespace single_pass_step_test {

// The suffix DeathTest makes the test framework run this suite ahead of the ordinary ones.
class SinglePassStepDeathTest : public SinglePassStepTest {};

TEST_F(SinglePassStepDeathTest, AVelocityBeyondTheStepsLimitIsFatal) {
    _Car_V& c = *lorry_;
    c.V = c.heading * 151.0f;
    scene_.clock.tick();
    // The call runs in a child process, so its exit spares the test. The empty pattern accepts any
    // error output; the message is checked in the log file the child leaves behind.
    EXPECT_EXIT(c.run1(), testing::ExitedWithCode(1), "");
    EXPECT_NE(scene_.dir.read("warn.log").find("_Car_V::run1 #1\nCheck_V: lenVxy>150.000000"),
              std::string::npos);
}

}  // namespace single_pass_step_test
