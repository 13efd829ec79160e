// The game clock: milliseconds as a double, read from the platform's fine
// monotonic counter. Readings have an arbitrary origin; callers use
// differences.
#pragma once

#include <cstdint>

// The current time in milliseconds.
double gameTime();
// The same reading (gameTime forwards to it).
double tscTime();

// The clock's scale, milliseconds per counter step, is the platform
// counter's stated rate, exact from the first reading: nothing is measured
// and nothing waits (measuring against the millisecond timer, itself derived
// from the same counter, could only add its rounding). Kept for the callers
// that calibrate before they measure; returns 0.
int calibrateTsc();

// Sets the clock up when the main window and the display device are
// created; start-up does not wait for it. Returns 0.
int initGameClock();
// Called at shutdown after the release chain; there is nothing to close.
int closeGameClock();
