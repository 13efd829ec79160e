/*
 * Checks the tyre forces from the bare slip curve up to the limits on a whole step. A car from the
 * test scene is put on a chosen road patch; its velocity and spin go through the kinematic
 * readouts into the wheel frames, and these feed the longitudinal and side forces. The forces are
 * then summed and trimmed by limitStepForces. All of this state lives on the car, so a test that
 * changes the motion has to refresh the readouts and then the frames before asking for forces.
 */
#include "physics/slip_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "physics/car_v.h"
#include "testkit/vehicle_scene.h"

namespace {

using testkit::FixtureRoad;

TEST(SlipCurveTest, PinnedPoints) {
    struct Case {
        int type;
        float a, v, value;
    };
    const float sixth = 0.52359878f;  // sin = 0.5
    // Type 3 shows how the expected values are made: the sine of 0.10016742 is 0.1, and 0.3 + 0.1
    // / 0.15643 * 0.7 is about 0.747. The two entries at 0.1 and -0.1 for type 7 pin that the sign
    // of the angle doesn't matter.
    const Case cases[] = {
        {7, 0.1f, 20, 0.98381f},
        {7, -0.1f, 20, 0.98381f},
        {7, 0.3f, 20, 1.05414f},
        {7, 1.5707964f, 0, 0.72754f},
        {7, 0.17f, 40, 1.10222f},
        {7, 0.0f, 20, 0.0f},
        {0, sixth, 0, 1.25f},
        {1, sixth, 0, 0.775f},
        {2, sixth, 0, 0.8f},
        {3, 0.10016742f, 0, 0.3f + 0.1f / 0.15643f * 0.7f},
        {3, sixth, 0, 1.0f},
        {4, sixth, 0, 1.25f},
        {5, 0.1f, 0, 3.0f * (0.01f / (2.1f * 0.04f) + 0.05f)},
        {6, 0.05f, 0, 0.0f},
        {6, 0.2f, 0, 1.0f},
        {8, 0.3f, 0, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(slipCurve(c.type, c.a, c.v), c.value, 1e-4) << c.type << " " << c.a;
    // Type 7 peaks, then falls as 7 / (|a| + 6).
    EXPECT_LT(slipCurve(7, 0.6f, 20), slipCurve(7, 0.3f, 20));
    // At an angle of 3 the falling branch gives 7 / (3 + 6), about 0.778.
    EXPECT_NEAR(slipCurve(7, 3.0f, 1000), 7.0f / 9.0f, 1e-3);
}

class WheelForcesTest : public testing::Test {
protected:
    // A car at rest on `where`, its wheel frames built in full dynamics at
    // velocity v along its heading.
    std::unique_ptr<_Car_V> carOn(const qvVector& where, float v = 0.0f) {
        auto car = scene_.build(scene_.vehicles.car, where);
        // The ground comes before the frames, because the grip limits set there depend on the
        // surface found under each wheel.
        car->getGround();
        car->stepMode = 3;
        roll(*car, v);
        return car;
    }
    static void roll(_Car_V& c, float v) {
        c.V = c.heading * v;
        c.speed = -1.0f;  // a fresh start of the readouts
        c.updateKinematicReadouts();
        c.updateWheelFrames(qvMatrix());
    }

    testkit::VehicleScene scene_;
};

TEST_F(WheelForcesTest, TheFramesOfTheSinglePassRollAlongTheHeading) {
    auto car = carOn(FixtureRoad::asphalt);
    _Car_V& c = *car;
    c.stepMode = 1;
    roll(c, -4.0f);
    for (int i = 0; i < c.NUM_W; ++i) {
        // Driving backwards at 4 m/s, the wheel speed is a magnitude and stays positive. The
        // rolling direction turns round with the motion, while curseWVO keeps pointing to the
        // front.
        EXPECT_FLOAT_EQ(c.wheelSpeed[i], 4.0f);
        EXPECT_FLOAT_EQ(c.rollDir[i].y, -1.0f);
        EXPECT_FLOAT_EQ(c.curseWVO[i].y, 1.0f);
        EXPECT_EQ(c.slipAngle[i], 0.0f);
        EXPECT_FLOAT_EQ(c.gripLimit[i], c.staticLoad[i] * c.surfaceGrip[i]);
    }
}

TEST_F(WheelForcesTest, TheFramesOfFullDynamicsSeeTheSpinAndTheSteering) {
    auto car = carOn(FixtureRoad::asphalt);
    _Car_V& c = *car;
    // Turning on the spot at 1 rad/s: the front wheels move to the left,
    // the rear ones to the right.
    c.L = mulComponents(qvVector(0, 0, 1), c.I);
    roll(c, 0.0f);
    EXPECT_LT(c.vw[0].x, 0.0f);
    EXPECT_GT(c.vw[2].x, 0.0f);
    // At 1 rad/s the speed equals the distance from the vertical axis, so the height of the wheel
    // is taken out first.
    EXPECT_NEAR(c.wheelSpeed[0], length(c.restPoint[0] - qvVector(0, 0, c.restPoint[0].z)), 1e-3);

    // Steering by 0.2 rad at speed: the steered wheels slip, the others not.
    c.L = qvVector();
    c.V = c.heading * 10.0f;
    c.updateKinematicReadouts();
    c.updateWheelFrames(rotationZ(0.2f));
    EXPECT_NEAR(std::fabs(c.slipAngle[0]), 0.2f, 1e-4);
    EXPECT_NEAR(c.slipAngle[2], 0.0f, 1e-6);
    EXPECT_NEAR(c.rollCos[0], std::cos(0.2f), 1e-5);
    // The lateral direction opposes the slip.
    EXPECT_LT(dot(c.latDir[0], c.contactDir[0] - c.curseWVO[0]), 0.0f);
}

TEST_F(WheelForcesTest, FullThrottleOnIceSpinsTheDrivenWheels) {
    auto car = carOn(FixtureRoad::ice);
    _Car_V& c = *car;
    // The grip is the road's friction times 1.4. Checking it first makes sure the car really
    // stands on ice, as otherwise the drive force might not break the wheels loose.
    ASSERT_NEAR(c.surfaceGrip[0], FixtureRoad::kIceFriction * 1.4f, 1e-5);
    c.T.driveForce = 7000.0f;
    c.wheelLongitudinalForces(c.staticLoad);
    for (int i = 0; i < c.NUM_W; ++i) {
        // G is the most the wheel can pass on. A spinning wheel delivers exactly this, however
        // much more the engine gives.
        const float G = c.surfaceGrip[i] * c.staticLoad[i];
        if (c.T.driving[i]) {
            EXPECT_EQ(c.wheelSpin[i], 1) << i;
            EXPECT_EQ(c.wheelSliding[i], 1) << i;
            EXPECT_NEAR(c.driveForceVec[i].y, G, 1e-2) << i;
        } else {
            EXPECT_EQ(c.wheelSpin[i], 0) << i;
            EXPECT_EQ(length(c.driveForceVec[i]), 0.0f) << i;
        }
    }
    EXPECT_EQ(c.frontAxleLost, 1);

    // And they turn visibly faster than the road runs.
    c.T.gear = 2;
    c.T.tach = c.T.tachMax;
    c.run2();
    // The car stands still, so the whole turn is wheelspin: a rim speed of 6 divided by the
    // radius, over a step of 0.02. Forward rolling counts as negative, and wheel 2 isn't driven
    // and stays at rest.
    EXPECT_NEAR(c.wheelTurn[0], -6.0f / c.T.rw[0] * 0.02f, 1e-5);
    EXPECT_EQ(c.wheelTurn[2], 0.0f);
}

TEST_F(WheelForcesTest, AModerateDriveGripsAndPassesWhole) {
    auto car = carOn(FixtureRoad::asphalt);
    _Car_V& c = *car;
    c.T.driveForce = 1000.0f;
    // The return value is the total brake force, which is zero here although the wheels are
    // driven.
    EXPECT_EQ(c.wheelLongitudinalForces(c.staticLoad), 0.0f);
    float sum = 0.0f;
    for (int i = 0; i < c.NUM_W; ++i) {
        EXPECT_EQ(c.wheelSpin[i], 0) << i;
        sum += c.driveForceVec[i].y;
    }
    // With no wheel spinning nothing is lost, so the shares of the driven wheels add up to the
    // full drive force.
    EXPECT_NEAR(sum, 1000.0f, 0.1f);
    EXPECT_EQ(c.braking, 0);
}

TEST_F(WheelForcesTest, BrakesHoldAgainstTheMotionEitherWay) {
    for (float v : {10.0f, -10.0f}) {
        auto car = carOn(FixtureRoad::asphalt, v);
        _Car_V& c = *car;
        c.cmd.brake = 0.3f;
        const float total = c.wheelLongitudinalForces(c.staticLoad);
        float expected = 0.0f;
        for (int i = 0; i < c.NUM_W; ++i) {
            EXPECT_EQ(c.wheelSpin[i], 0) << i;
            // The product is negative when force and velocity point opposite ways, so one check
            // covers both directions of travel.
            EXPECT_LT(c.brakeForceVec[i].y * v, 0.0f) << v << " " << i;
            EXPECT_NEAR(std::fabs(c.brakeForceVec[i].y), 0.3f * c.T.maxLoad[i], 1e-2) << i;
            expected += 0.3f * c.T.maxLoad[i];
        }
        EXPECT_NEAR(total, expected, 0.1f);
        EXPECT_EQ(c.braking, 1);
    }
}

TEST_F(WheelForcesTest, FullBrakeOnIceLocksTheWheels) {
    auto car = carOn(FixtureRoad::ice, 10.0f);
    _Car_V& c = *car;
    c.cmd.brake = 1.0f;
    // A turn other than zero is set beforehand; otherwise the zero found later wouldn't prove that
    // locking stops the wheel.
    for (int i = 0; i < c.NUM_W; ++i) c.wheelTurn[i] = 0.3f;
    c.wheelLongitudinalForces(c.staticLoad);
    for (int i = 0; i < c.NUM_W; ++i) {
        const float G = c.surfaceGrip[i] * c.staticLoad[i];
        EXPECT_EQ(c.wheelSpin[i], -1) << i;
        EXPECT_EQ(c.wheelTurn[i], 0.0f) << i;
        EXPECT_NEAR(c.brakeForceVec[i].y, -G, 1e-2) << i;
    }
    // Locked wheels stand still through the wheel step.
    c.run2();
    for (int i = 0; i < c.NUM_W; ++i) EXPECT_EQ(c.wheelTurn[i], 0.0f) << i;

    // Below 1 m/s the wheel is not flagged, and slides by its speed.
    roll(c, 0.5f);
    c.wheelLongitudinalForces(c.staticLoad);
    for (int i = 0; i < c.NUM_W; ++i) {
        EXPECT_EQ(c.wheelSpin[i], 0) << i;
        // At 0.5 m/s the force is half the grip limit. It fades out with the speed, so braking
        // doesn't push a nearly stopped car back the other way.
        EXPECT_NEAR(c.brakeForceVec[i].y, -0.5f * c.surfaceGrip[i] * c.staticLoad[i], 1e-2) << i;
    }
}

TEST_F(WheelForcesTest, SideForcesFollowTheSlipCurve) {
    auto car = carOn(FixtureRoad::asphalt);
    _Car_V& c = *car;
    // Starting below zero lets the first pass, whose side force is exactly zero, meet the strict
    // comparison.
    float previous = -1.0f;
    for (float steer : {0.0f, 0.05f, 0.1f}) {
        c.V = c.heading * 20.0f;
        c.steerAngle = steer;
        // The order matters: make_frs works from the slip angles and axle speeds of the current
        // motion, so steering, readouts and frames are brought up to date first.
        c.steeringGeometry();
        c.updateKinematicReadouts();
        c.updateWheelFrames(rotationZ(steer));
        c.kinematicTurn();
        c.make_frs(c.staticLoad);
        const float side = length(c.sideForceVec[0]);
        if (steer == 0.0f) {
            EXPECT_EQ(side, 0.0f);
        }
        EXPECT_GT(side, previous);
        // The side force is the grip limit scaled by the type 7 curve at the wheel's own slip
        // angle.
        EXPECT_NEAR(side, slipCurve(7, std::fabs(c.slipAngle[0]), c.frontAxleSpeed) * c.gripLimit[0], 1e-2);
        previous = side;
    }
    // Slower than walking pace the side force shrinks with the speed.
    c.V = c.heading * 0.5f;
    c.updateKinematicReadouts();
    c.updateWheelFrames(rotationZ(0.1f));
    c.kinematicTurn();
    c.make_frs(c.staticLoad);
    EXPECT_NEAR(length(c.sideForceVec[0]),
                0.5f * slipCurve(7, std::fabs(c.slipAngle[0]), c.frontAxleSpeed) * c.gripLimit[0], 1e-3);
    // A wheel in the air has none.
    c.wheelOff[1] = 1;
    c.make_frs(c.staticLoad);
    EXPECT_EQ(length(c.sideForceVec[1]), 0.0f);
    // The grip limit follows the loads given.
    float loads[MAX_W] = {1000, -2000, 0, 0, 0, 0, 0, 0};
    c.make_frs(loads);
    EXPECT_FLOAT_EQ(c.gripLimit[1], 2000.0f * c.surfaceGrip[1]);
}

TEST_F(WheelForcesTest, TheSimplifiedContactTurnsTheBodyHarderBySideForces) {
    auto car = carOn(FixtureRoad::asphalt);
    _Car_V& c = *car;
    // Only the two front wheels push, 100 each, which gives a sum of 200 and a torque about the
    // vertical axis.
    for (int i = 0; i < c.NUM_W; ++i) c.sideForceVec[i] = qvVector(i < 2 ? 100.0f : 0.0f, 0, 0);
    qvVector F, T;
    c.sumWheelForces(F, T);
    EXPECT_NEAR(F.x, 200.0f, 1e-3);
    const float full = T.z;
    c.cmd.contactModel = 0;
    c.sumWheelForces(F, T);
    EXPECT_NEAR(F.x, 200.0f, 1e-3);
    // The simplified model leaves the summed force alone and multiplies only the turning torque,
    // by four.
    EXPECT_NEAR(T.z, 4.0f * full, std::fabs(full) * 1e-4);
    EXPECT_LT(full, 0.0f);  // a push to the right at the front turns the nose right
}

TEST_F(WheelForcesTest, TheLimiterNeverReversesAVelocityComponent) {
    auto car = carOn(FixtureRoad::asphalt);
    _Car_V& c = *car;
    // The fixed seed repeats the same 2000 cases on every run, so a failing trial number can be
    // looked at again.
    std::mt19937 random(21);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    auto vec = [&](float scale) { return qvVector(unit(random), unit(random), unit(random)) * scale; };
    for (int trial = 0; trial < 2000; ++trial) {
        // The random part is at most 1 against 3 upwards, so the normal tilts but never points
        // down.
        c.upNormal = normalize(qvVector(0, 0, 3) + vec(1));
        c.V = vec(30);
        // Every tenth trial has no turn velocity, which makes the limiter fall back to the heading
        // for its first axis.
        c.turnVelocity = trial % 10 == 0 ? qvVector() : vec(20);
        // The double cross product is the y axis with its part along the normal removed, so the
        // heading lies in the ground plane.
        c.heading = normalize(cross(cross(c.upNormal, unitY), c.upNormal));
        const float dt = 0.001f + 0.25f * std::fabs(unit(random));
        // A force of 80 times the mass over a step of 0.25 s changes the velocity by 20 m/s,
        // enough to reverse many components if nothing limited it.
        qvVector F = vec(c.mass * 80), T = vec(1000), g = c.V;
        // The velocity is copied because the limiter may change c.V, as the standing-still case
        // shows.
        const qvVector V = c.V;
        c.limitStepForces(F, T, g, c.L, dt);
        // The same three perpendicular axes are rebuilt here as the limiter is expected to use.
        // Along each, old and new velocity must not have opposite signs, apart from a small
        // rounding allowance.
        qvVector a1 = normalize(c.turnVelocity);
        if (lengthSquared(a1) == 0.0f) a1 = c.heading;
        const qvVector a2 = normalize(cross(c.upNormal, a1));
        const qvVector axes[3] = {a1, a2, cross(a2, a1)};
        const qvVector next = V + F * (dt / c.mass);
        for (const qvVector& a : axes)
            EXPECT_GE(dot(next, a) * dot(V, a), -1e-3f * lengthSquared(V)) << trial;
    }
}

TEST_F(WheelForcesTest, StandingStillWithoutTractionStaysStill) {
    auto car = carOn(FixtureRoad::asphalt);
    _Car_V& c = *car;
    // The car only sinks and has no horizontal speed, so the 800 forward is dropped and the rest
    // of the velocity is cleared as well.
    c.V = qvVector(0, 0, -0.5f);
    qvVector F(0, 800, 0), T, g;
    c.limitStepForces(F, T, g, c.L, 0.02f);
    EXPECT_EQ(length(F), 0.0f);
    EXPECT_EQ(length(c.V), 0.0f);
    EXPECT_EQ(c.normalAcceleration, 10.0f);

    // With traction the force passes.
    c.suspensionForceSum = qvVector(0, c.mass, 0);
    F = qvVector(0, 800, 0);
    c.limitStepForces(F, T, g, c.L, 0.02f);
    EXPECT_NEAR(F.y, 800.0f, 1e-3);

    // In the air nothing is limited.
    c.allWheelsOff = 1;
    // The traction from the step before is cleared, so the force can pass only because the wheels
    // are off the ground.
    c.suspensionForceSum = qvVector();
    c.limitStepForces(F, T, g, c.L, 0.02f);
    EXPECT_NEAR(F.y, 800.0f, 1e-3);
}

TEST_F(WheelForcesTest, TheYawTorqueStopsTheSpinInsteadOfReversingIt) {
    auto car = carOn(FixtureRoad::asphalt, 10.0f);
    _Car_V& c = *car;
    const float dt = 0.02f;
    const qvVector spin(0, 0, 2000);
    // A torque that would reverse the spin by half: it stops it instead.
    qvVector F, T(0, 0, -1.5f * spin.z / dt), g = c.V;
    c.limitStepForces(F, T, g, spin, dt);
    EXPECT_NEAR(T.z, -spin.z / dt, 1.0f);
    // Steering at speed brakes the spin harder.
    c.sinSteer = 0.1f;
    T = qvVector(0, 0, -1.5f * spin.z / dt);
    c.limitStepForces(F, T, g, spin, dt);
    // The limit is now 1.4 times as high, -140000. That is still short of the -150000 asked for,
    // so the result shows the limit and not the request.
    EXPECT_NEAR(T.z, -1.4f * spin.z / dt, 1.0f);
}

TEST_F(WheelForcesTest, SpentBrakesFallToTheirWornValue) {
    auto car = carOn(FixtureRoad::asphalt, 15.0f);
    _Car_V& c = *car;
    c.cmd.brake = 1.0f;
    // With the reserve empty and the pedal fully down, one wheel step must drop the brakes to
    // state 0, whose value is 0.1 and not zero.
    c.tech[TS_BRAKE_RESERVE].setState(0.0f);
    c.run2();
    EXPECT_EQ(c.tech[TS_BRAKES].state(), 0.0f);
    EXPECT_FLOAT_EQ(c.tech[TS_BRAKES].value(), 0.1f);

    // Released, the reserve recovers.
    c.cmd.brake = 0.0f;
    c.run2();
    EXPECT_GT(c.tech[TS_BRAKE_RESERVE].state(), 0.0f);
}

TEST_F(WheelForcesTest, TheShareOfTheBrakeTheTyresTransmit) {
    auto car = carOn(FixtureRoad::asphalt);
    _Car_V& c = *car;
    c.stepMode = 1;
    // In the single pass the share is 1 whatever the loads are.
    EXPECT_EQ(c.minWheelRatio(), 1.0f);
    c.stepMode = 3;
    // Light brakes: the tyres carry them whole; strong ones: a share.
    for (int i = 0; i < c.NUM_W; ++i) c.T.maxLoad[i] = 0.5f * c.staticLoad[i];
    EXPECT_EQ(c.minWheelRatio(), 1.0f);
    for (int i = 0; i < c.NUM_W; ++i) c.T.maxLoad[i] = 3.0f * c.staticLoad[i];
    EXPECT_NEAR(c.minWheelRatio(), 0.84f / 3.0f, 1e-4);
}

}  // namespace
