/*
 * Checks what one control step of a car makes of the driver's commands: key and analog steering,
 * the lock limit, the parking brake latch and inputs that last a single step. Each test writes
 * command fields, runs step() and reads the results back from the car. step() advances the manual
 * clock before the control step, because key steering depends on both the step length and how long
 * the key has been held. Steering to the left is positive, to the right negative.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "physics/car_v.h"
#include "physics/physics_clock.h"
#include "testkit/manual_physics_clock.h"
#include "testkit/temp_dir.h"
#include "testkit/vehicle_fixtures.h"

namespace {

constexpr float kDt = 0.02f;

class ControlStepTest : public testing::Test {
protected:
    void SetUp() override {
        car_.loadTechRecord(testkit::loadFixtureVehicles().car);
        car_.cmd.steerSpeed = 1.0f;
        car_.cmd.reset();  // the key timers start now
    }
    void step(double dt = kDt) {
        clock_.advance(dt);
        car_.controlStep();
    }

    // Members are built in this order and destroyed in reverse, so the directory and the clock
    // exist for the car's whole life.
    testkit::TempDir dir_{testkit::TempDir::Enter::Yes};
    testkit::ManualPhysicsClock clock_{0.0, 100.0};
    _Car_V car_;
};

TEST_F(ControlStepTest, KeySteeringRampsToTheLockLimit) {
    car_.cmd.steerLeftKey = 1;
    // Setting the step length without advancing the time leaves the hold time at zero, so the
    // first turn is 0.2 × 20 × 0.66 × 0.02 = 0.0528.
    clock_.setStep(kDt);
    car_.controlStep();  // at the very moment of the reset
    EXPECT_NEAR(car_.cmd.steer, 0.2f * 20.0f * 0.66f * kDt, 1e-6);
    for (int k = 0; k < 100; ++k) step();
    EXPECT_FLOAT_EQ(car_.cmd.steer, 1.0f);  // at standstill the limit is full lock
    EXPECT_EQ(car_.cmd.steerReturning, 1);

    // The right key first brings the wheels back from the left.
    car_.cmd.steerLeftKey = 0;
    car_.cmd.steerRightKey = 1;
    step();
    EXPECT_LT(car_.cmd.steer, 1.0f);
    for (int k = 0; k < 200; ++k) step();
    EXPECT_FLOAT_EQ(car_.cmd.steer, -1.0f);
    // Both keys hold the wheels where they are.
    car_.cmd.steerLeftKey = 1;
    step();
    EXPECT_FLOAT_EQ(car_.cmd.steer, -1.0f);
}

TEST_F(ControlStepTest, LockLimitFollowsSpeedAndGrip) {
    struct Case {
        int playerDriven, assist;
        float vel, expected;
    };
    const float L = 5.0f;
    // The first limit falls with the square of the speed: 1.5 × atan(41.16 / 900) ≈ 0.0686. The
    // assist lifts it to full lock, without a player it is 20 / (20 + 30) = 0.4, and near
    // standstill it is capped at 1.
    const Case cases[] = {
        {1, 0, 30.0f, 1.5f * std::atan(0.84f * 9.8f * L / 900.0f)},
        {1, 1, 30.0f, 1.0f},
        {0, 0, 30.0f, 20.0f / 50.0f},
        {1, 0, 0.05f, 1.0f},
    };
    for (const Case& c : cases) {
        car_.cmd.reset();
        car_.cmd.steer = 0.0f;
        car_.cmd.playerDriven = static_cast<int16_t>(c.playerDriven);
        car_.cmd.assistOverride = static_cast<uint8_t>(c.assist);
        car_.vel = car_.speed = c.vel;
        car_.meanGrip = 0.84f;
        car_.normalLoad = 9.8f;
        car_.wheelBase = L;
        car_.cmd.steerRightKey = 1;
        for (int k = 0; k < 600; ++k) step();
        EXPECT_NEAR(car_.cmd.steer, -c.expected, 1e-5) << c.playerDriven << " " << c.assist << " " << c.vel;
        car_.cmd.steerRightKey = 0;
    }
    EXPECT_NEAR(1.5f * std::atan(0.84f * 9.8f * 5.0f / 900.0f), 0.068f, 0.001f);
}

TEST_F(ControlStepTest, BeyondTheLimitTheWheelsEaseBack) {
    car_.cmd.steerLeftKey = 1;
    for (int k = 0; k < 100; ++k) step();
    ASSERT_FLOAT_EQ(car_.cmd.steer, 1.0f);
    car_.vel = car_.speed = 20.0f;  // the limit falls to 0.5
    step();
    // The wheels ease back by 0.02 a step, so 1.0 reaches the new limit after 25 steps instead of
    // jumping there.
    EXPECT_NEAR(car_.cmd.steer, 1.0f - kDt, 1e-6);
    for (int k = 0; k < 100; ++k) step();
    EXPECT_FLOAT_EQ(car_.cmd.steer, 0.5f);
}

TEST_F(ControlStepTest, ReleasedKeysReturnAsSet) {
    for (float ret : {0.0f, 0.6f, 1.0f}) {
        car_.cmd.steerReturn = ret;
        car_.cmd.steer = 0.5f;
        step();
        // A setting below 0.05 holds the wheels and one above 0.95 leaves a tenth per step.
        // Between them the decay depends on the step length: 0.6 gives 0.406^0.2 ≈ 0.835, so 0.5
        // becomes about 0.418.
        const float keep =
            ret < 0.05f ? 1.0f : (ret > 0.95f ? 0.1f : std::pow(0.99f * (1 - ret) + 0.01f, 10 * kDt));
        EXPECT_NEAR(car_.cmd.steer, 0.5f * keep, 1e-6) << ret;
    }
}

TEST_F(ControlStepTest, AnalogSteering) {
    car_.setCommandFlags(0, 1);
    car_.cmd.steerSpeed = 0.4f;
    car_.cmd.analogSteer = 0.5f;
    car_.cmd.steerReturning = 0;
    step();
    EXPECT_FLOAT_EQ(car_.cmd.steer, 0.5f);  // × (2 × 0.4 + 0.2)
    EXPECT_FLOAT_EQ(car_.cmd.analogSteer, 0.5f);
    car_.cmd.analogSteer = 3.0f;
    step();
    EXPECT_FLOAT_EQ(car_.cmd.steer, 1.0f);

    // After key steering the wheels hand back to the analog input gradually.
    car_.cmd.steerRightKey = 1;
    step();
    EXPECT_EQ(car_.cmd.steerReturning, 1);
    car_.cmd.steerRightKey = 0;
    car_.cmd.analogSteer = 0.0f;
    const float before = car_.cmd.steer;
    step();
    EXPECT_LT(std::fabs(car_.cmd.steer), std::fabs(before));
    EXPECT_NE(car_.cmd.steer, 0.0f);
    // The bound of 500 steps ends the loop even if the flag stays set; the check after it then
    // fails.
    for (int k = 0; k < 500 && car_.cmd.steerReturning; ++k) step();
    EXPECT_EQ(car_.cmd.steerReturning, 0);
    step();
    EXPECT_EQ(car_.cmd.steer, 0.0f);
}

TEST_F(ControlStepTest, AChangedAssistRestartsTheKeyTimers) {
    step(1.0);
    car_.cmd.playerDriven = 1;
    car_.cmd.assistOverride = 1;
    car_.cmd.steerLeftKey = 1;
    // An old key time would count as a long hold, so the small turn of 0.22 × 20 × 2.0 × 0.02 =
    // 0.176 shows that the timer was restarted.
    car_.cmd.leftKeyTime = 0.0;
    step();
    // The key counts as held for one step: S = (dt + 0.2) × 20 × 2.0 × dt.
    EXPECT_NEAR(car_.cmd.steer, (kDt + 0.2f) * 20.0f * 2.0f * kDt, 1e-5);
}

TEST_F(ControlStepTest, ParkingBrakeLatch) {
    const int16_t press[] = {1, 0, 0, 1, 0};
    const int16_t state[] = {3, 2, 2, 1, 0};
    const int held[] = {1, 1, 1, 0, 0};
    for (int k = 0; k < 5; ++k) {
        // Cleared before each step, so a 1 read afterwards was set by the latch in that step. The
        // brake holds in states 3 and 2 and is free in 1 and 0; the odd states are those with the
        // button down.
        car_.cmd.brakeKey = 0;
        car_.cmd.parkingBrakeButton = press[k];
        step();
        EXPECT_EQ(car_.cmd.parkingBrake, state[k]) << k;
        EXPECT_EQ(car_.parkingBrakeOn, held[k]) << k;
        EXPECT_EQ(car_.cmd.brakeKey, held[k]) << k;
    }
}

TEST_F(ControlStepTest, OneStepInputsAreCleared) {
    car_.cmd.gearRequest = 22;
    car_.surfacePushEvent = 1;
    car_.surfacePushForce = qvVector(1, 2, 3);
    car_.spikeStripEvent = 1;
    step();
    EXPECT_EQ(car_.cmd.gearRequest, 0);
    EXPECT_EQ(car_.surfacePushEvent, 0);
    EXPECT_EQ(car_.surfacePushForce.z, 0.0f);
    EXPECT_EQ(car_.spikeStripEvent, 0);
}

}  // namespace
