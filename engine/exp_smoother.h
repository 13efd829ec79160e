// An exponential smoother: each sample moves the value a fixed share of the
// way towards it (value = decay x value + gain x sample). With a window of n
// samples the gain is 1/n and the decay 1 - 1/n, so a sample's weight falls
// by 1 - 1/n with every sample after it.
//
// It lives in the engine's namespace: the simulation keeps a smoother of
// the same name and fields of its own for its player records, and a program
// holds both.
#pragma once

namespace engine {

class ExpSmoother {
public:
    ExpSmoother() = default;
    explicit ExpSmoother(double window) { setWindow(window); }

    void setWindow(double window) {
        gain = 1.0 / window;
        decay = 1.0 - 1.0 / window;
    }
    double add(double sample) {
        value = decay * value + gain * sample;
        return value;
    }

    double gain = 1.0;
    double decay = 0.0;
    double value = 0.0;
};

}  // namespace engine
