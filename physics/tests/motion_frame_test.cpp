/*
 * Exercises the motion state that _Car_V derives from its velocity, spin and wheel flags:
 * readouts, steering, stopping, tipping and per-step summaries. The tests build a vehicle on the
 * fixture's asphalt, often write its fields directly, call one or a few steps of the model and
 * read the results back. Fields written directly leave the derived values stale, so the tests that
 * depend on those refresh them before going on.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/pos_angles.h"
#include "physics/car_v.h"
#include "testkit/vehicle_scene.h"

namespace {

using testkit::FixtureRoad;

// The steering angle at steer 1 without a pull, 45 degrees.
constexpr float kQuarterPi = 0.7853982f;

class MotionFrameTest : public testing::Test {
protected:
    void SetUp() override { car_ = scene_.build(scene_.vehicles.car, FixtureRoad::asphalt); }

    testkit::VehicleScene scene_;
    std::unique_ptr<_Car_V> car_;
};

TEST_F(MotionFrameTest, TheReadoutsSplitTheVelocityOnTheGround) {
    _Car_V& c = *car_;
    // The part on the ground is (3, 4, 0), of length 5, which gives the direction 3/5 = 0.6. The
    // full speed is sqrt(9 + 16 + 25), and vel is the share along the heading, here Y.
    c.set_V(qvVector(3, 4, 5));
    EXPECT_FLOAT_EQ(c.groundVelocity.x, 3.0f);
    EXPECT_FLOAT_EQ(c.groundVelocity.y, 4.0f);
    EXPECT_FLOAT_EQ(c.groundVelocity.z, 0.0f);
    EXPECT_FLOAT_EQ(c.groundSpeed, 5.0f);
    EXPECT_FLOAT_EQ(c.speed, std::sqrt(50.0f));
    EXPECT_FLOAT_EQ(c.vel, 4.0f);
    EXPECT_FLOAT_EQ(c.forwardVelocity.y, 4.0f);
    EXPECT_FLOAT_EQ(c.travelDirection.x, 0.6f);
    EXPECT_FLOAT_EQ(c.shownVel, 4.0f);
    // vel is signed: driving backwards makes it negative.
    c.set_V(qvVector(0, -2, 0));
    EXPECT_FLOAT_EQ(c.vel, -2.0f);
}

TEST_F(MotionFrameTest, NearlyAtRestTheTravelDirectionIsTheHeadingOnlyAfterAFrameReset) {
    _Car_V& c = *car_;
    // 0.005 lies between the two thresholds, so one and the same velocity yields its own direction
    // in set_V and the heading in the reset.
    const qvVector creep(0.005f, 0, 0);
    c.set_V(creep);
    EXPECT_FLOAT_EQ(c.travelDirection.x, 1.0f);  // threshold 0.001
    c.V = creep;
    c.stepMode = 1;
    c.resetKinematicState();
    EXPECT_FLOAT_EQ(c.travelDirection.y, 1.0f);  // threshold 0.01
    EXPECT_FLOAT_EQ(c.travelDirection.x, 0.0f);
}

TEST_F(MotionFrameTest, AJumpOrAStopOfTheSpeedDropsTheExternalForce) {
    _Car_V& c = *car_;
    struct Case {
        float from, to;
        bool cleared;
    };
    // Speed changes of 10, 19.1 and 5.5 drop the force and torque; changes of 3 and 1.5 leave
    // them.
    const Case cases[] = {
        {20, 10, true}, {20, 17, false}, {20, 0.9f, true}, {3, 8.5f, true}, {3, 1.5f, false}};
    for (const Case& k : cases) {
        // The starting speed goes in before the force and torque are loaded, because this call can
        // itself clear them.
        c.set_V(qvVector(0, k.from, 0));
        c.extraForce = qvVector(1, 2, 3);
        c.extraTorque = qvVector(4, 5, 6);
        c.set_V(qvVector(0, k.to, 0));
        EXPECT_EQ(length(c.extraForce) == 0.0f, k.cleared) << k.from << " -> " << k.to;
        EXPECT_EQ(length(c.extraTorque) == 0.0f, k.cleared) << k.from << " -> " << k.to;
    }
}

TEST_F(MotionFrameTest, TheSteeringAngleWithAPull) {
    _Car_V& c = *car_;
    struct Case {
        int pull;
        float steer, angle;
    };
    // A pull of one level shifts the steering by 0.2 of the lock towards its sign, and the sum
    // stays within the lock: 1 + 0.2 gives 1, -1 + 0.2 gives -0.8. At level 2 or 3 the driver's
    // input no longer counts and the angle stands at half the lock on the side of the pull.
    const Case cases[] = {
        {0, 1, kQuarterPi},           {0, -0.5f, -0.5f * kQuarterPi}, {1, 1, kQuarterPi},
        {1, -1, -0.8f * kQuarterPi},  {-1, 0, -0.2f * kQuarterPi},    {-2, 1, -0.5f * kQuarterPi},
        {-2, -1, -0.5f * kQuarterPi}, {3, 0, 0.5f * kQuarterPi},
    };
    for (const Case& k : cases) {
        c.damage[DC_STEERING].level = k.pull;
        c.cmd.steer = k.steer;
        EXPECT_NEAR(c.steeringAngle(), k.angle, 1e-6) << k.pull << " " << k.steer;
    }
}

TEST_F(MotionFrameTest, TheBicycleModel) {
    _Car_V& c = *car_;
    c.stepMode = 3;
    c.V = c.heading * 8.0f;
    // V was written directly, not through set_V, so the readouts must be refreshed before the turn
    // is computed. steeringGeometry and the wheel frames follow, since kinematicTurn comes last
    // and builds on them.
    c.updateKinematicReadouts();
    c.steerAngle = 0.0f;
    c.steeringGeometry();
    c.updateWheelFrames(qvMatrix());
    c.kinematicTurn();
    EXPECT_EQ(c.bodySlipAngle, 0.0f);
    EXPECT_EQ(length(c.turnYawRate), 0.0f);
    EXPECT_NEAR(c.turnVelocity.y, 8.0f, 1e-4);

    // Turning left: the yaw rate is v sin δ / l about the ground normal.
    c.steerAngle = 0.3f;
    c.steeringGeometry();
    EXPECT_NEAR(c.bodySlipAngle, std::atan(std::tan(0.3f) * c.rearAxleY / c.wheelBase), 1e-6);
    EXPECT_NEAR(c.sinSteerSlip, std::sin(0.3f - c.bodySlipAngle), 1e-6);
    // The wheel frames must be turned by the same angle as steerAngle, or the axle speeds would
    // not match the steering geometry.
    c.updateWheelFrames(rotationZ(0.3f));
    c.kinematicTurn();
    // The slower axle: the front one, which runs at an angle.
    const float v = c.frontAxleSpeed;
    EXPECT_LT(std::fabs(v), std::fabs(c.rearAxleSpeed));
    EXPECT_NEAR(c.turnYawRate.z, std::sin(0.3f) * v / c.wheelBase, 1e-5);
    EXPECT_GT(c.turnYawRate.z, 0.0f);
    EXPECT_NEAR(length(c.turnVelocity), std::fabs(v), 1e-4);
}

// The two vectors are treated in opposite ways: V keeps only its part along the normal, while L
// loses exactly that part, the yaw spin. The wheel flags are set beforehand so that their clearing
// shows.
TEST_F(MotionFrameTest, StoppingKeepsOnlyWhatIsAlongTheGroundNormal) {
    _Car_V& c = *car_;
    c.upNormal = normalize(qvVector(0, -0.2f, 1));
    c.V = qvVector(0.5f, -3, 1);
    c.L = qvVector(10, 20, 30);
    c.wheelSpin[1] = 1;
    c.wheelSliding[2] = 1;
    c.rearWheelsOff = 1;
    c.stopVehicle();
    EXPECT_NEAR(length(cross(c.V, c.upNormal)), 0.0f, 1e-5);
    EXPECT_NEAR(dot(c.L, c.upNormal), 0.0f, 1e-4);
    EXPECT_NEAR(c.vel, 0.0f, 1e-5);
    EXPECT_NEAR(c.groundSpeed, 0.0f, 1e-6);
    EXPECT_EQ(c.wheelSpin[1], 0);
    EXPECT_EQ(c.wheelSliding[2], 0);
    EXPECT_EQ(c.rearWheelsOff, 0);
    EXPECT_EQ(c.normalAcceleration, 10.0f);

    c.V = qvVector(1, 2, 3);
    c.L = qvVector(4, 5, 6);
    // Unlike stopVehicle this clears the whole of V and the step's start velocity V0, and it
    // leaves the yaw part of L alone.
    c.stopMotion();
    EXPECT_EQ(length(c.V), 0.0f);
    EXPECT_EQ(length(c.V0), 0.0f);
    EXPECT_FLOAT_EQ(c.L.z, 6.0f);
    EXPECT_FLOAT_EQ(c.apparentAcceleration.z, c.gravity.z);
}

// In mode 3 the reset removes only the spin about the vertical and copies the new L into L0, so
// the next step starts from the settled state. In mode 0 no spin is left at all.
TEST_F(MotionFrameTest, TheSettleRuleDropsTheYawSpin) {
    _Car_V& c = *car_;
    c.stepMode = 3;
    c.set_W(qvVector(0.1f, 0.2f, 0.3f));
    c.resetKinematicState();
    EXPECT_FLOAT_EQ(c.W.x, 0.1f);
    EXPECT_EQ(c.W.z, 0.0f);
    EXPECT_FLOAT_EQ(c.L0.y, c.L.y);
    c.stepMode = 0;
    c.resetKinematicState();
    EXPECT_EQ(length(c.W), 0.0f);
    EXPECT_EQ(length(c.L), 0.0f);
}

TEST_F(MotionFrameTest, TippedOverAndRecovering) {
    _Car_V& c = *car_;
    struct Case {
        float pitch, roll;
        int tipped;
    };
    // The body's up axis may lean until its vertical part is 0.17, about 80 degrees of roll. A
    // pitch of 1.3 still leaves cos 1.3 = 0.27, so nose-down has a stricter limit of its own;
    // nose-up at 1.2 passes.
    const float limitRoll = std::acos(0.17f);
    const Case cases[] = {
        {0, 0, 0},     {0, 1.5707964f, 1}, {0, limitRoll - 0.001f, 0}, {0, limitRoll + 0.001f, 1},
        {1.3f, 0, 1},  // the nose far down
        {-1.2f, 0, 0},
    };
    for (const Case& k : cases) {
        c.pos = matrixFromPosAngles(c.pos.row[3], 0.0, k.pitch, k.roll);
        EXPECT_EQ(c.isTippedOver(), k.tipped) << k.pitch << " " << k.roll;
    }
    // On its side and blocked: no recovery.
    c.pos = matrixFromPosAngles(c.pos.row[3], 0.0, 0.0, 1.5707964);
    // With the block set, tryRecover returns 0 and must change neither the flag nor the reset
    // request.
    c.blockedFlag = 1;
    c.cmd.resetRequest = 0;
    EXPECT_EQ(c.tryRecover(), 0);
    EXPECT_EQ(c.blockedFlag, 1);
    EXPECT_EQ(c.cmd.resetRequest, 0);
    // Lying on its side but not blocked: asks for a reset.
    c.blockedFlag = 0;
    EXPECT_EQ(c.tryRecover(), 1);
    EXPECT_EQ(c.cmd.resetRequest, 1);
}

TEST_F(MotionFrameTest, SummariesOfAThreeWheelerLeaveTheRearAlone) {
    auto trailer = scene_.build(scene_.vehicles.semiTrailer, FixtureRoad::asphalt + qvVector(20, 0, 0));
    _Car_V& c = *trailer;
    ASSERT_EQ(c.NUM_W, 3);
    // The rear flags are set by hand first: with three wheels the summaries must leave them as
    // they are, even though wheel 2 stands on the ground below.
    c.rearAxleLost = 1;
    c.rearWheelsOff = 1;
    c.wheelSliding[0] = c.wheelSliding[1] = 1;
    EXPECT_EQ(c.updateSlideSummary(), 1);
    EXPECT_EQ(c.frontAxleLost, 1);
    c.wheel[0].onGround = 0;
    c.wheel[1].onGround = 0;
    c.wheel[2].onGround = 1;
    c.wheelOff[2] = 0;
    EXPECT_EQ(c.updateWheelContactSummary(), 1);
    EXPECT_EQ(c.rearWheelsOff, 1);
    EXPECT_EQ(c.rearAxleLost, 1);
    EXPECT_EQ(c.anyWheelOff, 1);
    EXPECT_EQ(c.allWheelsOff, 0);
    // A wheel without ground under it hangs at its full travel.
    EXPECT_FLOAT_EQ(c.suspExt[0], c.susp[0]);
}

TEST_F(MotionFrameTest, TheStepStartAndTheReport) {
    _Car_V& c = *car_;
    c.V = qvVector(1, 2, 3);
    c.wheel[1].point = qvVector(7, 8, 9);
    c.suspExt[2] = 0.05f;
    c.rememberStepStart();
    EXPECT_FLOAT_EQ(c.V0.y, 2.0f);
    EXPECT_FLOAT_EQ(c.wheelPrev[1].point.y, 8.0f);
    EXPECT_FLOAT_EQ(c.suspExtPrev[2], 0.05f);
    EXPECT_EQ(c.room0, c.room);

    // Far beyond the dial: the dial value stops at the record's first tach scale entry, while
    // shownTach passes the raw number on.
    c.T.tach = 1e6f;
    // Each damaged rim sets the bit of its wheel whatever its level, so wheels 1 and 3 give binary
    // 1010.
    c.damage[DC_RIM + 1].level = 1;
    c.damage[DC_RIM + 3].level = 2;
    c.damage[DC_GEAR_BOX].level = 1;
    c.T.gear = 0;
    c.reformPose();
    EXPECT_FLOAT_EQ(c.shownTachDial, c.record().tachScale[0]);
    EXPECT_FLOAT_EQ(c.shownTach, 1e6f);
    EXPECT_EQ(c.shownWheelDamage, 0b1010);
    EXPECT_EQ(c.shownGearBoxDamage, 1);
    EXPECT_EQ(c.shownGear, 0);
    EXPECT_FLOAT_EQ(c.shownAttach[3].y, c.T.attach[3].y);
    // A sheared placement comes back orthonormal.
    c.pos.row[0] = qvVector(1, 0.01f, 0);
    c.reformPose();
    EXPECT_NEAR(length(c.pos.row[0]), 1.0f, 1e-6);
    EXPECT_NEAR(dot(c.pos.row[0], c.pos.row[1]), 0.0f, 1e-6);
}

}  // namespace
