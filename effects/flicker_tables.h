// The fire flicker tables: 32 brightness values that ramp linearly between
// random levels in runs of one to five entries, at full strength (0.25 …
// 1.0), at 0.6 and at 0.3 of it. Built at every module set-up from the
// program's one random generator; read by the fires and the lamp of a
// burning vehicle.
#pragma once

inline constexpr int kFlickerEntries = 32;

extern float flickerFull[kFlickerEntries];
extern float flickerMid[kFlickerEntries];
extern float flickerLow[kFlickerEntries];

void buildFlickerTables();
