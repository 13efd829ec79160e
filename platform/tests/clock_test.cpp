#include "platform/clock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

using namespace platform;

TEST(ClockTest, CounterAndMillisecondTimerAgree) {
    // The counter's interval encloses the timer's, so it can be no shorter.
    const uint64_t c0 = counterTicks();
    const uint32_t m0 = millisecondTimer();
    sleepMilliseconds(30);
    const uint32_t m1 = millisecondTimer();
    const uint64_t c1 = counterTicks();
    const uint32_t elapsedMs = m1 - m0;  // unsigned difference, as the callers take it
    EXPECT_GE(elapsedMs, 29u);
    EXPECT_GE(c1 - c0, 30'000'000u);
    EXPECT_GE(c1 - c0 + 1'000'000u, uint64_t{elapsedMs} * 1'000'000u);
}

TEST(ClockTest, VirtualClockMovesOnlyWhenTold) {
    setVirtualClock(true);
    const uint64_t c0 = counterTicks();
    const uint32_t m0 = millisecondTimer();
    EXPECT_EQ(counterTicks(), c0);
    sleepMilliseconds(2000);  // returns at once
    EXPECT_EQ(counterTicks() - c0, 2'000'000'000u);
    EXPECT_EQ(millisecondTimer() - m0, 2000u);
    advanceVirtualClock(500'000);
    EXPECT_EQ(counterTicks() - c0, 2'000'500'000u);
    setVirtualClock(false);
    EXPECT_GE(counterTicks(), c0);
}

TEST(ClockTest, LocalTimeHasItsFieldsInRange) {
    const std::time_t before = std::time(nullptr);
    const LocalTime t = localTime();
    std::tm parts{};
    localtime_r(&before, &parts);
    EXPECT_GE(t.year, parts.tm_year + 1900);
    EXPECT_LE(t.year, parts.tm_year + 1901);  // a new year may begin in between
    EXPECT_GE(t.month, 1);
    EXPECT_LE(t.month, 12);
    EXPECT_GE(t.day, 1);
    EXPECT_LE(t.day, 31);
    EXPECT_LE(t.hour, 23);
    EXPECT_LE(t.minute, 59);
    EXPECT_LE(t.second, 59);
    EXPECT_TRUE(t.milliseconds >= 0 && t.milliseconds < 1000);
    EXPECT_LE(t.weekday, 6);
}

}  // namespace

namespace {

TEST(ProcessorClock, ReportsAPlausibleFigure) {
    const int mhz = platform::processorMhz();
    EXPECT_GE(mhz, 0);
#if defined(__x86_64__)
    EXPECT_GT(mhz, 0);  // the time-stamp counter always runs
#endif
}

}  // namespace
