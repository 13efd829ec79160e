// The helicopter's guns: shots at least 0.14 s apart from the left and
// right gun in turn, their flashes, and one shot along a segment (which the
// police cars fire too).
#include <algorithm>
#include <cmath>

#include "physics/node_helpers.h"
#include "physics/physics_clock.h"
#include "platform/crt.h"
#include "vehicles/helicopters/copter_world.h"
#include "vehicles/helicopters/helicopter.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_events.h"

namespace {

constexpr float kShotSpacing = 0.14f;
constexpr float kGunPower = 2.0f;
// The shot's push: 1500 along the shot and a random lift, scaled by the
// square root of the mass over 6100 kg.
constexpr float kShotPush = 1500;
// With kShotLiftScale at 0.046875, a draw of 0 lifts by 16000 * 0.046875 = 750 and a draw of 32000
// presses down by 750.
constexpr float kShotLiftScale = 1500 * 0.00003125f;
constexpr float kReferenceMass = 6100;
constexpr float kImpactFactor = 40;
constexpr float kBurnFactor = 0.03f;
constexpr float kHitLevel = 2.0f;
constexpr float kShotLevel = 3.0f;
constexpr int kBodyTechSystem = 0;

float randomUnit() {
    return static_cast<float>(platform::crtRand()) / static_cast<float>(platform::kCrtRandMax);
}

}  // namespace

// A shot asked for too early leaves fireRequest at 1, so updateGuns tries again on its next call.
// With the last shot at 10.00 s, a call at 10.10 only keeps the request and one at 10.15 fires.
void _Helicopter::fire() {
    fireRequest = 1;
    const float now = physicsTime();
    if (now - leftShotTime < kShotSpacing || now - rightShotTime < kShotSpacing) return;
    // Without a target the request is dropped and both clocks restart, which puts the next shot at
    // least 0.14 s away.
    if (!target) {
        leftShotTime = rightShotTime = now;
        fireRequest = 0;
        return;
    }
    // Aimed between straight ahead and the target.
    qvVector l = invM.transformPoint(target->getM().row[3]);
    // In the body's frame x is the sideways offset. A draw of 0 keeps 0.2 of it and a draw of
    // 32767 keeps 0.3, so a target 100 to the side is aimed at as if 20 to 30 to the side.
    l.x *= 0.2f * (1 + static_cast<float>(platform::crtRand()) / 65534.0f);
    const float len = length(l);
    if (len > 0) {
        const qvVector u = l / len;
        const qvVector P = M.row[3];
        shootBullet(room_, P, P + rotate(2 * std::fabs(l.y) * u, M), controls.owner, kGunPower);
    }
    // The gun that has rested longer takes the shot, and on equal times the left one does; this
    // makes them alternate.
    if (leftShotTime <= rightShotTime)
        leftShotTime = now;
    else
        rightShotTime = now;
    fireRequest = 0;
}

void _Helicopter::updateGuns() {
    if (fireRequest) fire();
    const float t = physicsTime() - std::max(leftShotTime, rightShotTime);
    // The phase moves at most one step per call, so a long frame skips no flash picture. After 0.3
    // s it cycles through 1, 2, 3, 0 with each call until a second has passed since the last shot.
    if (t >= 1)
        flashPhase = 0;
    else if (t < 0.1f || flashPhase == 0)
        flashPhase = 1;
    else if (t < 0.2f || flashPhase == 1)
        flashPhase = 2;
    else if (t < 0.3f || flashPhase == 2)
        flashPhase = 3;
    else
        flashPhase = 0;
    const bool leftLast = leftShotTime > rightShotTime;
    if (gunLeft) SetCaseSwitchSafe(gunLeft, leftLast ? flashPhase : 0);
    if (gunRight) SetCaseSwitchSafe(gunRight, leftLast ? 0 : flashPhase);
}

void shootBullet(qvNode* room, const qvVector& start, const qvVector& end, _Vehicle* owner, float power) {
    CopterWorld& world = copterWorld();
    const CopterHit hit = world.sweepNode(room, owner, 0, start, end);
    if (hit.hit && hit.vehicle) {
        _Vehicle* v = hit.vehicle;
        const float m = v->mass;
        // A body without mass cannot be pushed.
        if (m > 0) {
            const qvVector u = normalize(end - start);
            const float k = (16000 - platform::crtRand()) * kShotLiftScale;
            const qvVector F = kShotPush * u + qvVector(0, 0, k);
            // The impulse grows with the square root of the mass, so the speed gained falls with
            // it. Leaving the lift aside, power 2 gives 3000 / 6100 = 0.49 at 6100 kg and 1500 /
            // 1525 = 0.98 at 1525 kg.
            const qvVector J = F * std::sqrt(m / kReferenceMass) * power;
            v->set_V(v->V + J / m, "shootBullet");
            const qvVector c = hit.point - v->getM().row[3];
            v->set_wMP(v->wMP + 2 * cross(c, J), "shootBullet");
            const qvVector local = v->getInvM().transformPoint(hit.point);
            // The sparks start with the velocity of the struck point: the body's own plus its spin
            // there, which is worked out in the body's frame and rotated into the world.
            world.sparks(hit.point, v->V + rotate(cross(v->iW, local), v->getM()));
            const float b = v->ownTech[kBodyTechSystem].value();
            v->impact(hit.point, J * kImpactFactor * b);
            // The chance of fire is b * power * 0.03 / (power + 0.3), about 0.026 for b = 1 and
            // power 2. More power brings it closer to 0.03 * b but not beyond.
            if (randomUnit() > 1 - b * power * kBurnFactor / (power + 0.3f) && v->fire.state() == 0)
                v->fire.ignite();
        }
        // The slot holds one hit, so a later one overwrites it. It is filled for a body without
        // mass too.
        EventSlot& slot = v->eventSlots[kSlotBulletHit];
        slot.level = 1.0f;
        slot.flag = 1;
        slot.vector = hit.point;
        slot.time = physicsTime();
    }
    // A negative percentage counts as full volume.
    const int percent = copterGameLink().effectsVolumePercent();
    const float volume = percent >= 0 ? percent * 0.01f : 1.0f;
    if (hit.hit) {
        world.playSound("hitgrndSound", hit.point, kHitLevel, volume);
        if (!hit.vehicle) world.dust(hit.room ? hit.room : room, hit.point);
    }
    world.playSound("shootSound", start, kShotLevel, volume);
}
