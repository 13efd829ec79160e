// The game clock against the platform's counters: exact over the virtual
// clock, and in step with the system's monotonic clock.
#include "engine/game_clock.h"

#include <gtest/gtest.h>

#include <ctime>

#include "platform/clock.h"

namespace {

double monotonicMilliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Differences of readings some 1e7 ms from their origin keep far more
// precision than this.
constexpr double kRounding = 1e-6;

TEST(GameClockTest, SettingUpWaitsForNothingAndCountsExactly) {
    platform::setVirtualClock(true);
    const double start = gameTime();
    EXPECT_EQ(initGameClock(), 0);
    EXPECT_EQ(calibrateTsc(), 0);
    EXPECT_EQ(gameTime(), start);  // no calibration wait passed on the clock
    platform::advanceVirtualClock(1'000'000'000);
    EXPECT_NEAR(gameTime() - start, 1000.0, kRounding);
    platform::advanceVirtualClock(250'000);
    EXPECT_NEAR(gameTime() - start, 1000.25, kRounding);
    EXPECT_EQ(tscTime(), gameTime());
    EXPECT_EQ(closeGameClock(), 0);
    platform::setVirtualClock(false);
}

TEST(GameClockTest, KeepsInStepWithTheMonotonicClock) {
    initGameClock();
    // A game interval that encloses a monotonic one is no shorter; one that
    // lies within a monotonic one is no longer. Both hold whatever the load.
    const double outerStart = gameTime();
    const double innerMonotonicStart = monotonicMilliseconds();
    const double innerStart = gameTime();
    platform::sleepMilliseconds(20);
    const double innerEnd = gameTime();
    const double innerMonotonicEnd = monotonicMilliseconds();
    const double outerEnd = gameTime();
    EXPECT_GE(outerEnd - outerStart, innerMonotonicEnd - innerMonotonicStart - kRounding);
    EXPECT_LE(innerEnd - innerStart, innerMonotonicEnd - innerMonotonicStart + kRounding);
    EXPECT_GE(innerEnd - innerStart, 20.0 - kRounding);  // the sleep lasted at least that
}

}  // namespace
