// The game clock over the platform's monotonic counter.
#include "engine/game_clock.h"

#include "platform/clock.h"

namespace {

constexpr double kMillisecondsPerTick = 1000.0 / static_cast<double>(platform::kCounterTicksPerSecond);

}  // namespace

double tscTime() {
    return static_cast<double>(platform::counterTicks()) * kMillisecondsPerTick;
}

double gameTime() {
    return tscTime();
}

int calibrateTsc() {
    // The scale is the counter's stated rate, fixed from the start.
    return 0;
}

int initGameClock() {
    return calibrateTsc();
}

int closeGameClock() {
    return 0;
}
