/*
 * Checks a filter that averages timed samples over a sliding window, weighting each by its age.
 * The filter reads the time through pointers handed to initPhysicsGlobals, so the tests age
 * samples just by changing totalTime. SetUp puts the time back to 100 because the variable
 * outlives each test.
 */
#include "physics/filter.h"

#include <gtest/gtest.h>

#include "physics/physics_clock.h"
#include "testkit/temp_dir.h"

namespace {

double frameStep = 0.02;
double totalTime = 100.0;

class FilterTest : public testing::Test {
protected:
    testkit::TempDir dir_{testkit::TempDir::Enter::Yes};
    void SetUp() override {
        totalTime = 100.0;
        initPhysicsGlobals(&frameStep, &totalTime);
    }
};

float zeroBlend(float) {
    return 0.0f;
}

TEST_F(FilterTest, SlotsFollowTheWindow) {
    // The counts fit one slot per 0.03 s of window, rounded down: 0.5 / 0.03 = 16.7 gives 16, and
    // 0.02 s gives none.
    EXPECT_EQ(Filter(filterWeightLinear, 0.5f).count(), 16);
    EXPECT_EQ(Filter(filterWeightLinear, 0.3f).count(), 10);
    EXPECT_EQ(Filter(filterWeightLinear, 1.0f).count(), 33);
    EXPECT_EQ(Filter(filterWeightLinear, 0.02f).count(), 0);
}

TEST_F(FilterTest, EmptyAfterConstruction) {
    EXPECT_EQ(Filter(filterWeightParabolic, 0.5f).value(), 0.0f);
}

TEST_F(FilterTest, LastSampleOfAFrameWins) {
    Filter f(filterWeightLinear, 0.5f);
    f.addval(1.0f, "test");
    f.addval(7.0f, "test");
    EXPECT_FLOAT_EQ(f.value(), 7.0f);
}

TEST_F(FilterTest, LinearWeightsByAge) {
    Filter f(filterWeightLinear, 1.0f);
    f.addval(1.0f, "test");
    totalTime += 0.25;
    f.addval(3.0f, "test");
    // The older sample is a quarter of the window old and weighs 0.75, so the mean is 3.75 / 1.75
    // ≈ 2.14.
    EXPECT_NEAR(f.value(), (0.75f * 1 + 1.0f * 3) / 1.75f, 1e-4);
    totalTime += 2.0;  // both samples leave the window
    EXPECT_EQ(f.value(), 0.0f);
}

TEST_F(FilterTest, FullFilterOverwritesTheOldest) {
    Filter f(filterWeightLinear, 0.1f);  // 3 slots
    for (int i = 0; i < 10; ++i) {
        f.addval(static_cast<float>(i), "test");
        totalTime += 0.01;
    }
    // Only 7, 8 and 9 remain, weighted 0.7, 0.8 and 0.9, which gives about 8.08. Keeping all ten
    // samples would give about 6.33.
    float v = f.value();
    EXPECT_GT(v, 7.0f);
    EXPECT_LE(v, 9.0f);
}

TEST_F(FilterTest, ZeroBlendGivesTheDefault) {
    Filter f(filterWeightCosine, 0.7f, zeroBlend, 4.5f);
    f.addval(100.0f, "test");
    totalTime += 0.1;
    f.addval(-3.0f, "test");
    EXPECT_FLOAT_EQ(f.value(), 4.5f);
}

TEST_F(FilterTest, WeightsVanishOutsideTheWindow) {
    for (FilterWeight w : {filterWeightLinear, filterWeightParabolic, filterWeightSqrt, filterWeightCosine}) {
        // The argument is the age as a negative fraction of the window: -1 is its far edge, 0 is
        // now, and positive values lie in the future.
        EXPECT_EQ(w(-1.0f), 0.0f);
        EXPECT_EQ(w(0.01f), 0.0f);
        EXPECT_FLOAT_EQ(w(0.0f), 1.0f);
    }
}

using FilterDeathTest = FilterTest;

TEST_F(FilterDeathTest, FatalCases) {
    EXPECT_EXIT(Filter(filterWeightLinear, 0.0f), testing::ExitedWithCode(1), "");
    Filter none(filterWeightLinear, 0.02f);
    EXPECT_EXIT(none.addval(1.0f, "mirror"), testing::ExitedWithCode(1), "");
    Filter f(filterWeightLinear, 0.5f);
    f.fill(static_cast<float>(totalTime), 1.0f);
    totalTime -= 50.0;  // the clock went back below every stored time
    EXPECT_EXIT(f.addval(2.0f, "here"), testing::ExitedWithCode(1), "");
}

}  // namespace
