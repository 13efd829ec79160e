// The shared motion steps of the animated effects.
#include "effects/effect_motion.h"

#include <cmath>
#include <numbers>

#include "effects/effect_random.h"
#include "effects/weather.h"
#include "engine/matrix.h"
#include "render/material.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// The corners' angles about the texture's centre: at angle 0 the corners
// have (u, v) = (0, 0), (1, 0), (1, 1), (0, 1).
constexpr float kCornerAngles[4] = {5 * kPi / 4, 7 * kPi / 4, kPi / 4, 3 * kPi / 4};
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

void AnimatedEffect::spinWithAge() {
    const float w = youth();
    textureAngle += w * w * spinRate * frameStep();
}

void AnimatedEffect::spin() {
    textureAngle += spinRate * frameStep();
}

void AnimatedEffect::applyTextureAngle() {
    for (int k = 0; k < 4; ++k)
        sprite.setCoordinates(k, std::cos(textureAngle + kCornerAngles[k]) * uRadius + 0.5f,
                              std::sin(textureAngle + kCornerAngles[k]) * vRadius + 0.5f);
}

void AnimatedEffect::spiral() {
    const float dt = frameStep();
    spiralOffset.rotate(rotationAboutLine(qvVector(), velocity, dt * spiralRate));
    spiralOffset *= 1 + dt * growth;
    position += spiralOffset;
}

void AnimatedEffect::spiralAxis(float scale) {
    const qvVector across = cross(velocity, unitZ);
    spiralOffset = length(across) < kShortAcross ? unitX * scale : normalize(across) * scale;
}

void AnimatedEffect::randomSpin() {
    textureAngle = 0;
    spinRate = spreadDraw(2 * kPi);
    uRadius = vRadius = kHalfDiagonal;
}

void AnimatedEffect::clearColourFlag() {
    if (MaterialRecord* m = currentPicture()) m->flags &= ~kMaterialUseColour;
}

int drawSmokeLike(AnimatedEffect& effect, int flags, RenderContext* ctx) {
    effect.clearColourFlag();
    return effect.GrowingMotionTexture::render(flags, ctx);
}
