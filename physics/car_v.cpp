// The physical vehicle's members, its tech data and its command block.
#include "physics/car_v.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "physics/car_settings.h"
#include "physics/fatal_report.h"
#include "physics/physics_clock.h"
#include "physics/wheel_figures.h"

// loadTechRecord copies the record's wheel arrays slot by slot up to MAX_W, so a size mismatch
// would read or leave entries out of step.
static_assert(MAX_W == kTechWheelSlots, "one wheel slot per tech record wheel");

namespace {

constexpr float kMinWheelSpan = 1.6f;
// Six wheels must be a front axle and a tandem: the wheels of a pair may
// differ in Y by this share of the even wheel's Y.
constexpr float kPairTolerance = 0.2f;

// The count printed is the record's own, without the extra wheel that loadTechRecord adds for a
// semitrailer.
void reportWheelCount(int count) {
    char text[96];
    std::snprintf(text, sizeof text, "_Car_V_STR with %d wheels when MAX_W=%d", count, MAX_W);
    fatalDynamicError(text);
}

// Reads exactly six mounts in body axes: 0 and 1 at or ahead of the centre of mass, 2 to 5 at or
// behind it, even slots at x <= 0 and odd ones at x >= 0. A coordinate of 0 passes either side
// test. With an even wheel at y = -3.0 its partner may stand up to 0.6 away in Y.
bool isFrontAxleAndTandem(const qvVector* a) {
    if (a[0].y < 0.0f || a[1].y < 0.0f) return false;
    for (int i = 2; i < 6; ++i)
        if (a[i].y > 0.0f) return false;
    for (int i = 0; i < 6; ++i)
        if ((i % 2 == 0) ? a[i].x > 0.0f : a[i].x < 0.0f) return false;
    for (int i = 0; i < 6; i += 2)
        if (std::fabs(a[i].y - a[i + 1].y) > kPairTolerance * std::fabs(a[i].y)) return false;
    return true;
}

}  // namespace

CarSettings& carSettings() {
    // Built on the first call; every caller then gets a reference to this one object, so a changed
    // setting is seen everywhere.
    static CarSettings settings;
    return settings;
}

// Leaves throttle, brake, steer and the analog mode flags alone, which is why the placing
// constructor sets the first three itself afterwards. Old contact points may stay in their arrays,
// because the zeroed counts make addContact and addForcePair overwrite from slot 0.
void CarCommand::reset() {
    analogThrottle = 0.0f;
    analogBrake = 1.0f;
    throttleKey = 0;
    brakeKey = 0;
    parkingBrake = 0;
    parkingBrakeButton = 0;
    analogSteer = 0.0f;
    rightKeyTime = leftKeyTime = physicsTime();
    assistOverride = 0;
    steerLeftKey = 0;
    steerRightKey = 0;
    gearRequest = 0;
    resetRequest = 0;
    for (qvVector& f : contactForce) f = qvVector();
    contactCount = 0;
    pairCount = 0;
    engineRequest = 0;
}

// The placing constructor delegates here first, so the clocks, damage channels and tech systems
// have a valid state before a record is loaded. T0 is copied last to include the shift time.
_Car_V::_Car_V() {
    const float now = physicsTime();
    createTime = now;
    creationStamp = now;
    throttleStart = now;
    brakeStart = now;
    T.lastShiftTime = now;
    initDamageChannels(damage);
    for (TechSystem& t : tech) t.init();
    T0 = T;
}

_Car_V::~_Car_V() = default;

// Order matters here: mass and gravity come before the loads, the mounts before every layout
// figure, and the T0 copy before restLoads.
void _Car_V::loadTechRecord(int techIndex) {
    if (techIndex < 0 || techIndex >= kMaxVehicleTech) {
        char text[96];
        std::snprintf(text, sizeof text, "_Car_V: tech index %d outside 0..%d", techIndex,
                      kMaxVehicleTech - 1);
        fatalDynamicError(text);
    }
    const _Car_V_STR& rec = vehicleTech[techIndex];
    numtech = techIndex;
    mass = rec.mass;
    I = rec.I;
    invI = divComponents(qvVector(1, 1, 1), I);

    // Wheels: the record's, and a semitrailer's kingpin support.
    const bool semiTrailer = rec.vehicleClass == kClassSemiTrailers;
    NUM_W = rec.wheelCount + (semiTrailer ? 1 : 0);
    // A semitrailer's total must stay below MAX_W: with 8 slots it may bring at most 6 wheels,
    // since 7 plus the support makes 8.
    if (rec.wheelCount < 0 || NUM_W > MAX_W || (semiTrailer && NUM_W >= MAX_W))
        reportWheelCount(rec.wheelCount);
    shownNumW = NUM_W;

    const qvMatrix modelToBody = inverse(vehicleBodyNodeFrame[techIndex]);
    T.rwheel = rec.rwheel;
    for (int i = 0; i < MAX_W; ++i) {
        susp[i] = rec.suspension[i];
        suspSoft[i] = susp[i] * 4.0f * 0.33333334f;
        ks[i] = rec.ks[i];
        T.attach[i] = modelToBody.transformPoint(rec.wheelPoints[i]);
        // The ground point under the mount at rest: with 0.2 of travel at a rest share of three
        // quarters and a radius of 0.5, it lies 0.65 below.
        restPoint[i] = T.attach[i] - unitZ * (kRestTravelShare * susp[i] + rec.rwheel);
        T.restLoad[i] = rec.cs[i];
    }
    if (NUM_W == 6 && !isFrontAxleAndTandem(T.attach)) fatalDynamicError("prepare for made_fsm6 error.");

    gravity = qvVector(0, 0, -kGravity);
    weight = gravity * mass;
    normalLoad = normalAcceleration = kGravity;
    setupVehicleTechSystems(tech, rec);
    fuelAtStart = tech[TS_FUEL].value();

    setMassAndInertia(mass, vehicleBodyNodeFrame[techIndex], I);
    airPress = rec.airPressCoeff;
    airResist = rec.airResistCoeff;
    airSideResist = rec.airSideResistCoeff;

    // Size of the wheel layout (all slots, as the mounts stand), which
    // scales the air drag and places the air forces.
    float minX = 100.0f, maxX = -100.0f, minY = 100.0f, maxY = -100.0f, span = 0.0f;
    for (int i = 0; i < MAX_W; ++i) {
        const qvVector& a = T.attach[i];
        minX = std::fmin(minX, a.x);
        maxX = std::fmax(maxX, a.x);
        minY = std::fmin(minY, a.y);
        maxY = std::fmax(maxY, a.y);
        span = std::fmax(span, length(a));
    }
    const float width = maxX - minX;
    const float len = maxY - minY;
    // A layout 2 wide and 4 long multiplies the frontal coefficient by 2.4 and the side one by
    // 4.8.
    airResist *= 0.5f * 1.2f * width * width;
    airSideResist *= 0.6f * width * len;
    aeroOffset = unitZ * (width * 0.33333334f + len * 0.1f);
    wheelSpan = std::fmax(kMinWheelSpan, span);
    for (int i = 0; i < MAX_W; ++i) {
        T.rw[i] = rec.rwheel;
        T.rw1[i] = rec.rwheel1;
        T.attachLen[i] = length(T.attach[i]);
    }
    shownRwheel = T.rwheel;

    // Wheel base and the sides of the wheel layout.
    const qvVector* a = T.attach;
    if (NUM_W >= 4) {
        // The four sides run round wheels 2, 0, 1, 3. Six wheels keep these sides, but their wheel
        // base and rear axle are taken from the last pair.
        sideLength[0] = length(a[2] - a[0]);
        sideLength[1] = length(a[0] - a[1]);
        sideLength[2] = length(a[1] - a[3]);
        sideLength[3] = length(a[3] - a[2]);
        wheelBase = (length(a[0] - a[2]) + length(a[1] - a[3])) * 0.5f;
        frontAxleY = std::fabs(a[0].y);
        rearAxleY = std::fabs(a[2].y);
        if (NUM_W == 6) {
            wheelBase = (length(a[0] - a[4]) + length(a[1] - a[5])) * 0.5f;
            rearAxleY = std::fabs(a[4].y);
        }
    } else {
        const float across = length(a[0] - a[1]);
        for (float& s : sideLength) s = across;
        wheelBase = across;
    }

    // Drive line.
    for (int i = 0; i < MAX_W; ++i) {
        T.driving[i] = rec.drivingWheels[i];
        T.steering[i] = rec.steeringWheels[i];
        T.touching[i] = rec.touchingRoadWheels[i];
    }
    T.autoGear = 1;
    T.gear = 1;
    T.pendingGear = -1;
    T.shiftCode = 0;
    T.gearCount = rec.maxGear < 0 ? 0 : (rec.maxGear >= kTechGearCount ? kTechGearCount - 1 : rec.maxGear);
    T.axle = rec.rearAxleCoeff;
    // Gears above the clamped count get ratio 0: with a highest index of 6, entries 7 to 14 are
    // zero.
    for (int g = 0; g < kTechGearCount; ++g) T.ratio[g] = g <= T.gearCount ? rec.gears[g] * T.axle : 0.0f;
    T.tach = 0.0f;
    T.tachMax = rec.tachWithMaxPower;
    T.engineFriction = rec.engineFriction;
    T.driveForce = 0.0f;
    // check_damage works out radii, gear count and shift times from this copy, so it must hold
    // undamaged values.
    T0 = T;

    restLoads();
    for (int i = 0; i < MAX_W; ++i) wheelWidth[i] = i < 2 ? rec.frontWheelThickness : rec.rearWheelThickness;
}

// Also run again by the placing constructor, where it replaces the extensions set for level
// ground. The brake limit goes into both T and T0, as check_damage rescales it from T0.
void _Car_V::restLoads() {
    made_fsm();
    for (int i = 0; i < MAX_W; ++i) {
        staticLoad[i] = -gravity.z * loadShare[i] * mass;
        T.maxLoad[i] = T0.maxLoad[i] = kBrakeLimitFactor * staticLoad[i];
        // A load of 5000 on a stiffness of 50000 takes 0.1 off a travel of 0.25, leaving 0.15; a
        // load of 20000 would give -0.15 and is clamped to 0. Zero stiffness means full travel and
        // avoids the division.
        float ext = ks[i] != 0.0f ? susp[i] - std::fabs(staticLoad[i] / ks[i]) : susp[i];
        suspExt[i] = std::fmin(std::fmax(ext, 0.0f), susp[i]);
    }
}

void _Car_V::setCommandFlags(int analogPedalsOn, int analogSteeringOn) {
    cmd.analogPedals = analogPedalsOn != 0;
    cmd.analogSteering = analogSteeringOn != 0;
}

// Returns the slot used, or kContactListFull with nothing stored. The three arrays share one
// index, so they must be filled together.
int _Car_V::addContact(const qvVector& point, const qvVector& force, const qvVector& third) {
    if (cmd.contactCount < 0 || cmd.contactCount >= kMaxCarContacts) return kContactListFull;
    const int k = cmd.contactCount++;
    cmd.contactPoint[k] = point;
    cmd.contactForce[k] = force;
    cmd.contactThird[k] = third;
    return k;
}

// Pairs have their own counter, so a full contact list does not block them.
int _Car_V::addForcePair(const qvVector& a, const qvVector& b) {
    if (cmd.pairCount < 0 || cmd.pairCount >= kMaxCarContacts) return kContactListFull;
    const int k = cmd.pairCount++;
    cmd.pairA[k] = a;
    cmd.pairB[k] = b;
    return k;
}
