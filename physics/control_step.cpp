// The first stage of every physics step: steering from the keys or the
// analog input, the parking-brake latch, the power train, and the clearing
// of the step's one-shot inputs.
#include <algorithm>
#include <cmath>

#include "physics/car_v.h"
#include "physics/physics_clock.h"

namespace {

// The steering keys move the wheels faster with the driving assist.
constexpr float kKeyRateAssist = 2.0f;
constexpr float kKeyRate = 0.66f;

// What the return keeps over the share `part` of the step, `keep` being
// what it keeps over the whole step.
float keepOver(float keep, float part) {
    if (part >= 1.0f) return keep;
    if (part <= 0.0f) return 1.0f;
    return std::pow(keep, part);
}

}  // namespace

void _Car_V::controlStep() {
    const float dt = physicsDt();
    const double now = physicsTime();
    CarCommand& c = cmd;
    const int direction = static_cast<int>(c.steerLeftKey) - static_cast<int>(c.steerRightKey);
    const bool leftAlone = c.steerLeftKey && !c.steerRightKey;
    const bool rightAlone = c.steerRightKey && !c.steerLeftKey;
    const bool noKey = !c.steerLeftKey && !c.steerRightKey;

    // A change of the assist restarts the key timers.
    if (c.assistOverride != assistOverridePrev && (c.playerDriven || c.motionDriven))
        c.leftKeyTime = c.rightKeyTime = now - dt;
    assistOverridePrev = c.assistOverride;

    // How much of the steering is kept when the keys are let go.
    float keep;
    if (c.steerReturn < 0.05f)
        keep = 1.0f;
    else if (c.steerReturn > 0.95f)
        keep = 0.1f;
    else
        keep = std::pow(0.99f * (1.0f - c.steerReturn) + 0.01f, 10.0f * dt);

    if (noKey && c.analogSteering) {
        float target = c.analogSteer * (2.0f * c.steerSpeed + 0.2f);
        target = target < -1.0f ? -1.0f : (target > 1.0f ? 1.0f : target);
        if (c.steerReturning == 0) {
            c.steer = target;
        } else {
            c.steer += (1.0f - keep) * (target - c.steer);
            if (std::fabs(c.steer - target) < 0.5f * dt) c.steerReturning = 0;
        }
    } else {
        c.steerReturning = 1;
        // The lock limit: less at speed; for the player the tyres' grip
        // decides how far the wheels may turn.
        const float speedAbs = std::fabs(vel);
        float lock = 20.0f / (speedAbs + 20.0f);
        if (c.playerDriven && !c.assistOverride) {
            lock =
                speedAbs < 0.1f
                    ? 1.0f
                    : std::fmin(1.0f, 1.5f * std::atan(meanGrip * normalLoad * wheelBase / (speed * speed)));
        }
        float rate = kKeyRate;
        if (c.assistOverride) {
            lock = 1.0f;
            rate = kKeyRateAssist;
        }
        if (noKey) {
            c.steer *= keep;
        } else if (rightAlone || leftAlone) {
            // The key steers for the share of the step it was held and the
            // wheels return for the rest, as if the step were cut in two.
            const float held = std::clamp(rightAlone ? c.rightKeyShare : c.leftKeyShare, 0.0f, 1.0f);
            const float keyDt = dt * held;
            const float keyKeep = keepOver(keep, held);
            // The right key is the left key's mirror image: steer in sign s.
            const float s = rightAlone ? -1.0f : 1.0f;
            const double since = rightAlone ? c.rightKeyTime : c.leftKeyTime;
            const float step = static_cast<float>(now - since + 0.2) / (0.25f * speedAbs + 1.0f) *
                               c.steerSpeed * keyDt * 20.0f * rate;
            float x = s * c.steer;  // steering toward the key's side is positive
            if (x < 0.0f) {
                // Coming back from the other side first.
                x *= keyKeep;
                x = std::fmin(0.0f, x + std::fabs(x) * keyDt);
                x = std::fmin(x + step, lock);
            } else if (x <= lock + keyDt || c.assistOverride) {
                x = std::fmin(x + step, lock);
            } else {
                // Beyond the lock limit (the limit fell with speed): ease back.
                x = std::fmin(x, 1.0f);
                x -= keyDt;
                if (x < lock) x = lock;
            }
            c.steer = s * x * keepOver(keep, 1.0f - held);
        }
    }

    // Each timer holds the time its key alone has been down; a key held for
    // a share of the step adds only that share.
    if (direction < 1) c.leftKeyTime = now;
    if (direction > -1) c.rightKeyTime = now;
    if (direction == 1) c.leftKeyTime += (1.0 - std::clamp(c.leftKeyShare, 0.0f, 1.0f)) * dt;
    if (direction == -1) c.rightKeyTime += (1.0 - std::clamp(c.rightKeyShare, 0.0f, 1.0f)) * dt;

    // Parking-brake latch: a press engages or releases at once, the release
    // of the button completes the change.
    if (c.parkingBrakeButton) {
        if (c.parkingBrake == 0) c.parkingBrake = 3;
        if (c.parkingBrake == 2) c.parkingBrake = 1;
    } else {
        if (c.parkingBrake == 1) c.parkingBrake = 0;
        if (c.parkingBrake == 3) c.parkingBrake = 2;
    }
    if (c.parkingBrake >= 2) {
        c.brakeKey = 1;
        parkingBrakeOn = 1;
    } else {
        parkingBrakeOn = 0;
    }

    make_inner();

    c.gearRequest = 0;
    surfacePushEvent = 0;
    surfacePushForce = qvVector();
    spikeStripEvent = 0;
}
