// The trees' spring models.
#include "terrain/tree_sway.h"

#include <algorithm>
#include <cmath>

#include "platform/crt.h"

namespace {

// The spring's stiffness per unit of scale, and the damping within and at
// the limit of the swing.
constexpr float kStiffness = 3.5f;
constexpr float kDampingFree = 0.5f;
constexpr float kDampingHeld = 1.5f;
// The impulse's spring and damping shares.
constexpr float kPushSpring = 1.5f;
constexpr float kPushDamping = 0.1f;

bool opposite(float a, float b) {
    return (a < 0 && b > 0) || (a > 0 && b < 0);
}

}  // namespace

int treeSwaySteps(float dt, float& stepLength) {
    // Written as a negated test so that NaN also ends here. Infinity is refused as well, since its
    // step count could not be cast to int.
    if (!(dt > 0) || !std::isfinite(dt)) {
        stepLength = 0;
        return 0;
    }
    if (dt > kTreeSwayStep) {
        stepLength = kTreeSwayStep;
        // A frame of 0.035 s makes three steps of 0.01 s and drops the remaining 0.005 s.
        return static_cast<int>(std::floor(dt * 100));
    }
    stepLength = dt;
    return 1;
}

float treeWindForce(float r, float h, float wind, bool weatherPresent) {
    return weatherPresent ? r * h * h * wind * 0.04f : r * h * h * 0.32f;
}

void swayOscillator(TreeOscillator& o, float h, float dt, float force) {
    float e;
    const int steps = treeSwaySteps(dt, e);
    const float limit = h / 8;
    for (int k = 0; k < steps; ++k) {
        // The order matters: the position moves by the old velocity, the velocity by the old
        // acceleration, and the new acceleration then uses both new values.
        const float next = o.x + e * o.v;
        float damping = kDampingFree;
        if (std::fabs(next) <= limit) {
            o.x = next;
        } else {
            // Only the position is held at the limit. The velocity is kept, and the stronger
            // damping slows it.
            o.x = next < 0 ? -limit : limit;
            damping = kDampingHeld;
        }
        o.v += e * o.a;
        o.a = -kStiffness * h * o.x - damping * o.v + force;
    }
    o.time += dt;
}

void swayTree(TreeSway& sway, float size, float dt, float wind, bool weatherPresent) {
    const float h = size / 3;
    for (TreeOscillator& o : sway.along) {
        const float r = static_cast<float>(platform::crtRand()) / platform::kCrtRandMax;
        swayOscillator(o, h, dt, treeWindForce(r, h, wind, weatherPresent));
    }
}

void pushTree(TreeSway& sway, float size, float impulseX, float impulseY) {
    const float h = std::fabs(size) / 3;
    const float vx = std::clamp(impulseX, -h, h);
    const float f1 = -kPushSpring * h * sway.along[0].x - kPushDamping * vx;
    const float g1 = vx + f1;
    // With size 6, h is 2. An impulse of 10 on a tree at rest is held to 2, f1 is -0.2 and g1 is
    // 1.8, so 1.8 is added to the velocity.
    const float applied = opposite(g1, f1) ? g1 : 0;
    sway.along[0].v += applied;
    const float vy = std::clamp(impulseY, -h, h);
    // The damping term takes the x push just applied, as the trees always have.
    const float f2 = -kPushSpring * h * sway.along[1].x - kPushDamping * applied;
    const float g2 = vy + f2;
    if (opposite(g2, f2)) sway.along[1].v += g2;
}
