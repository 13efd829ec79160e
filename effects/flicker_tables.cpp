// Building the flicker tables.
#include "effects/flicker_tables.h"

#include "platform/crt.h"

float flickerFull[kFlickerEntries];
float flickerMid[kFlickerEntries];
float flickerLow[kFlickerEntries];

namespace {

constexpr double kRandMax = platform::kCrtRandMax;
constexpr float kMidShare = 0.6f;
constexpr float kLowShare = 0.3f;

// A run of 1 … 5 entries.
int drawRun() {
    // The cast truncates, so 5 comes only from the generator's greatest value; half of that value
    // gives 3.
    return static_cast<int>(platform::crtRand() * 4 / kRandMax + 1);
}
// A level of 0.25 … 1.0.
float drawLevel() {
    return static_cast<float>(platform::crtRand() * 0.75 / kRandMax + 0.25);
}

}  // namespace

void buildFlickerTables() {
    int run = drawRun();
    const float start = drawLevel();
    float from = start;
    float to = drawLevel();
    int left = run;
    for (int i = 0; i < kFlickerEntries; ++i) {
        if (left == 0) {
            const int m = drawRun();
            // A run must leave at least one entry over: with 3 entries left a draw of 2 is taken,
            // while 3 or more is cut to the remaining 3.
            if (m < kFlickerEntries - i) {
                from = to;
                run = left = m;
            } else {
                // The last run ends on the first level, so the table loops.
                from = start;
                run = left = kFlickerEntries - i;
            }
            to = drawLevel();
        }
        // `left` counts down from `run` to 1, so a run of 4 weighs `from` by 1, 0.75, 0.5 and 0.25
        // and stops short of `to`.
        const float t = static_cast<float>(left) / static_cast<float>(run);
        const float value = t * from + (1 - t) * to;
        flickerFull[i] = value;
        flickerMid[i] = kMidShare * value;
        flickerLow[i] = kLowShare * value;
        --left;
    }
}
