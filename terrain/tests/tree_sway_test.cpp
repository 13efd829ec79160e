// The trees' sway: the fixed integration steps, the held swing with its
// stronger damping, the wind's force and the push of a moving body.
#include "terrain/tree_sway.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(TreeSway, FramesAreCutIntoWholeStepsOfOneHundredth) {
    struct Case {
        float dt;
        int steps;
        float length;
    } cases[] = {{0.004f, 1, 0.004f}, {0.01f, 1, 0.01f}, {0.057f, 5, 0.01f},
                 {0.1f, 10, 0.01f},   {0, 0, 0},         {-0.02f, 0, 0}};
    for (const Case& c : cases) {
        float length = -1;
        EXPECT_EQ(treeSwaySteps(c.dt, length), c.steps) << c.dt;
        EXPECT_FLOAT_EQ(length, c.length) << c.dt;
    }
}

TEST(TreeSway, OneStepFollowsTheSpringAndTheTimeGrowsByTheFrame) {
    // A frame of 0.004 s is one step of its own length.
    TreeOscillator o{0.1f, 2.0f, 3.0f, 0};
    const float h = 9, force = 0.5f;
    swayOscillator(o, h, 0.004f, force);
    const float x = 0.1f + 0.004f * 2.0f;
    const float v = 2.0f + 0.004f * 3.0f;
    EXPECT_FLOAT_EQ(o.x, x);
    EXPECT_FLOAT_EQ(o.v, v);
    EXPECT_FLOAT_EQ(o.a, -3.5f * h * x - 0.5f * v + force);
    EXPECT_FLOAT_EQ(o.time, 0.004f);
    // 0.057 s: five steps; the time still takes the whole frame.
    TreeOscillator five{0, 1, 0, 0}, byHand{0, 1, 0, 0};
    swayOscillator(five, h, 0.057f, 0);
    for (int k = 0; k < 5; ++k) swayOscillator(byHand, h, 0.01f, 0);
    EXPECT_FLOAT_EQ(five.x, byHand.x);
    EXPECT_FLOAT_EQ(five.v, byHand.v);
    EXPECT_FLOAT_EQ(five.time, 0.057f);
}

TEST(TreeSway, ASwingReachingAnEighthIsHeldAndTheDampingTriples) {
    const float h = 8;  // the limit is 1
    TreeOscillator o{0.99f, 5.0f, 0, 0};
    swayOscillator(o, h, 0.01f, 0);
    EXPECT_EQ(o.x, 1.0f);
    EXPECT_FLOAT_EQ(o.a, -3.5f * h * 1.0f - 1.5f * o.v);
    TreeOscillator back{-0.99f, -5.0f, 0, 0};
    swayOscillator(back, h, 0.01f, 0);
    EXPECT_EQ(back.x, -1.0f);
}

TEST(TreeSway, TheWindForceTakesTheWeathersWindOrASteadyBreeze) {
    EXPECT_FLOAT_EQ(treeWindForce(0.5f, 3, 10, true), 0.5f * 9 * 10 * 0.04f);
    EXPECT_FLOAT_EQ(treeWindForce(0.5f, 3, 10, false), 0.5f * 9 * 0.32f);
    // A tree in the wind moves and stays within its limit.
    TreeSway sway;
    for (int k = 0; k < 500; ++k) swayTree(sway, 30, 0.04f, 18, true);
    for (const TreeOscillator& o : sway.along) {
        EXPECT_LE(std::fabs(o.x), 10.0f / 8);
        EXPECT_TRUE(std::isfinite(o.v));
    }
    EXPECT_NE(sway.along[0].x, 0.0f);
}

TEST(TreeSway, APushGivesATreeAtRestNineTenthsOfIt) {
    const float size = 30, h = 10;
    struct Case {
        float x, impulse, gained;
    } cases[] = {
        {0, 4, 0.9f * 4},                              // at rest
        {0, -4, -0.9f * 4},                            // the other way
        {0, 25, 0.9f * h},                             // held within ±H first
        {0, 0, 0},                                     // no push
        {0.5f, 2, 0},                                  // weaker than the spring pulling back
        {-0.01f, 2, 2 + (-1.5f * h * -0.01f - 0.2f)},  // the spring pulls along, weaker than the damping
    };
    for (const Case& c : cases) {
        TreeSway sway;
        sway.along[0].x = c.x;
        pushTree(sway, size, c.impulse, 0);
        EXPECT_NEAR(sway.along[0].v, c.gained, 1e-5) << c.x << " " << c.impulse;
    }
    // The second oscillator's damping takes the x push just applied.
    TreeSway sway;
    pushTree(sway, size, 4, 3);
    const float f2 = -0.1f * 3.6f;
    EXPECT_NEAR(sway.along[1].v, 3 + f2, 1e-5);
}

}  // namespace
