// The cockpit head motion as a step of its own.
#include "viewer/head_motion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Corner offsets sum to zero, so contributions from opposite wheels cancel in a position-weighted
// sum and an equal lift leaves no preferred side.
HeadMotionInputs square(float lift) {
    HeadMotionInputs in;
    const qvVector wheels[kHeadWheels] = {{-1, 2, 0}, {1, 2, 0}, {-1, -2, 0}, {1, -2, 0}};
    for (int i = 0; i < kHeadWheels; ++i) {
        in.wheelPos[i] = wheels[i];
        in.wheelLift[i] = lift;
    }
    return in;
}

// Steps long enough for the smoothing to settle.
void settle(const HeadMotionInputs& in, HeadMotionState& st) {
    for (int i = 0; i < 400; ++i) stepHeadMotion(in, 0.05f, st);
}

TEST(HeadMotion, AccelerationLeansTheHeadWithinItsLimits) {
    struct Case {
        int light;
        float expected;
    };
    // The acceleration is the same in both cases, so the light class alone decides the settled
    // value.
    const Case cases[] = {{0, 0.04363323f}, {1, 0.015f}};
    for (const Case& c : cases) {
        HeadMotionInputs in;
        in.bodyAccel = qvVector(0, 10, 0);
        in.lightClass = c.light;
        HeadMotionState st;
        settle(in, st);
        EXPECT_NEAR(st.motion[0], c.expected, 1e-5f) << "light " << c.light;
    }
}

TEST(HeadMotion, AtAStandstillLiftAndTiltKeepTheirValues) {
    HeadMotionState st;
    // Non-zero starting values tell "kept" apart from "reset to zero"; square() sets no speed, so
    // the car counts as standing.
    st.roll = 0.1f;
    st.shift = qvVector(0.05f, 0.02f, 0);
    HeadMotionInputs in = square(0.5f);
    in.bodyAccel = qvVector(4, 0, 0);
    stepHeadMotion(in, 0.1f, st);
    EXPECT_FLOAT_EQ(st.roll, 0.1f);
    EXPECT_FLOAT_EQ(st.shift.x, 0.05f);
    // Acceleration along x leans the head through motion[1], acceleration along y through
    // motion[0].
    EXPECT_GT(st.motion[1], 0);  // the lean still settles
}

TEST(HeadMotion, AllFourWheelsLiftedGiveTheLimitedLift) {
    HeadMotionInputs in = square(0.5f);
    in.speed = 20;
    in.forwardSpeed = 20;
    HeadMotionState st;
    settle(in, st);
    // A lift of 0.5 on each wheel settles at 0.3, so this checks the limit and not the smoothing.
    EXPECT_NEAR(st.roll, 0.3f, 1e-4f);
}

TEST(HeadMotion, BackingUpFastDoublesTheTilt) {
    HeadMotionInputs in;
    in.wheelPos[0] = qvVector(0, 7, 0);  // r = 0.1: a small tilt, below its limits
    in.wheelLift[0] = 0.1f;
    in.speed = 6;
    // Each direction settles from its own fresh state; only the sign of forwardSpeed differs,
    // speed stays 6.
    HeadMotionState forward, backward;
    in.forwardSpeed = 6;
    settle(in, forward);
    in.forwardSpeed = -6;
    settle(in, backward);
    EXPECT_NEAR(backward.shift.x, 2 * forward.shift.x, 1e-5f);
    // Without this, two zero shifts would satisfy the doubling check.
    EXPECT_NE(forward.shift.x, 0);
}

TEST(HeadMotion, AWheelOnTheAxisOrAHugeLiftStaysFinite) {
    HeadMotionInputs in;
    // This wheel has no x or y offset, so a division by its horizontal distance would not be
    // finite.
    in.wheelPos[0] = qvVector(0, 0, -1);
    in.wheelLift[0] = 0.2f;
    in.wheelPos[1] = qvVector(0.1f, 0, 0);
    in.wheelLift[1] = 5.0f;  // |r × lift| far above 1
    in.speed = 10;
    in.forwardSpeed = 10;
    HeadMotionState st;
    const qvMatrix M = stepHeadMotion(in, 0.05f, st);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_TRUE(std::isfinite(M.at(r, c)));
}

}  // namespace
