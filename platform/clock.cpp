// Time from the steady clock, and local time from the C library.
#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#if defined(__x86_64__)
#include <cpuid.h>
#include <x86intrin.h>
#endif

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

namespace {

// The kernel's figure in kHz, as MHz; 0 when it cannot be read.
int cpufreqMhz() {
    std::FILE* file = std::fopen("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "r");
    if (!file) return 0;
    long khz = 0;
    const int read = std::fscanf(file, "%ld", &khz);
    std::fclose(file);
    return read == 1 && khz > 0 ? static_cast<int>(khz / 1000) : 0;
}

#if defined(__x86_64__)
// CPUID before and after the reading keeps the processor from moving it.
uint64_t serialisedTsc() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    __cpuid(0, a, b, c, d);
    const uint64_t t = __rdtsc();
    __cpuid(0, a, b, c, d);
    return t;
}
#endif

}  // namespace

int processorMhz() {
#if defined(__x86_64__)
    constexpr uint32_t kSpanMs = 100;
    const uint32_t start = millisecondTimer();
    const uint64_t first = serialisedTsc();
    // Through sleepMilliseconds, so that the virtual clock moves too.
    while (millisecondTimer() - start < kSpanMs) sleepMilliseconds(1);
    const int mhz = static_cast<int>((serialisedTsc() - first) / (kSpanMs * 1000));
    return mhz > 0 ? mhz : cpufreqMhz();
#else
    return cpufreqMhz();
#endif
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
