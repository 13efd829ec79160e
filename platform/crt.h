// The C runtime behaviours the game's placements and breakdowns were tuned
// on, reproduced exactly whatever the host libc does.
#pragma once

namespace platform {

// The Windows C runtime's rand: a linear congruential generator
// (state = state * 214013 + 2531011), results 0..RAND_MAX from bits 16..30.
// One process-wide state, seeded with 1 at start.
constexpr int kCrtRandMax = 32767;
int crtRand();
void crtSrand(unsigned seed);

// The math wrappers for the rounding cases the callers rely on (acos of a
// value a hair outside [-1, 1], sqrt of a tiny negative).
double crtAcos(double x);
double crtAsin(double x);
double crtSqrt(double x);

}  // namespace platform
