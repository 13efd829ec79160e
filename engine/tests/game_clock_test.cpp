// The game clock over the platform's virtual clock: calibration waits cost
// nothing and readings are exact.
#include "engine/game_clock.h"

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace {

class GameClockTest : public ::testing::Test {
protected:
    void SetUp() override { platform::setVirtualClock(true); }
    void TearDown() override { platform::setVirtualClock(false); }
};

TEST_F(GameClockTest, CountsMillisecondsAfterCalibration) {
    EXPECT_EQ(initGameClock(), 0);
    double t0 = gameTime();
    platform::advanceVirtualClock(1'000'000'000);
    double t1 = gameTime();
    EXPECT_NEAR(t1 - t0, 1000, 1);
    EXPECT_EQ(tscTime(), t1);
    // The calibration itself waited its two seconds on the clock.
    double before = gameTime();
    calibrateTsc();
    EXPECT_NEAR(gameTime() - before, kCalibrationMilliseconds, 1);
    EXPECT_EQ(closeGameClock(), 0);
}

TEST_F(GameClockTest, ShortenedCalibration) {
    setCalibrationInterval(20);
    double before = gameTime();
    calibrateTsc();
    EXPECT_NEAR(gameTime() - before, 20, 1);
    setCalibrationInterval(kCalibrationMilliseconds);
}

}  // namespace
