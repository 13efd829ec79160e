// The wave function and its tables.
#include "marine/sea_waves.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int kDegrees = 360;

struct DegreeTables {
    std::array<float, kDegrees> sine;
    std::array<float, kDegrees> cosine;
    DegreeTables() {
        for (int i = 0; i < kDegrees; ++i) {
            const float radians = static_cast<float>(i) * kSeaPi * 0.0055555557f;
            sine[i] = std::sin(radians);
            cosine[i] = std::cos(radians);
        }
    }
};

const DegreeTables& tables() {
    static const DegreeTables t;
    return t;
}

// The whole degree of an angle's magnitude, modulo 360. Angles too large to
// hold in a whole number (or not numbers at all) read as 0°.
int degreeOf(float angle) {
    const double degrees = std::fabs(static_cast<double>(angle * (180.0f / kSeaPi)));
    if (!(degrees < 9.0e18)) return 0;
    return static_cast<int>(static_cast<int64_t>(degrees) % kDegrees);
}

}  // namespace

float seaSine(float angle) {
    return tables().sine[degreeOf(angle)];
}

float seaCosine(float angle) {
    const float c = tables().cosine[degreeOf(angle)];
    return angle < 0 ? -c : c;
}

SeaWind seaWindWaves(float windSpeed) {
    const float u = std::clamp(windSpeed, 0.0f, kSeaMaxWind);
    SeaWind w;
    w.periodSeconds = u / (9.81f * 0.13f);
    w.wavelength = w.periodSeconds * w.periodSeconds * 9.81f / kSeaTwoPi;
    w.targetAmplitude = std::min(w.wavelength * 0.0246914f + 0.3f, 1.5f);
    return w;
}

SeaWaveScales seaWaveScales(const SeaWind& wind) {
    SeaWaveScales s;
    s.lambda1 = 5 * wind.wavelength / kSeaTwoPi;
    s.lambda2 = wind.wavelength / kSeaTwoPi;
    s.period1 = 1000000.0f / kSeaTwoPi;
    s.period2 = 1000 * wind.periodSeconds / kSeaTwoPi;
    // A windless sea has no second wave to scale; keep the scales finite.
    if (!(s.lambda1 > 0)) s.lambda1 = 1;
    if (!(s.lambda2 > 0)) s.lambda2 = 1;
    if (!(s.period2 > 0)) s.period2 = 1;
    s.driftAlong = -1000 * s.lambda1 / s.period1;
    s.driftAcross = -1000 * s.lambda2 / s.period2;
    return s;
}

float seaWaveHeight(const SeaWaveScales& s, float amplitude, float x, float y, uint32_t t) {
    return amplitude * seaSine(s.phase1(x, y, t)) * seaCosine(s.phase2(x, y, t));
}

float seaRipples(float x, uint32_t t) {
    const float time = static_cast<float>(t);
    return 0.05f * seaCosine(0.00066785637f * time + 0.7272373f * x) *
           seaCosine(0.0013357127f * time + 0.24241242f * x);
}
