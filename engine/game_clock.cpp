// The game clock over the platform's monotonic counter.
#include "engine/game_clock.h"

#include <atomic>

#include "platform/clock.h"
#include "platform/thread.h"

namespace {

// Milliseconds per counter step; 1.0 until the first calibration.
std::atomic<double> scale{1.0};
std::atomic<bool> firstUse{true};
std::atomic<uint32_t> calibrationInterval{kCalibrationMilliseconds};

}  // namespace

double tscTime() {
    if (firstUse.load(std::memory_order_relaxed)) {
        firstUse.store(false, std::memory_order_relaxed);
        calibrateTsc();
    }
    return static_cast<double>(platform::counterTicks()) * scale.load(std::memory_order_relaxed);
}

double gameTime() {
    return tscTime();
}

int calibrateTsc() {
    bool raised = platform::setThreadPriority(platform::ThreadPriority::Highest);
    double c0 = tscTime();
    uint32_t m0 = platform::millisecondTimer();
    platform::sleepMilliseconds(calibrationInterval.load(std::memory_order_relaxed));
    double c1 = tscTime();
    uint32_t m1 = platform::millisecondTimer();
    // Unsigned difference: a timer wrap between the two readings is harmless.
    uint32_t elapsed = m1 - m0;
    if (c1 > c0 && elapsed > 0) scale.store(scale.load() * elapsed / (c1 - c0));
    if (raised) platform::setThreadPriority(platform::ThreadPriority::Normal);
    return 0;
}

int initGameClock() {
    // A clock read before start-up calibrated itself then: once is enough
    // (a second calibration would hold the start another two seconds).
    if (!firstUse.exchange(false, std::memory_order_relaxed)) return 0;
    return calibrateTsc();
}

int closeGameClock() {
    return 0;
}

void setCalibrationInterval(uint32_t milliseconds) {
    calibrationInterval.store(milliseconds);
}
