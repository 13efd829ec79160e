// The game clock: milliseconds as a double, read from a fine monotonic
// counter whose scale is calibrated against the system millisecond timer.
// Readings have an arbitrary origin; callers use differences.
#pragma once

#include <cstdint>

// The current time in milliseconds. The first reading calibrates the clock.
double gameTime();
// The same reading (gameTime forwards to it).
double tscTime();

// Measures the counter's scale against the millisecond timer over the
// calibration interval, with the calling thread at its highest priority.
// Returns 0.
int calibrateTsc();

// Calibrates the clock unless an earlier reading already did (the first
// reading calibrates it); called once when the main window and the display
// device are created. Returns 0.
int initGameClock();
// Called at shutdown after the release chain; there is nothing to close.
int closeGameClock();

// The interval calibrateTsc measures over (2000 ms unless changed). Tests
// either shorten it or run the platform's virtual clock, under which the
// wait costs nothing.
constexpr uint32_t kCalibrationMilliseconds = 2000;
void setCalibrationInterval(uint32_t milliseconds);
