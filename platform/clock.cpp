// Time from the steady clock, and local time from the C library.
#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace platform {

uint64_t counterTicks() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

uint32_t millisecondTimer() {
    // Wraps at 2^32 like the system timer the callers were written against;
    // they take differences as unsigned 32-bit values.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

void sleepMilliseconds(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

LocalTime localTime() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::tm parts{};
    const time_t seconds = now.tv_sec;
    ::localtime_r(&seconds, &parts);
    LocalTime t;
    t.year = parts.tm_year + 1900;
    t.month = parts.tm_mon + 1;
    t.day = parts.tm_mday;
    t.hour = parts.tm_hour;
    t.minute = parts.tm_min;
    t.second = parts.tm_sec > 59 ? 59 : parts.tm_sec;  // a leap second reads as :59
    t.milliseconds = static_cast<int>(now.tv_nsec / 1000000);
    t.weekday = parts.tm_wday;
    return t;
}

}  // namespace platform
