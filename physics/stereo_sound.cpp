// Stereo placement of the game's sounds.
#include "physics/stereo_sound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "physics/fatal_report.h"
#include "physics/physics_clock.h"
#include "sound/sound_source.h"

namespace {

// Each ear's direction: 2π/3 to its side of straight ahead.
constexpr float kEarAngle = 2.0943951023933334f;
constexpr float kMaxDirectionNorm = 1000000.0f;
constexpr float kAudible = 0.01f;

float clampVolume(float x) {
    return std::clamp(x, 0.0f, 1.0f);
}

float halfCosSquared(float angle) {
    const float c = std::cos(angle / 2);
    return c * c;
}

}  // namespace

void directionVolumes(float v, const qvVector& dv, float* left, float* right) {
    const float n = std::fabs(dv.x) + std::fabs(dv.y);
    if (!(n >= 0 && n <= kMaxDirectionNorm)) {
        char text[160];
        std::snprintf(text, sizeof text, "SoundPlay2D: norma=%f dv.x=%f dv.y=%f", static_cast<double>(n),
                      static_cast<double>(dv.x), static_cast<double>(dv.y));
        fatalDynamicError(text);
    }
    // The angle of dv from +y toward −x (0 for dv = 0).
    const float phi = -std::atan2(dv.x, dv.y);
    const float a1 = f2pi(phi - kEarAngle, "SoundPlay2D #1");
    const float a2 = f2pi(phi + kEarAngle, "SoundPlay2D #2");
    *left = clampVolume(v * halfCosSquared(a1));
    *right = clampVolume(v * halfCosSquared(a2));
}

void SoundPlay2D(SoundSource* source, float v, const qvVector& dv, int p) {
    if (!source) return;
    float left, right;
    directionVolumes(v, dv, &left, &right);
    if (p < 0)
        source->play(left, right);
    else
        source->playLooped(left, right, p);
}

void stereoVolumes(float r0, float v, const qvVector& dv, float* left, float* right) {
    const float d2 = dot(dv, dv);
    // A sound at the listener (or a reference distance of 0 there) is at the
    // reference level rather than a division by zero.
    const float f = d2 > 0 ? std::min(r0 * r0 / d2, 1.0f) : 1.0f;
    const float m = std::min(v * std::sqrt(f), 1.0f);
    float q;
    if (std::fabs(dv.y) < std::fabs(dv.x))
        q = dv.x > 0 ? 0.0f : 1.0f;
    else if (dv.y == 0)
        q = 0.5f;  // straight at the listener: both sides alike
    else
        q = 0.5f - 0.5f * dv.x / std::fabs(dv.y);
    const float w = std::max(q, 1 - q);
    *left = m * q / w;
    *right = m * (1 - q) / w;
}

void SoundPlay2DAt(SoundSource* source, float r0, float v, const qvVector& dv) {
    if (!source) return;
    float left, right;
    stereoVolumes(r0, v, dv, &left, &right);
    if (std::max(left, right) > kAudible) source->playLooped(left, right, 0);
}

void SoundVolume2DAt(SoundSource* source, float r0, float v, const qvVector& dv) {
    if (!source) return;
    float left, right;
    stereoVolumes(r0, v, dv, &left, &right);
    if (std::max(left, right) > kAudible) source->play(left, right);
}

void soundPlayLoopedSafe(SoundSource* source, float left, float right, int priority) {
    if (source) source->playLooped(left, right, priority);
}

void soundPlaySafe(SoundSource* source, float left, float right) {
    if (source) source->play(left, right);
}
