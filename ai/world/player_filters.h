// The small filters a player record carries: a second-order low-pass
// filter for speeds and the navigator's angle, and an exponential smoother
// for the income rating.
#pragma once

// y = c0 x + c1 y1 + c2 y2, with unit gain for a constant input.
class SecondOrderFilter {
public:
    // Places a pair of complex poles for the cut-off parameter w: the
    // s-plane pole w (-1.5 k + 0.866 k i) with k = 0.7353265585246408 is
    // mapped by z = (1 + s) / (1 - s), and z = a + ib gives c1 = 2a,
    // c2 = -(a^2 + b^2), c0 = 1 - c1 - c2.
    void setCutoff(double w);
    void setHistory(double v) { y1_ = y2_ = v; }
    double step(double x);

    double c0() const { return c0_; }
    double c1() const { return c1_; }
    double c2() const { return c2_; }
    double y1() const { return y1_; }
    double y2() const { return y2_; }
    // The five values in the order the saved state keeps them.
    void restore(double c0, double c1, double c2, double y1, double y2) {
        c0_ = c0, c1_ = c1, c2_ = c2, y1_ = y1, y2_ = y2;
    }

private:
    double c0_ = 1.0;
    double c1_ = 0.0;
    double c2_ = 0.0;
    double y1_ = 0.0;
    double y2_ = 0.0;
};

// value = decay x value + gain x sample.
struct ExpSmoother {
    double gain = 1.0;
    double decay = 0.0;
    double value = 0.0;

    // n > 0: gain 1/n and decay 1 - 1/n; otherwise gain 1 and decay 0.
    void setSamples(int n);
    double add(double x) {
        value = decay * value + gain * x;
        return value;
    }
};
