// The shared motion steps of the animated effects.
#include "effects/effect_motion.h"

#include <cmath>
#include <numbers>

#include "effects/effect_random.h"
#include "effects/weather.h"
#include "render/material.h"

namespace {

constexpr float kMotionPi = std::numbers::pi_v<float>;
// Below this the velocity has no direction across the vertical.
constexpr float kShortAcross = 0.01f;

}  // namespace

void AnimatedEffect::leash() {
    if (length(origin - position) > kLeash) braking = kLeashBraking;
}

bool AnimatedEffect::brake() {
    if (braking == 0) return false;
    const qvVector change = normalize(velocity) * (-braking * frameStep());
    velocity += change;
    if (dot(velocity, change) > 0) {
        braking = 0;
        velocity = qvVector();
        return true;
    }
    return false;
}

void AnimatedEffect::drift(float k) {
    const float dt = frameStep();
    if (const weatherandtime* weather = currentWeather())
        position += (velocity + unitY * (k * weather->wind)) * dt;
    else
        position += velocity * dt;
}

namespace {

// The angle kept within one turn either way, so that the sines stay on
// their fast path for pieces that spin a long time.
float wrapped(float angle) {
    return std::fabs(angle) > 2 * kMotionPi ? std::remainder(angle, 2 * kMotionPi) : angle;
}

}  // namespace

void AnimatedEffect::spinWithAge() {
    const float w = youth();
    textureAngle = wrapped(textureAngle + w * w * spinRate * frameStep());
}

void AnimatedEffect::spin() {
    textureAngle = wrapped(textureAngle + spinRate * frameStep());
}

// The corners lie at the angles 5π/4, 7π/4, π/4 and 3π/4 about the
// texture's centre (at angle 0: (u, v) = (0, 0), (1, 0), (1, 1), (0, 1)).
// They are a quarter turn apart, so one cosine and sine give all four.
void AnimatedEffect::applyTextureAngle() {
    const float c = std::cos(textureAngle + kMotionPi / 4);
    const float s = std::sin(textureAngle + kMotionPi / 4);
    const float cosines[4] = {-c, s, c, -s};
    const float sines[4] = {-s, -c, s, c};
    for (int k = 0; k < 4; ++k)
        sprite.setCoordinates(k, cosines[k] * uRadius + 0.5f, sines[k] * vRadius + 0.5f);
}

// The offset turned right-handed about the velocity's direction (no turn
// without a direction), by Rodrigues' formula.
void AnimatedEffect::spiral() {
    const float dt = frameStep();
    const float speed = length(velocity);
    if (speed >= kTinyLength) {
        const qvVector k = velocity / speed;
        const float angle = dt * spiralRate;
        const float c = std::cos(angle), s = std::sin(angle);
        spiralOffset = spiralOffset * c + cross(k, spiralOffset) * s + k * (dot(k, spiralOffset) * (1 - c));
    }
    spiralOffset *= 1 + dt * growth;
    position += spiralOffset;
}

void AnimatedEffect::spiralAxis(float scale) {
    const qvVector across = cross(velocity, unitZ);
    spiralOffset = length(across) < kShortAcross ? unitX * scale : normalize(across) * scale;
}

void AnimatedEffect::randomSpin() {
    textureAngle = 0;
    spinRate = spreadDraw(2 * kMotionPi);
    uRadius = vRadius = kHalfDiagonal;
}

void AnimatedEffect::clearColourFlag() {
    if (MaterialRecord* m = currentPicture()) m->flags &= ~kMaterialUseColour;
}

void AnimatedEffect::puffStep(float k) {
    leash();
    brake();
    drift(k);
    boundsAtPosition();
    growStep();
    spinWithAge();
    applyTextureAngle();
}

void AnimatedEffect::sprayStep() {
    brake();
    position += velocity * frameStep();
    boundsAtPosition();
    growStep();
    spinWithAge();
    applyTextureAngle();
}

int drawSmokeLike(AnimatedEffect& effect, int flags, RenderContext* ctx) {
    effect.clearColourFlag();
    return effect.GrowingMotionTexture::render(flags, ctx);
}
