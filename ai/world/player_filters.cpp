// Filter coefficients.
#include "ai/world/player_filters.h"

#include <complex>

namespace {

// The prototype's pole (a damping ratio of about 0.87) and its scale.
constexpr double kPoleScale = 0.7353265585246408;
constexpr double kPoleReal = -1.5;
constexpr double kPoleImaginary = 0.866;

}  // namespace

void SecondOrderFilter::setCutoff(double w) {
    const std::complex<double> s(w * kPoleReal * kPoleScale, w * kPoleImaginary * kPoleScale);
    // For w > 0 the real part of s is negative, which puts z inside the unit circle, so the filter
    // settles.
    const std::complex<double> z = (1.0 + s) / (1.0 - s);
    c1_ = 2.0 * z.real();
    c2_ = -(z.real() * z.real() + z.imag() * z.imag());
    c0_ = 1.0 - c1_ - c2_;
}

double SecondOrderFilter::step(double x) {
    const double y = c0_ * x + c1_ * y1_ + c2_ * y2_;
    // The older output must be saved before y1_ is overwritten, or both would hold the newest
    // value.
    y2_ = y1_;
    y1_ = y;
    return y;
}

void ExpSmoother::setSamples(int n) {
    // Four samples give gain 0.25 and decay 0.75.
    if (n > 0) {
        gain = 1.0 / n;
        decay = 1.0 - 1.0 / n;
    } else {
        gain = 1.0;
        decay = 0.0;
    }
}
