// The sea's wave function: whole-degree sine and cosine tables, the wave
// scales a wind makes, the amplitude's slow approach to its target and the
// height of the surface at a point and time. The drawn mesh and the height
// queries of floating things both use it, so they agree.
#pragma once

#include <cstdint>

// The sea's π and 2π, as its tables and scales take them.
inline constexpr float kSeaPi = 3.1416f;
inline constexpr float kSeaTwoPi = 2 * kSeaPi;
// Winds above this speed raise the sea no further.
inline constexpr float kSeaMaxWind = 12.0f;
// The wind speed the sea's wave scales are made for.
inline constexpr float kSeaCreationWind = 8.0f;
// Foam forms while the amplitude lies in this band.
inline constexpr float kSeaFoamLowAmplitude = 1.2f;
inline constexpr float kSeaFoamHighAmplitude = 1.45f;

// Sine of the angle's magnitude (radians), from a table of whole degrees:
// a negative angle gives the same value as its magnitude.
float seaSine(float angle);
// Cosine from the same kind of table; a negative angle gives the negated
// value of its magnitude.
float seaCosine(float angle);

// The waves a wind of the given speed raises (the speed capped at 12).
struct SeaWind {
    float periodSeconds = 0;
    float wavelength = 0;
    float targetAmplitude = 0;
};
SeaWind seaWindWaves(float windSpeed);

// The wave function's scales: radians along (1) and across (2) the wave
// direction per world unit and per millisecond, and the drift of what
// floats on it in world units per second. The direction is always 0.
struct SeaWaveScales {
    float lambda1 = 1, lambda2 = 1;  // world units per radian
    float period1 = 1, period2 = 1;  // milliseconds per radian
    float directionSine = 0, directionCosine = 1;
    float driftAlong = 0, driftAcross = 0;

    float phase1(float x, float y, uint32_t t) const {
        return static_cast<float>(t) / period1 + (directionCosine * x + directionSine * y) / lambda1;
    }
    float phase2(float x, float y, uint32_t t) const {
        return static_cast<float>(t) / period2 + (directionCosine * y - directionSine * x) / lambda2;
    }
};
SeaWaveScales seaWaveScales(const SeaWind& wind);

// The wave height (without ripples) at world (x, y) and time t (ms).
float seaWaveHeight(const SeaWaveScales& scales, float amplitude, float x, float y, uint32_t t);
// The small ripples a calm sea's height queries add (the drawn mesh has none).
float seaRipples(float x, uint32_t t);
// One drawn frame's step of the amplitude towards its target.
inline float seaAmplitudeStep(float amplitude, float target) {
    return 0.9995f * amplitude + 0.0005f * target;
}
inline bool seaFoamActive(float amplitude) {
    return amplitude >= kSeaFoamLowAmplitude && amplitude <= kSeaFoamHighAmplitude;
}
