// The vehicle's impact, its task run with the rest test, its move step, the
// front's damage look and the equipment condition.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/warning_log.h"
#include "physics/car_v.h"
#include "physics/physics_clock.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_game_link.h"

namespace {

// Own tech systems of the impact: the impulse's scale and the front shield.
constexpr int kImpactScaleSystem = 0;
constexpr int kFrontShieldSystem = 7;
constexpr float kShieldFactor = 0.2f;
// Velocity changes (m/s): a heavy hit puts the lamps out, a contact is
// noted, and below the harmless level nothing is damaged.
constexpr float kHeavyHit = 15;
constexpr float kNotedContact = 0.1f;
constexpr float kHarmless = 2;
// A contact with the ground or a ceiling is no first contact.
constexpr float kWallNormalZ = 0.2f;
// The diagonals of the zone split.
constexpr float kFrontDiagonal = 0.707f;
// Cosine and sine of 30 degrees: the rear corner directions lie 30 degrees off straight back, the
// front ones 45 degrees off straight ahead.
constexpr float kRearAlong = 0.866f;
constexpr float kRearAcross = 0.5f;

// Zone numbers of the damage table.
enum ImpactZone {
    // impact passes no damage to this zone; updateDamageLook sets its index from the front zones.
    kLook = 0,
    kFrontCentre,
    kFrontRight,
    kFrontLeft,
    kRight,
    kLeft,
    kBackRight,
    kBackLeft,
    kBackCentre
};

// The rest test's thresholds.
constexpr float kRestThrottle = 0.01f;
// The 2 in these names means squared: 0.001 is a shift of about 3 cm, and 0.01 a speed of 0.1 m/s.
constexpr float kRestShift2 = 0.001f;
constexpr float kRestVelocityChange2 = 0.01f;
constexpr float kRestSpinChange2 = 0.004f;
constexpr float kRestSpeed2 = 0.01f;

// How much each zone's damage takes from the equipment.
constexpr float kConditionShare[MAX_VEHDEFORMATION] = {0.1f, 0.5f, 0.5f, 0.5f, 0.6f, 0.6f, 0.3f, 0.3f, 0.3f};

float squared(const qvVector& v) {
    return dot(v, v);
}

}  // namespace

// Turns the impulse into a velocity change e, compares it with rising thresholds, and spreads the
// resulting deformation over the zones by where the point lies as seen from the body's origin, not
// by the impulse's direction.
void _Vehicle::impact(const qvVector& point, const qvVector& J) {
    if (!hasDamageTable() || isReplica) return;
    // Written as a negation so that a NaN mass is caught along with zero and negative ones before
    // the division.
    if (!(mass > 0)) {
        // A damaged tech record: no velocity change can be measured.
        if (!warnedMassless) warning("_Vehicle::impact(): a vehicle without mass takes no damage", techIndex);
        warnedMassless = 1;
        return;
    }
    const qvVector Jv = J * ownTech[kImpactScaleSystem].value();
    const float e = length(Jv) / mass;
    if (e > kHeavyHit) {
        lampFailureTime = physicsTime();
        lampsWorking = 0;
    }
    if (model && e > kNotedContact && !contactPartner(contactRecord) &&
        std::fabs(contactRecord.hitNormal.z) < kWallNormalZ && !sparkRequest) {
        sparkRequest = 1;
        sparkPoint = point;
    }
    // Lamps and sparks are settled before this return, since a change between 0.1 and 2 does no
    // damage but may still ask for sparks.
    if (e < kHarmless) return;
    hit(point, Jv);

    const qvVector q = getInvM().transformPoint(point);
    const qvVector n = normalize(q);
    // Only the part above the harmless level deforms: e = 5 passes 3.
    const float D = impactDeformation(e - kHarmless);
    if (model) model->collisionDamage(q, Jv, D);
    // A hit from above leaves the zones.
    if (std::fabs(n.y) < n.z && std::fabs(n.x) < n.z) return;

    // The shield cuts the front zones' damage to a fifth; sides and rear take no F.
    const float F = ownTech[kFrontShieldSystem].level != 0 ? kShieldFactor : 1.0f;
    int changed = 0, maxed = 0;
    auto damage = [&](int zone, float amount) { setDamageState(zone, amount, &changed, &maxed); };
    // A point straight ahead, n = (0, 1, 0), passes D * F to all three front zones; the corner
    // checks below then pass about 0.5 * D * F to each corner.
    if (n.y > 0)
        for (int zone : {kFrontCentre, kFrontRight, kFrontLeft}) damage(zone, n.y * n.y * D * F);
    if (const float s = kFrontDiagonal * n.x + kFrontDiagonal * n.y; s > 0)
        damage(kFrontRight, s * s * D * F);
    if (const float s = -kFrontDiagonal * n.x + kFrontDiagonal * n.y; s > 0)
        damage(kFrontLeft, s * s * D * F);
    if (n.y < 0) damage(kBackCentre, n.y * n.y * D);
    if (const float s = kRearAcross * n.x - kRearAlong * n.y; s > 0) damage(kBackRight, s * s * D);
    if (const float s = -kRearAcross * n.x - kRearAlong * n.y; s > 0) damage(kBackLeft, s * s * D);
    // The sides use n.x unsquared. A point straight to the right, n = (1, 0, 0), passes D here,
    // about 0.5 * D * F to kFrontRight and 0.25 * D to kBackRight.
    if (n.x > 0) damage(kRight, n.x * D);
    if (n.x < 0) damage(kLeft, -n.x * D);
    throwCarParts(point, q, changed, maxed, 1);
}

// A resting vehicle skips moveStep and its model runs with skipRequest set. The rest snapshot is
// renewed here only after a move, so slow drift adds up against it until isAtRest fails.
void _Vehicle::run() {
    if (!runsAlone) return;
    const auto started = std::chrono::steady_clock::now();
    if (isAtRest()) {
        if (model) {
            model->cmd.skipRequest = 1;
            model->run();
        }
        activate(1);
    } else {
        moveStep();
        if (model) takeRestSnapshot();
    }
    if (showNicRequest) {
        showNic();
        showNicRequest = 0;
    }
    // Sampled after the move so that the ring gets the new matrix; resting vehicles are sampled
    // too.
    recordHistory();
    vehicleRunTime += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ++vehicleRunCount;
}

void _Vehicle::takeRestSnapshot() {
    if (model) {
        rest.throttle = model->cmd.throttle;
        rest.steering = model->cmd.steer;
        rest.brake = model->cmd.brake;
        rest.throttleKey = model->cmd.throttleKey;
        rest.brakeKey = model->cmd.brakeKey;
    }
    rest.target = modelOutput.matrix.row[3];
    rest.position = M.row[3];
    rest.V = V;
    rest.iW = iW;
}

// Compares the present state with the snapshot from takeRestSnapshot; a single difference is
// enough to keep the vehicle moving. The commands are compared exactly, so the smallest new input
// wakes it.
int _Vehicle::isAtRest() const {
    if (playerControl) return 0;
    if (model) {
        const CarCommand& c = model->cmd;
        if (c.throttle > kRestThrottle || model->anyWheelOff) return 0;
        if (c.throttle != rest.throttle || c.steer != rest.steering || c.brake != rest.brake) return 0;
        if (c.throttleKey != rest.throttleKey || c.brakeKey != rest.brakeKey) return 0;
    }
    if (squared(modelOutput.matrix.row[3] - rest.target) > kRestShift2) return 0;
    if (squared(M.row[3] - rest.position) > kRestShift2) return 0;
    if (squared(V - rest.V) > kRestVelocityChange2) return 0;
    if (squared(iW - rest.iW) > kRestSpinChange2) return 0;
    // A steady creep shows no velocity change and may shift too little per frame to be noticed, so
    // the speed itself is tested as well.
    if (squared(V) > kRestSpeed2) return 0;
    // A player's body coming close wakes the vehicle.
    for (const _MovingItem* other : neighbours) {
        if (!other || !other->playerControl) continue;
        const float d = length(other->getM().transformPoint(other->out.collisionCentre) - M.row[3]);
        // The distance the two can close in one physics step, whatever their direction. At 20 m/s
        // relative speed and a 0.02 s step it is 0.4 m, so radii of 3 and 3 wake the vehicle
        // within 6.4 m.
        const float s = length((other->V - V) * physicsDt());
        if (s + other->out.collisionRadius + out.collisionRadius > d) return 0;
    }
    return 1;
}

// locate comes first because it fills the flags for runMove; when it returns false, the lamps are
// not updated either.
void _Vehicle::moveStep() {
    int moveFlags = 0;
    if (!locate(&moveFlags)) return;
    runMove(moveFlags);
    updateLamps();
}

void _Vehicle::updateDamageLook() {
    if (!hasDamageTable()) return;
    // Read before setIndex replaces it, so this is the previous look; once it is 3 or more, a
    // single damaged corner no longer selects 1 or 2.
    const int p0 = damageTable[kLook].index;
    const int p1 = damageTable[kFrontCentre].index;
    const int p2 = damageTable[kFrontRight].index;
    const int p3 = damageTable[kFrontLeft].index;
    int look = 0;
    // The weaker corner decides when both are damaged: p2 = 2 and p3 = 1 give 3, not 4.
    if (p2 >= 2 && p3 >= 2)
        look = 4;
    else if (p2 >= 1 && p3 >= 1)
        look = 3;
    else if (p2 >= 1 && p0 < 3)
        look = 2;
    else if (p3 >= 1 && p0 < 3)
        look = 1;
    else if (p1 > 0)
        look = 3;
    damageTable[kLook].setIndex(look);

    bool changed = false;
    // damageStates holds the zones first and the wheel states behind them. The look is part of the
    // comparison, so it must be set before this.
    for (int i = 0; i < MAX_VEHDEFORMATION; ++i) changed = changed || damageTable[i].index != damageStates[i];
    for (int k = 0; k < kWheelDamageStates; ++k)
        changed = changed || wheelDamageState[k] != damageStates[MAX_VEHDEFORMATION + k];
    // The other stations hear the states they last had, then the new ones.
    if (changed) sendDamageStates(damageLevel());
    for (int i = 0; i < MAX_VEHDEFORMATION; ++i) damageStates[i] = damageTable[i].index;
    for (int k = 0; k < kWheelDamageStates; ++k) damageStates[MAX_VEHDEFORMATION + k] = wheelDamageState[k];
    if (changed) sendDamageStates(damageLevel());
}

// The result is the lowest of several factors, so one bad factor cannot be offset by the others.
float _Vehicle::equipmentCondition() const {
    const float u = getM().row[2].z;
    // u is 1 upright and 0 on the side. From 0.5 up the lamps decide; below that the value fades,
    // 0.25 giving 0.5, and upside down it is 0.
    const float b = u >= 0.5f ? static_cast<float>(lampsWorking) : u >= 0 ? 2 * u : 0.0f;
    float d = std::min(b, fire.state() == kFireNone ? 1.0f : 0.0f);
    if (hasDamageTable()) {
        float product = 1;
        for (int k = 0; k < MAX_VEHDEFORMATION; ++k) {
            const DamageEntry& z = damageTable[k];
            // A zone without damage steps counts as whole, which also avoids a division by zero.
            const float share = z.maxIndex > 0 ? std::fabs(static_cast<float>(z.index) / z.maxIndex) : 0.0f;
            const float f = 1 - share * kConditionShare[k];
            d = std::min(d, f);
            // Each loss is halved in the product, so it matters when many zones are hit: with the
            // nine listed shares all at full damage the worst f is 0.4, but the product is about
            // 0.12.
            product *= (f + 1) / 2;
        }
        d = std::min(d, product);
    }
    return std::max(d, 0.0f);
}
