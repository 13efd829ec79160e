/*
 * Pins the random generator to exact values, and the maths wrappers to finite results just outside
 * their domain.
 */
#include "platform/crt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

using namespace platform;

TEST(CrtTest, RandFollowsTheWindowsSequence) {
    crtSrand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int value : expected) EXPECT_EQ(crtRand(), value);

    // Another seed follows the same recurrence; the values stay in range.
    crtSrand(12345);
    uint32_t state = 12345;
    for (int i = 0; i < 1000; ++i) {
        // The state wraps modulo 2^32 and bits 16 to 30 are the result: seed 1 gives 2745024, and
        // shifted right by 16 that is 41.
        state = state * 214013u + 2531011u;
        const int r = crtRand();
        ASSERT_EQ(r, static_cast<int>((state >> 16) & 0x7fff));
        ASSERT_LE(r, kCrtRandMax);
    }
}

TEST(CrtTest, RandStartsSeededWithOne) {
    // A fresh process: nothing has drawn or seeded yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style runs the statement in a fresh process, whose exit code carries the
    // first draw.
    EXPECT_EXIT(std::_Exit(crtRand()), testing::ExitedWithCode(41), "");
}

TEST(CrtTest, MathWrappersAbsorbRoundingOutsideTheDomain) {
    EXPECT_DOUBLE_EQ(crtAcos(1.0000001), 0.0);
    EXPECT_DOUBLE_EQ(crtAcos(-1.0000001), M_PI);
    EXPECT_DOUBLE_EQ(crtAsin(1.0000001), M_PI / 2);
    EXPECT_DOUBLE_EQ(crtAcos(0.5), std::acos(0.5));
    EXPECT_EQ(crtSqrt(-1e-12), 0.0);
    EXPECT_DOUBLE_EQ(crtSqrt(2.0), std::sqrt(2.0));
}

}  // namespace
