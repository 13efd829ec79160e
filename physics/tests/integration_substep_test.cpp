#include <gtest/gtest.h>

#include <cmath>

#include "physics/car_v.h"
#include "platform/crt.h"
#include "testkit/vehicle_scene.h"

namespace {

using testkit::FixtureRoad;

constexpr float kDegrees = 0.017453292f;

// A lorry at rest on the asphalt in the full dynamics, its frame prepared
// and its integrator loaded: the next call is the first sub-step.
class IntegrationSubstepTest : public testing::Test {
protected:
    void SetUp() override {
        platform::crtSrand(1);
        lorry_ = scene_.build(scene_.vehicles.lorry, FixtureRoad::asphalt);
        lorry_->stepMode = 3;
        scene_.clock.advance(1.0);
        scene_.clock.setStep(0.02);
        lorry_->run();
        prepare(*lorry_);
    }

    void prepare(_Car_V& c) {
        scene_.clock.tick();
        ASSERT_EQ(c.prepareStep(), 1);
        c.beginIntegration();
    }

    // Moves the integrator's body by `dz` along the world vertical.
    static void lower(_Car_V& c, float dz) {
        IntegrationState& s = c.integ;
        s.integrationFrame = multiplyMatrix(s.integrationFrame, translationMatrix(0.0f, 0.0f, -dz));
        s.integrationInverse = inverse(s.integrationFrame);
    }

    // The depth of wheel i's hub above its ground, as the sub-step sees it.
    static float depth(const _Car_V& c, int i) { return c.groundUnderWheel(i).d; }

    testkit::VehicleScene scene_;
    std::unique_ptr<_Car_V> lorry_;
};

TEST_F(IntegrationSubstepTest, AHubBelowTheGroundIsLiftedOutAndHitsIt) {
    _Car_V& c = *lorry_;
    // Every hub 1 cm deep, the body at rest.
    lower(c, depth(c, 0) + 0.01f);
    for (int i = 0; i < c.NUM_W; ++i) ASSERT_NEAR(depth(c, i), -0.01f, 2e-3) << i;
    const float z = c.integ.integrationFrame.row[3].z;
    c.integ.sV = qvVector();
    c.integrateSubstep();
    EXPECT_NEAR(c.integ.integrationFrame.row[3].z - z, 0.01f, 2e-3);  // lifted 1 cm
    EXPECT_EQ(c.lastHitSubstep, 1);
    for (int i = 0; i < c.NUM_W; ++i) {
        EXPECT_FLOAT_EQ(c.integ.springForce[i], 2.0f * c.ks[i] * c.suspSoft[i]) << i;
        EXPECT_EQ(c.integ.suspensionCompression[i], 0.0f) << i;
        EXPECT_EQ(c.wheelOff[i], 0) << i;
    }
}

TEST_F(IntegrationSubstepTest, TheHitsImpulseStopsTheApproachOfTheGround) {
    _Car_V& c = *lorry_;
    // Falling at 1 m/s: after the sub-step's move the hubs are 1 cm deep.
    const float h = c.integ.substepSecondsLinear;
    lower(c, depth(c, 0) + 0.01f - h);
    c.integ.sV = qvVector(0, 0, -1);
    c.integrateSubstep();
    EXPECT_GT(c.integ.sV.z, 0.0f);
    // Restitution 0.5: 1.5 m/s × mass, shared among the six wheels.
    for (int i = 0; i < c.NUM_W; ++i)
        EXPECT_NEAR(c.hardHitImpulse[i], 1.5f * c.mass / 6.0f, 0.1f * c.mass) << i;
    // A level landing on all wheels turns nothing.
    EXPECT_NEAR(c.integ.sWb.x, 0.0f, 0.05f);
    EXPECT_NEAR(c.integ.sWb.y, 0.0f, 0.05f);
}

TEST_F(IntegrationSubstepTest, ALightVehicleToleratesADeepHubUpToItsTravel) {
    auto car = scene_.build(scene_.vehicles.car, FixtureRoad::asphalt + qvVector(20, 0, 0));
    _Car_V& c = *car;
    c.stepMode = 3;
    c.cmd.lightVehicle = 1;
    prepare(c);
    lower(c, depth(c, 0) + 0.5f * c.susp[0]);
    c.integ.sV = qvVector();
    c.integrateSubstep();
    EXPECT_EQ(c.lastHitSubstep, 0);
    EXPECT_LT(c.integ.suspensionCompression[0], 0.0f);
    EXPECT_GT(c.integ.springForce[0], 2.0f * c.ks[0] * c.suspSoft[0]);

    prepare(c);
    lower(c, depth(c, 0) + 1.2f * c.susp[0]);
    c.integ.sV = qvVector();
    c.integrateSubstep();
    EXPECT_EQ(c.lastHitSubstep, 1);
}

TEST_F(IntegrationSubstepTest, AWheelSlidesOnAPlaneSteeperThanItsGripHolds) {
    _Car_V& c = *lorry_;
    // Grip 0.5 holds up to atan(0.5) = 26.6 degrees.
    for (float degrees : {25.0f, 28.0f}) {
        prepare(c);
        const float a = degrees * kDegrees;
        const qvVector tilted(std::sin(a), 0.0f, std::cos(a));
        for (int i = 0; i < c.NUM_W; ++i) {
            c.wheel[i].normal = c.wheelPrev[i].normal = tilted;
            c.surfaceGrip[i] = 0.5f;
            c.wheelSliding[i] = 0;
        }
        c.integ.sV = qvVector();
        c.integrateSubstep();
        for (int i = 0; i < c.NUM_W; ++i) EXPECT_EQ(c.wheelSliding[i], degrees > 26.6f ? 1 : 0) << degrees;
    }
}

TEST_F(IntegrationSubstepTest, ACoupledBodysVelocitiesAreLeftToTheCoupledStep) {
    _Car_V& c = *lorry_;
    c.cmd.couplingRole = 2;
    const qvVector v(0, 3, -0.5f);
    c.integ.sV = v;
    const qvVector Lb = c.integ.sLb;
    const qvVector start = c.integ.integrationFrame.row[3];
    c.integrateSubstep();
    EXPECT_EQ(c.integ.sV.y, v.y);
    EXPECT_EQ(c.integ.sV.z, v.z);
    EXPECT_NEAR(length(c.integ.sLb - Lb), 0.0f, 1e-3);
    // The sums are there for it, and the pose moved with the velocity.
    EXPECT_GT(std::fabs(c.integ.forceTotalCopy.z), 1000.0f);
    EXPECT_NEAR(c.integ.integrationFrame.row[3].y - start.y, v.y * c.integ.substepSecondsLinear, 1e-4);
}

TEST_F(IntegrationSubstepTest, TheBrakesHoldASlowBodyStillAlongTheGround) {
    _Car_V& c = *lorry_;
    c.braking = 1;
    c.integ.sV = qvVector(0.02f, 0.05f, 0.0f);
    c.integrateSubstep();
    EXPECT_NEAR(c.integ.sV.x, 0.0f, 1e-6);
    EXPECT_NEAR(c.integ.sV.y, 0.0f, 1e-6);

    // Faster than 5 × the step length the brakes only slow it.
    prepare(c);
    c.braking = 1;
    c.integ.sV = qvVector(0.0f, 0.2f, 0.0f);
    c.integrateSubstep();
    EXPECT_GT(c.integ.sV.y, 0.1f);
}

TEST_F(IntegrationSubstepTest, TheVelocitiesAdvanceByTheAccelerations) {
    _Car_V& c = *lorry_;
    IntegrationState& s = c.integ;
    s.sV = qvVector(1, 2, 3);
    s.sWb = qvVector();
    s.sLb = qvVector();
    const float h = s.substepSecondsLinear;
    c.braking = 0;
    c.advanceVelocities(qvVector(0, 0, -10), qvVector(0.5f, 0, 0));
    EXPECT_NEAR(s.sV.z, 3.0f - 10.0f * h, 1e-5);
    EXPECT_NEAR(s.sWb.x, 0.5f * h, 1e-6);
    EXPECT_NEAR(s.sDeltaW.x, 0.5f * h, 1e-6);
    EXPECT_NEAR(s.sLb.x, 0.5f * h * c.I.x, 1e-2);
    const qvVector local = rotate(s.sLb, s.integrationFrame);
    EXPECT_NEAR(length(s.sL - local), 0.0f, 1e-3);
}

}  // namespace
