// The weighted random choice.
#include "ai/world/weighted_choice.h"

namespace {

// Chooses an index with a chance proportional to its weight: one pass sums the positive weights, a
// second finds the interval holding the draw.
constexpr uint32_t kWeightDrawRange = 1000000;

}  // namespace

int weightedChoice(std::span<const double> weights, SubtractiveRandom& random) {
    double total = 0.0;
    int positive = 0, last = -1;
    for (size_t i = 0; i < weights.size(); ++i) {
        if (weights[i] > 0.0) {
            total += weights[i];
            ++positive;
            last = static_cast<int>(i);
        }
    }
    if (positive <= 1) return last;
    const double x = random(kWeightDrawRange) * total * 1e-6;
    double start = 0.0;
    for (size_t i = 0; i < weights.size(); ++i) {
        if (!(weights[i] > 0.0)) continue;
        // Weights 1, 0, 3 and draw 500,000 give x = 2, inside [1, 4]: index 2.
        if (x >= start && x <= start + weights[i]) return static_cast<int>(i);
        start += weights[i];
    }
    // Rounding left x past the last interval.
    return last;
}
