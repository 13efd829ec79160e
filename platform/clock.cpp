// Time from the steady clock, and local time from the C library.
#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace platform {

namespace {

std::atomic<bool> virtualOn{false};
std::atomic<uint64_t> virtualNs{0};

uint64_t steadyNanoseconds() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
}

}  // namespace

uint64_t counterTicks() {
    return virtualOn.load(std::memory_order_relaxed) ? virtualNs.load(std::memory_order_relaxed)
                                                     : steadyNanoseconds();
}

uint32_t millisecondTimer() {
    // Wraps at 2^32 like the system timer the callers were written against;
    // they take differences as unsigned 32-bit values.
    return static_cast<uint32_t>(counterTicks() / 1000000u);
}

void sleepMilliseconds(uint32_t ms) {
    if (virtualOn.load(std::memory_order_relaxed)) {
        advanceVirtualClock(uint64_t{ms} * 1000000u);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

void setVirtualClock(bool on) {
    // The virtual clock starts from the real reading; turning it off returns
    // to the real clock, which may then read earlier than the virtual one.
    if (on && !virtualOn.load()) virtualNs.store(steadyNanoseconds());
    virtualOn.store(on);
}

void advanceVirtualClock(uint64_t nanoseconds) {
    virtualNs.fetch_add(nanoseconds);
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
