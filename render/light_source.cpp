// The software light model.
#include "render/light_source.h"

#include <algorithm>
#include <cmath>

namespace {

// A point light reaches as far as d²·attenuation ≤ this.
constexpr float kReachLimit = 10.0f;
constexpr float kRightAngle = 1.5707963f;

// The angle between two directions (0 when either is zero).
float angleBetween(const qvVector& a, const qvVector& b) {
    // Vectors shorter than kTinyLength have no usable direction, and this return also keeps the
    // division below away from zero.
    const float la = length(a), lb = length(b);
    if (la < kTinyLength || lb < kTinyLength) return 0.0f;
    // Rounding can push the quotient just past ±1, where acos would give NaN, hence the clamp.
    return std::acos(std::clamp(dot(a, b) / (la * lb), -1.0f, 1.0f));
}

// Half-range shading for unit vectors: a normal straight against the light direction gives 1, one
// at right angles 0.5, one along it 0.
float directionalContribution(const LightSource& l, const qvVector& n) {
    return (1.0f - dot(n, l.direction)) * 0.5f;
}

// 1/(1 + a·d²); a negative attenuation counts as none.
float distanceFalloff(const LightSource& l, float d) {
    // With a = 0.25 and d = 2 this gives 1 / (1 + 1) = 0.5.
    return 1.0f / (1.0f + std::max(l.attenuation[2], 0.0f) * d * d);
}

}  // namespace

// Measures to the sphere's nearest point; a negative distance means the light sits inside it. With
// attenuation[2] = 0.1 the reach ends at d = 10, while zero attenuation never ends it.
int LightSource::reach(const qvVector& centre, float radius) const {
    switch (kind) {
        case kLightDirectional:
            return kReachAll;
        case kLightPoint:
        case kLightSpot: {
            const qvVector toCentre = centre - position;
            const float d = length(toCentre) - radius;
            if (d < 0.0f) return kReachPart;
            if (d * d * attenuation[2] > kReachLimit) return kReachNone;
            if (kind == kLightPoint) return kReachPart;
            return angleBetween(direction, toCentre) <= kRightAngle ? kReachPart : kReachNone;
        }
        default:
            return kReachNone;
    }
}

float LightSource::intensityAt(const qvVector& p, const qvVector& n, float base) const {
    float c = 0.0f;
    switch (kind) {
        case kLightDirectional:
            c = directionalContribution(*this, n);
            break;
        case kLightPoint: {
            c = distanceFalloff(*this, length(position - p));
            break;
        }
        // Full strength up to theta, then a linear fade to zero at the end angle. With theta 0.5,
        // penumbra 0.2 and alpha 0.6 the factor is (0.7 − 0.6) / 0.2 = 0.5.
        case kLightSpot: {
            const qvVector toPoint = p - position;
            const float end = theta + penumbra;
            const float alpha = angleBetween(direction, toPoint);
            if (alpha > end) break;
            c = distanceFalloff(*this, length(toPoint));
            // Within theta + penumbra but beyond theta, so penumbra > 0.
            if (alpha > theta) c *= (end - alpha) / penumbra;
            break;
        }
        default:
            break;
    }
    // Fills part of the gap between base and full light: base 0.2 with c = 0.5 gives 0.6.
    return base + c * (1.0f - base);
}

float LightSource::directionalIntensity(const qvVector& n, float base) const {
    if (kind != kLightDirectional) return base;
    return base + directionalContribution(*this, n) * (1.0f - base);
}
