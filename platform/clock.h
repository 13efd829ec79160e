// Time: a fine monotonic counter for the game clock, the millisecond timer,
// sleeping and local time.
#pragma once

#include <cstdint>

namespace platform {

// A monotonic counter of fine resolution (nanoseconds of the steady clock).
// The game clock treats it as its time-stamp counter. Its rate is exact and
// known, so nothing needs to measure it.
uint64_t counterTicks();
constexpr uint64_t kCounterTicksPerSecond = 1'000'000'000;

// The system millisecond timer: milliseconds since an arbitrary origin,
// wrapping at 2^32 like the Windows multimedia timer.
uint32_t millisecondTimer();

void sleepMilliseconds(uint32_t ms);

// The processor's clock in MHz: on x86-64 the time-stamp counter's advance
// over 100 ms of the millisecond timer; elsewhere the kernel's cpufreq
// figure of the first processor. 0 when neither can be read.
int processorMhz();

// For tests: while the virtual clock is on, the counter and the millisecond
// timer stand still except when `sleepMilliseconds` or `advanceVirtualClock`
// moves them, and a sleep returns at once. Waits of seconds then cost
// nothing and measure exactly what was slept. The virtual counter counts
// nanoseconds too.
void setVirtualClock(bool on);
void advanceVirtualClock(uint64_t nanoseconds);

struct LocalTime {
    int year = 0;    // e.g. 2026
    int month = 0;   // 1..12
    int day = 0;     // 1..31
    int hour = 0;    // 0..23
    int minute = 0;  // 0..59
    int second = 0;  // 0..59
    int milliseconds = 0;
    int weekday = 0;  // 0 = Sunday
};
LocalTime localTime();

}  // namespace platform
