#include <gtest/gtest.h>

#include <cmath>

#include "physics/car_v.h"
#include "platform/crt.h"
#include "testkit/vehicle_scene.h"

namespace {

using testkit::FixtureRoad;

class StepPredictionTest : public testing::Test {
protected:
    void SetUp() override {
        platform::crtSrand(1);
        lorry_ = scene_.build(scene_.vehicles.lorry, FixtureRoad::asphalt);
        lorry_->stepMode = 3;
    }

    testkit::VehicleScene scene_;
    std::unique_ptr<_Car_V> lorry_;
};

TEST_F(StepPredictionTest, TheFrameIsCutIntoSubSteps) {
    auto car = scene_.build(scene_.vehicles.car, FixtureRoad::asphalt + qvVector(20, 0, 0));
    struct Case {
        double dt;
        int playerDriven, light;
        _Car_V* body;
        int count;
    };
    const Case cases[] = {
        {0.045, 0, 0, lorry_.get(), 2}, {0.25, 0, 0, lorry_.get(), 9},   // at most 0.03 s
        {0.045, 1, 0, car.get(), 5},    {0.25, 1, 0, car.get(), 26},     // the player's 1400 kg car
        {0.045, 0, 1, car.get(), 5},    {0.25, 0, 1, car.get(), 26},     // a light vehicle
        {0.045, 0, 0, car.get(), 2},    {0.045, 1, 0, lorry_.get(), 2},  // neither
        {0.4, 0, 0, lorry_.get(), 9},                                    // the step is clamped to 0.25 s
    };
    for (const Case& k : cases) {
        _Car_V& c = *k.body;
        c.cmd.playerDriven = static_cast<int16_t>(k.playerDriven);
        c.cmd.lightVehicle = k.light;
        scene_.clock.advance(k.dt);
        c.beginIntegration();
        const float dt = k.dt > 0.25 ? 0.25f : static_cast<float>(k.dt);
        EXPECT_EQ(c.integ.substepCount, k.count) << k.dt << " " << k.playerDriven << k.light;
        EXPECT_FLOAT_EQ(c.integ.substepSeconds, dt / static_cast<float>(k.count));
        EXPECT_FLOAT_EQ(c.integ.substepSecondsLinear, c.integ.substepSeconds);
        EXPECT_FLOAT_EQ(c.integ.stepLength, dt);
        EXPECT_EQ(c.integ.substepIndex, 1);
    }
}

TEST_F(StepPredictionTest, ASpikedRimIsWreckedOverTwoSeconds) {
    _Car_V& c = *lorry_;
    scene_.clock.tick();
    c.rimRampActive[1] = 1;
    c.rimRampStart[1] = static_cast<float>(scene_.clock.now()) - 1.0f;
    EXPECT_EQ(c.prepareStep(), 1);
    EXPECT_NEAR(c.damage[DC_RIM + 1].value, 0.5f, 1e-4);
    EXPECT_EQ(c.rimRampActive[1], 1);

    scene_.clock.advance(1.5);
    c.prepareStep();
    EXPECT_FLOAT_EQ(c.damage[DC_RIM + 1].value, 1.0f);
    EXPECT_EQ(c.rimRampActive[1], 0);
    EXPECT_EQ(c.damage[DC_RIM].value, 0.0f);  // the other rims are untouched
}

TEST_F(StepPredictionTest, TheAirPressesAVehicleWithAWheelOffTheGround) {
    _Car_V& c = *lorry_;
    scene_.clock.tick();
    c.airPress = 0.3f;
    c.V = c.heading * 30.0f;
    c.groundSpeed = 30.0f;

    // All wheels down: drag only, straight against the travel.
    c.anyWheelOff = 0;
    c.beginIntegration();
    EXPECT_NEAR(c.integ.aeroForce.z, 0.0f, 1e-3);
    EXPECT_NEAR(c.integ.aeroForce.y, -c.airResist * 900.0f, 1e-2);

    // A wheel off at 30 m/s: k = 0.3 × 30 × 0.033 = 0.297 of the weight.
    c.anyWheelOff = 1;
    c.beginIntegration();
    EXPECT_NEAR(c.integ.aeroForce.z, -0.297f * c.mass * 10.0f, 1.0f);
    const qvVector expected = cross(c.aeroOffset, rotate(c.integ.aeroForce, c.integ.integrationInverse));
    EXPECT_NEAR(c.integ.aeroTorque.x, expected.x, 1e-2);
    EXPECT_NEAR(c.integ.aeroTorque.y, expected.y, 1e-2);
}

TEST_F(StepPredictionTest, TheIntegratorStartsFromTheFramesStartNotFromThePrediction) {
    _Car_V& c = *lorry_;
    c.set_V(c.heading * 10.0f);
    scene_.clock.advance(1.0);
    scene_.clock.setStep(0.02);
    const qvMatrix start = c.pos;
    ASSERT_EQ(c.prepareStep(), 1);
    c.beginIntegration();
    // The prediction moved the body a frame on...
    EXPECT_NEAR(c.pos.row[3].y - start.row[3].y, 0.2f, 0.01f);
    // ...the integrator stands where the frame began, in a frame whose
    // origin is under the first tyre.
    const qvMatrix pose = c.integrationPose();
    for (int r = 0; r < 4; ++r) {
        EXPECT_NEAR(pose.row[r].x, start.row[r].x, 1e-4) << r;
        EXPECT_NEAR(pose.row[r].y, start.row[r].y, 1e-4) << r;
        EXPECT_NEAR(pose.row[r].z, start.row[r].z, 1e-4) << r;
    }
    EXPECT_FLOAT_EQ(c.integ.referenceTranslation.row[3].x, c.wheelPoint0[0].x);
    EXPECT_FLOAT_EQ(c.integ.sV.y, c.V0.y);
    EXPECT_EQ(c.integ.substepIndex, 1);
}

// A wheel the prediction's probe lost (contactExt 1000, "no ground") must
// not start the integrator 1000 m compressed: the first damper rate would be
// that of a 1000 m jump. The integrator starts from the frame's own
// extension, which the probe leaves alone.
TEST_F(StepPredictionTest, TheSuspensionStartsFromTheFramesExtensionNotFromTheProbe) {
    _Car_V& c = *lorry_;
    scene_.clock.advance(1.0);
    scene_.clock.setStep(0.02);
    ASSERT_EQ(c.prepareStep(), 1);
    for (int i = 0; i < c.wheelsInUse(); ++i) {
        c.suspExtPrev[i] = 0.01f * static_cast<float>(i + 1);
        c.contactExt[i] = 1000.0f;
    }
    c.beginIntegration();
    for (int i = 0; i < c.wheelsInUse(); ++i) {
        EXPECT_FLOAT_EQ(c.integ.suspensionCompression[i], 0.01f * static_cast<float>(i + 1)) << i;
        EXPECT_LE(c.integ.suspensionCompression[i], c.susp[i]) << i;
    }
}

TEST_F(StepPredictionTest, ARearAxleThatLostItsGripTurnsAboutTheFrontAxle) {
    _Car_V& c = *lorry_;
    scene_.clock.tick();
    c.wheel[2].onGround = c.wheel[3].onGround = 0;
    ASSERT_EQ(c.prepareStep(), 1);
    EXPECT_FLOAT_EQ(c.frontAxleCentre.y, c.T.attach[0].y);
    EXPECT_FLOAT_EQ(c.frontAxleCentre.x, 0.5f * (c.T.attach[0].x + c.T.attach[1].x));
    EXPECT_EQ(c.frontAxleCentre.z, 0.0f);

    // The prediction's probe finds the rear wheels' ground again; once
    // they stand on it the pitch turns about the body's origin.
    for (int f = 0; f < 2; ++f) {
        scene_.clock.tick();
        c.prepareStep();
    }
    EXPECT_EQ(length(c.frontAxleCentre), 0.0f);
}

TEST_F(StepPredictionTest, FullLockAndItsTangent) {
    _Car_V& c = *lorry_;
    c.cmd.analogSteering = 1;
    c.cmd.analogSteer = 1.0f;
    scene_.clock.tick();
    c.prepareStep();
    EXPECT_FLOAT_EQ(c.steerAngle, 0.7853982f);
    EXPECT_NEAR(c.tanSteer, 1.0f, 1e-6);
}

TEST_F(StepPredictionTest, ABodyFoundTippedOverIsBlocked) {
    _Car_V& c = *lorry_;
    c.breakdownFlag = 1;
    c.pos.row[2] = qvVector(0, -1, 0.1f);
    c.pos.row[1] = qvVector(0, 0.1f, 1);
    scene_.clock.tick();
    EXPECT_EQ(c.prepareStep(), -1);
    EXPECT_EQ(c.blockedFlag, 1);
    EXPECT_EQ(c.breakdownFlag, 0);
    EXPECT_EQ(c.prepareStep(), -1);  // and stays so
}

}  // namespace
