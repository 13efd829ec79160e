// Building a physical vehicle from its tech record, a room and a placement,
// and its answer to a random breakdown.
#include <cstdio>

#include "engine/pos_angles.h"
#include "physics/car_v.h"
#include "physics/collision_query.h"
#include "physics/fatal_report.h"
#include "physics/physics_clock.h"
#include "physics/wheel_figures.h"
#include "platform/crt.h"

namespace {

constexpr float kBreakdownInterval = 300.0f;  // mean seconds between breakdowns of one kind
constexpr int kBreakdownTypes = 4;
// rand() into [0, 1.024π): the wheels' first angles (one that passes π
// wraps at the wheel's first turn).
constexpr float kWheelAngleScale = 9.8174765e-05f;
constexpr float kGroundAbove = 2.0f;  // the construction looks for the road this far above...
constexpr float kGroundBelow = 3.0f;  // ...and this far below the placement

}  // namespace

_Car_V::_Car_V(qvNode* newRoom, qvMatrix placement, int techIndex) : _Car_V() {
    if (!newRoom) {
        const bool known = techIndex >= 0 && techIndex < kMaxVehicleTech;
        char text[256];
        std::snprintf(
            text, sizeof text,
            "\n%s (_Car_V::_Car_V()) !!!room==NULL!!! pos=%6.3f %6.3f %6.3f \nViewer- %6.3f %6.3f %6.3f",
            known ? vehicleTech[techIndex].prefix : "", static_cast<double>(placement.row[3].x),
            static_cast<double>(placement.row[3].y), static_cast<double>(placement.row[3].z),
            static_cast<double>(viewerPosition.x), static_cast<double>(viewerPosition.y),
            static_cast<double>(viewerPosition.z));
        fatalDynamicError(text);
    }
    age = 0.0f;
    // Mass, inertia, wheels and suspension, the drive line, the air, the
    // tech systems and the static loads.
    loadTechRecord(techIndex);
    randomEvents.setOwner(this);
    for (int type = 0; type < kBreakdownTypes; ++type) randomEvents.add(kBreakdownInterval, type);

    // The road just under the placement: the centre of mass goes to its
    // ride height above it.
    room = room0 = roomAtCreate = newRoom;
    pos = placement;
    {
        const qvVector t = pos.row[3];
        NodeQuery q;
        if (roadSegmentQuery(cmd.ownerItem, room, t + unitZ * kGroundAbove, t - unitZ * kGroundBelow, q))
            pos.row[3] = q.hitPoint + q.hitNormal * (T.rwheel - T.attach[0].z + kRestTravelShare * susp[0]);
    }
    posAtCreate = pos0 = pos;
    invPos = invPos0 = inverse(pos);

    // Every wheel slot on a level ground at three quarters of its travel.
    normalSum = qvVector();
    for (int i = 0; i < MAX_W; ++i) {
        normalSum += unitZ;
        suspExt[i] = suspExtPrev[i] = contactExt[i] = kRestTravelShare * susp[i];
        WheelContact& w = wheel[i];
        w.point = pos.transformPoint(T.attach[i]) - unitZ * (kRestTravelShare * susp[i] + T.rwheel);
        w.normal = unitZ;
        w.onGround = 1;
        w.extrapolated = 0;
        wheelPrev[i] = w;
        wheelPoint[i] = wheelPoint0[i] = pos.transformPoint(T.attach[i] - unitZ * (T.rw[i] + suspExt[i]));
        wheelOff[i] = 0;
        bump[i] = bumpRate[i] = bumpShown[i] = 0.0f;
        rollingForce[i] = qvVector();
        rollingForceValue[i] = contactHeight[i] = 0.0f;
    }
    maxContactExt = contactExt[0];
    for (int i = 1; i < 4; ++i) maxContactExt = contactExt[i] > maxContactExt ? contactExt[i] : maxContactExt;
    upNormal = normalize(normalSum);
    restLoads();

    // At rest.
    V = L = W = qvVector();
    wheelForceSum = totalForce = torqueSum = wheelTorqueSum = suspensionForceSum = qvVector();
    speed = vel = 0.0f;
    forwardAxis = rotate(unitY, pos);
    set_V(qvVector());
    set_W(qvVector());
    odometer = 0.0f;
    cmd.reset();
    const float now = physicsTime();
    throttleStart = brakeStart = creationStamp = now;
    cmd.throttle = 0.05f;
    cmd.brake = 0.0f;
    cmd.steer = 0.0f;
    for (int i = 0; i < NUM_W; ++i) {
        surfaceGrip[i] = 0.5f;
        wheelAngle[i] = static_cast<float>(platform::crtRand()) * kWheelAngleScale;
        wheelTurn[i] = 0.0f;
        rollCos[i] = 1.0f;
    }

    // The placement without shear; the damage channels new.
    {
        double x, y, z, a, b, c;
        matrixToPosAngles(pos, x, y, z, a, b, c);
        pos = matrixFromPosAngles(x, y, z, a, b, c);
    }
    initDamageChannels(damage);

    stopVehicle();
    set_V(qvVector());
    set_W(qvVector());
    placeOnGround(2, room, posAtCreate);
    if (wheel[0].onGround) rideHeight = dot(wheel[0].normal, pos.row[3] - wheel[0].point);

    // Ready for the first single-pass step, with the report block filled.
    stepMode = 1;
    stepPhaseCounter = 0;
    integ = IntegrationState();
    surfacePushEvent = spikeStripEvent = breakdownFlag = 0;
    surfacePushForce = surfacePushPoint = qvVector();
    double x, y, z, a, b, c;
    matrixToPosAngles(pos, x, y, z, a, b, c);
    publishStep(x, y, z, a, b, c);
}

int _Car_V::applyRandomFault(int type) {
    // A channel at (or, for rims, one below) its top cannot break further.
    auto breakChannel = [this](int k, int headroom) {
        const DamageChannel& ch = damage[k];
        if (ch.level >= ch.maxLevel - headroom) return 2;
        raiseDamageLevel(k);
        return 1;
    };
    switch (type) {
        case 0:
            return breakChannel(DC_RIM + platform::crtRand() % 2, 1);
        case 1:
            return breakChannel(DC_ENGINE, 0);
        case 2:
            return breakChannel(DC_GEAR_BOX, 0);
        case 3:
            return NUM_W > 0 ? breakChannel(DC_TYRE + platform::crtRand() % NUM_W, 0) : 2;
        default:
            return 0;
    }
}
