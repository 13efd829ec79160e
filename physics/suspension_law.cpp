// The force laws of the full-dynamics suspension.
#include "physics/suspension_law.h"

#include <cmath>

#include "physics/step_tuning.h"

// Spring and damper forces, plus a limiter that keeps a damping vector from feeding or reversing
// the motion it opposes.
float compressDampDiv = 0.8f;
float extendDampDiv = 1.0f;

namespace {

constexpr float kLowExtensionRate = 0.5f;  // below it the extension damper is linear

}  // namespace

float progressiveSpringForce(float ks, float soft, float d) {
    if (soft == 0.0f) return 0.0f;
    const float x = soft - d;
    // Stiffens away from d = soft: soft = 0.2 and d = 0.1 give ks · 0.1 · 1.5.
    return ks * x * (1.0f + std::fabs(x) / soft);
}

float damperForce(float v, float load, float push, float pull) {
    if (v <= 0.0f) return std::fmin(-(v / compressDampDiv) * load, push);
    const float u = v / extendDampDiv;
    // Both branches give -0.25 · load at u = 0.5, so the force does not jump there.
    const float f = u <= kLowExtensionRate ? -0.5f * load * u : -load * u * u;
    return std::fmax(f, pull);
}

qvVector dampingOnly(const qvVector& X, const qvVector& Lb, float h) {
    const float size = length(X);
    if (size == 0.0f) return X;
    const qvVector u = X / size;
    const qvVector Lp = u * dot(Lb, u);
    if (dot(X, Lp) > 0.0f) return qvVector();
    // Stops the motion exactly at zero: Lp = 2, X = -30, h = 0.1 would overshoot to -1, so -20 is
    // returned.
    if (dot(Lp + X * h, Lp) < 0.0f) return Lp * (-1.0f / h);
    return X;
}
