// The physics transfer between the vehicle's model and its body: the mean
// ground of the wheels and the clamp of the body's state.
#include "vehicles/vehicle/vehicle_physics_step.h"

#include <cmath>

#include "effects/room_effects.h"
#include "effects/traces.h"
#include "moving/moving_world.h"
#include "net/net_world.h"
#include "physics/fatal_report.h"
#include "physics/geometry.h"
#include "physics/hit_records.h"
#include "physics/physics_clock.h"
#include "vehicles/vehicle/model_view.h"
#include "vehicles/vehicle/physics_detail.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_game_link.h"

namespace {

constexpr float kWorldBound = 15000;
constexpr float kSaneSpeed = 100;
constexpr float kLostSpeed = 100000;  // beyond it a velocity is dropped, not scaled
constexpr float kScaledSpeed = 50;
constexpr float kLostSpin = 100000;  // only a spin beyond it is replaced
constexpr float kSaneSpin = 30;
constexpr float kDroppedSpin = 10000;
constexpr float kScaledSpin = 10;

// v when it lies within ±sane; else v scaled to `scaled`, or zero beyond ±lost.
qvVector tamed(const qvVector& v, float sane, float lost, float scaled) {
    if (!vecOutOfCube(v, sane)) return v;
    if (vecOutOfCube(v, lost)) return qvVector();
    return v * (scaled / length(v));
}

}  // namespace

bool averageGroundContact(const _Car_V& model, int wheels, qvVector& point, qvVector& normal) {
    qvVector pointSum, normalSum;
    int touching = 0;
    for (int i = 0; i < wheels && i < MAX_W; ++i) {
        if (!modelWheelTouches(model, i)) continue;
        pointSum += model.wheel[i].point;
        normalSum += model.wheel[i].normal;
        ++touching;
    }
    if (touching == 0) return false;
    point = pointSum / static_cast<float>(touching);
    normal = normalSum / static_cast<float>(touching);
    return true;
}

int _Vehicle::limit() {
    qvMatrix matrix = getM();
    if (vecOutOfCube(matrix.row[3], kWorldBound)) {
        matrix = prevM;
        if (vecOutOfCube(matrix.row[3], kWorldBound)) fatalDynamicError("limit: #1");
    }
    qvVector v = V;
    if (vecOutOfCube(v, kSaneSpeed)) v = tamed(prevV, kSaneSpeed, kLostSpeed, kScaledSpeed);
    qvVector w = iW;
    if (vecOutOfCube(w, kLostSpin)) w = tamed(getPrevIW(), kSaneSpin, kDroppedSpin, kScaledSpin);
    set_Pos(getRoom(), matrix);
    set_V(v, "limit#2");
    set_iW(w, "limit#3");
    return 0;
}

namespace {

constexpr float kCornerDepthLimit = 3.14159f;  // the record carries depths up to π
constexpr float kSteepGround = 0.5f;           // a ground normal below it is not ground
constexpr int kQuietMine = 2;                  // a mine contact of this kind is not reported
constexpr float kMineHitScale = 25;

}  // namespace

void _Vehicle::handTraces(TraceSystem& traces) {
    _Car_V& m = *model;
    const int wheels = physicalWheelCount < MAX_W ? physicalWheelCount : MAX_W;
    for (int i = 0; i < wheels; ++i) {
        const int kind = m.pendingTraceKind[i];
        if (kind == 0) continue;
        // A wheel marking wider than the one two places on (the wheel in
        // its track) takes the mean of the two.
        float width = m.pendingTraceWidth[i];
        const int follower = (i + 2) % 4;
        if (follower < wheels && width > m.pendingTraceWidth[follower])
            width = 0.5f * (width + m.pendingTraceWidth[follower]);
        const NodeQuery contact = traceContact(i);
        traces.addTracePoint(&contact, width, i, kind - 1);
        m.pendingTraceKind[i] = 0;
    }
}

NodeQuery _Vehicle::traceContact(int wheel) const {
    NodeQuery contact = model->wheel[wheel].query;
    // The mark belongs to the vehicle's node, so that asking the ground
    // under it never finds the vehicle itself; the debug display keeps the
    // probe as the wheel made it.
    if (movingWorld().roadTraceLevel() == 0) contact.selfOwner = const_cast<MotionRefNode*>(&refNode);
    return contact;
}

void _Vehicle::takeHit(const qvVector& point, const qvVector& impulse) {
    if (mass <= 0) return;
    const qvVector arm = point - M.row[3];
    set_V(V + impulse / mass, "_Vehicle::takeHit#1");
    set_wMP(wMP + cross(arm, impulse), "_Vehicle::takeHit#2");
    impact(point, impulse);
}

void _Vehicle::takePhysicsStep(VehicleStepRecord* record) {
    if (!model) return;
    _Car_V& m = *model;
    const int wheels = physicalWheelCount < MAX_W ? physicalWheelCount : MAX_W;

    // 1. The touching wheels: their contact points and ground records.
    qvVector sum, first[3];
    int touching = 0;
    for (int i = 0; i < wheels; ++i) {
        const bool down = modelWheelTouches(m, i);
        if (down) {
            sum += m.wheel[i].point;
            if (touching < 3) first[touching] = m.wheel[i].point;
            ++touching;
        }
        if (record) record->surface[i] = down ? m.wheel[i].query.hitTag : nullptr;
    }

    if (record) {
        for (int i = wheels; i < kTechWheelSlots; ++i) record->surface[i] = nullptr;
        // 2.1, 2.2. The pose and springs; the shown-only wheels down to the
        // mean ground plane, or hanging at full travel without one.
        record->matrix = m.shownPos;
        for (int i = 0; i < wheels; ++i) record->spring[i] = m.shownSuspExt[i];
        // 2.3. The model's motion as the step left it.
        record->velocity = m.shownV;
        record->angularVelocity = m.shownW;
        record->acceleration = m.shownAcceleration;
        record->speed = m.shownSpeed;
        record->groundSpeed = m.shownGroundSpeed;
        record->steering = m.shownSteerAngle;
        record->mass = m.shownMass;
        record->engineSpeed = m.shownTach;
        record->throttle = m.shownThrottle;
        qvVector planePoint, planeNormal;
        const bool plane =
            visualWheelCount > wheels && averageGroundContact(m, wheels, planePoint, planeNormal);
        const qvVector up = m.shownPos.row[2];
        for (int i = wheels; i < visualWheelCount && i < kTechWheelSlots; ++i) {
            float s = suspensionTravel[i];
            if (plane) {
                const qvVector rest = m.shownPos.transformPoint(extraWheelRest[i]);
                const float d = dot(rest - planePoint, up);
                s = std::fmin(std::fmax(d, 0.0f), suspensionTravel[i]);
            }
            record->spring[i] = s;
        }
        // 2.4. The ground normal: the model's with fewer than three wheels
        // down, else the plane through the first three, on the model's up side.
        record->groundValid = 0;
        if (touching > 0) {
            qvVector n = m.upNormal;
            if (touching >= 3) {
                n = cross(first[1] - first[0], first[2] - first[0]);
                if (dot(n, up) < 0) n = -n;
                const float len = length(n);
                n = len > 0 ? n / len : m.upNormal;
            }
            if (n.z >= kSteepGround) {
                record->groundNormal = n;
                record->groundPoint = sum / static_cast<float>(touching);
                record->groundGrip = m.meanGrip;
                record->groundSpring = m.maxContactExt;
                record->waterDepth = m.inWater ? m.waterDepth : 0.0f;
                record->groundValid = 1;
            }
        }
        // 2.5. The tyre marks of the step, to the room's trace system.
        TraceSystem* traces = roomEffects().traces.get();
        if ((record->flags & VehicleStepRecord::kMakeTraces) && traces && wheels > 0) handTraces(*traces);
        // 2.6. A mine under a wheel goes to the other stations (kind 2 does not).
        if (m.mineContact && (record->flags & VehicleStepRecord::kReportMines)) {
            if (m.mineContactKind != kQuietMine) netVehIn.signal |= _NetVehIn::kSignalMine;
            m.mineContact = 0;
        } else {
            netVehIn.signal &= ~_NetVehIn::kSignalMine;
        }
        // 2.7. The contact counter.
        int c = touching > 2 ? 2 : touching;
        if (touching == 0) c -= 1;
        record->contacts = c < 0 ? 0 : c;
        record->airborne = m.shownAllWheelsOff;
        record->braking = m.shownBraking;
        record->tippedOver = m.blockedFlag;
    }
    netVehIn.signal &= ~(1 << 16);

    // 3. The corner wheels in the record, in the body frame.
    netVehIn.contactMask = 0;
    for (int j = 0; j < _NetVehIn::kCorners; ++j) {
        const int w = cornerWheel[j];
        netVehIn.cornerFlags[j] = 0;
        netVehIn.cornerPoints[j] = qvVector();
        netVehIn.cornerNormals[j] = qvVector(0, 0, 1);
        if (w < 0 || w >= MAX_W || !modelWheelTouches(m, w)) continue;
        netVehIn.contactMask = static_cast<uint8_t>(netVehIn.contactMask | (1 << j));
        const qvVector p = invM.transformPoint(m.wheel[w].point);
        if (std::fabs(p.z - netVehIn.referenceHeight) > kCornerDepthLimit) continue;
        netVehIn.cornerFlags[j] = surfaceRecordOf(m.wheel[w].query.hitTag).type == 1 ? 1 : 0;
        netVehIn.cornerPoints[j] = p;
        netVehIn.cornerNormals[j] = rotate(m.wheel[w].normal, invM);
    }

    // 4. The mine the model hit goes off and throws the body.
    if (m.mineHit) {
        m.mineHit = 0;
        vehicleGameLink().triggerMine(m.mineObject);
        takeHit(m.mineHitPoint, m.mineHitVector * kMineHitScale);
    }

    // 5. The wheels' damage states.
    for (int i = 0; i < kTechWheelSlots; ++i) wheelDamageState[i] = (m.shownWheelDamage >> i) & 1;
}

void _Vehicle::choosePhysicsDetail() {
    if (!model || !firstObserver) return;
    _MovingItem* o = validMovingItem(firstObserver);
    if (!o) {
        firstObserver = nullptr;
        return;
    }
    PhysicsDetailScene scene;
    scene.inObserverFrame = o->invM.transformPoint(M.row[3]);
    // The observer takes part in a network game: a copy of another
    // station's body, or this station's own while the network is on.
    const qvNetWorld* net = o->netWorld();
    scene.networkedObserver = o->isReplica != 0 || (net && net->networkOn());
    scene.modelStepsFully = model->stepMode == PhysicsDetail::kFullStepping;
    for (int i = 0; i < physicalWheelCount && i < MAX_W && !scene.wheelOnGround; ++i)
        scene.wheelOnGround = modelWheelTouches(*model, i);
    scene.modelAsksFullStepping = model->cmd.contactCount > 0;
    scene.relativeVelocity = rotate(V - o->V, o->invM);
    scene.radii = radius + o->radius;
    scene.dt = physicsDt();
    const PhysicsDetail detail = choosePhysicsDetailOf(scene);
    model->switchStepMode(detail.stepMode, room, M, V, iW);
    // The debug switch that steps box vehicles as balls raises none here.
    if (detail.boxDetail && boxCollisionDetail != MOVE_BOX_AS_BOX && !(vehicleSwitchWord & kSwitchBallDetail))
        set_Box_Collision_Detail(MOVE_BOX_AS_BOX);
}
