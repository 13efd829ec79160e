#include "physics/suspension_law.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(SuspensionLawTest, TheSpringIsProgressive) {
    const float ks = 200000.0f, soft = 0.4f;
    struct Case {
        float d, force;
    };
    const Case cases[] = {
        {0.4f, 0.0f},                               // free length
        {0.0f, 2.0f * ks * soft},                   // fully compressed: twice the linear force
        {0.2f, ks * 0.2f * 1.5f},                   // half way: half again the linear force
        {0.3f, ks * 0.1f * 1.25f},                  // near free length nearly linear
        {0.5f, ks * -0.1f * 1.25f},                 // beyond free length it pulls
        {-0.1f, ks * 0.5f * (1.0f + 0.5f / 0.4f)},  // deeper than the ground
    };
    for (const Case& c : cases) EXPECT_NEAR(progressiveSpringForce(ks, soft, c.d), c.force, 1.0f) << c.d;
    EXPECT_EQ(progressiveSpringForce(ks, 0.0f, 0.1f), 0.0f);  // a wheel without travel
}

TEST(SuspensionLawTest, TheDamperPushesOnCompressionAndPullsOnExtensionWithinItsLimits) {
    const float load = 10000.0f, push = 9500.0f, pull = -10000.0f;
    struct Case {
        float v, force;
    };
    const Case cases[] = {
        {0.0f, 0.0f},
        {-0.4f, 0.4f / 0.8f * load},  // compression: rate / 0.8 of the rest load
        {-2.0f, push},                // at most the push limit
        {0.4f, -0.5f * load * 0.4f},  // slow extension: linear
        {0.5f, -0.5f * load * 0.5f},  // the end of the linear part
        {0.8f, -load * 0.64f},        // fast extension: square of the rate
        {3.0f, pull},                 // no harder than the spring pushes
    };
    for (const Case& c : cases) EXPECT_NEAR(damperForce(c.v, load, push, pull), c.force, 0.5f) << c.v;
}

TEST(SuspensionLawTest, ADampingTorqueOnlySlowsARotation) {
    const float h = 0.01f;
    const qvVector Lb(0, 0, 100);
    // Against the rotation and small: it stays.
    EXPECT_EQ(dampingOnly(qvVector(0, 0, -500), Lb, h).z, -500.0f);
    // Against the rotation and strong enough to reverse it within the step:
    // it stops the rotation exactly.
    const qvVector stop = dampingOnly(qvVector(0, 0, -50000), Lb, h);
    EXPECT_NEAR(stop.z, -100.0f / h, 1e-2);
    EXPECT_NEAR((Lb + stop * h).z, 0.0f, 1e-4);
    // Along the rotation: it would speed it up and is dropped.
    EXPECT_EQ(length(dampingOnly(qvVector(0, 0, 500), Lb, h)), 0.0f);
    // Across the rotation there is nothing about its own axis to slow.
    EXPECT_EQ(dampingOnly(qvVector(300, 0, 0), Lb, h).x, 300.0f);
    EXPECT_EQ(length(dampingOnly(qvVector(), Lb, h)), 0.0f);
}

}  // namespace
