// A vehicle's frame before and around the move: `locate` prepares the step
// (events, fire between vehicles, the motion step, the probe point and the
// leading corners, the move flags), `runMove` moves the body, a copy of
// another station's vehicle runs `remoteStep` instead, and after the move
// `judgeCollision` gives the verdict on a collision of the player's vehicle
// with another one.
#include <cmath>

#include "ai/world/player_list.h"
#include "physics/car_v.h"
#include "physics/collision_query.h"
#include "physics/physics_clock.h"
#include "render/node.h"
#include "vehicles/vehicle/model_view.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_events.h"
#include "vehicles/vehicle/vehicle_game_link.h"
#include "vehicles/vehicle/vehicle_road.h"

int vehicleSwitchWord = kSwitchVehiclesMove | kSwitchNoRoadReport;

namespace {

constexpr float kFrameStandingSpeed = 0.01f;  // |forward speed| at or below it: no travel sense
constexpr float kFireReach2 = 10.0f;     // squared distance of flame points that spreads fire
constexpr float kFireSpreadSeconds = 5.0f;
constexpr float kNeighbourReach = 1000.0f;
constexpr float kFireWearPerSecond = 1.0f / 60;  // the engine's state lost per second of fire
constexpr float kFireFuelWearShare = 0.2f;
constexpr double kExtinguisherCharge = 0.25;  // of the truck record's extinguisher entry
constexpr float kLeastVelocityChange = 2.0f;  // below it no collision counts
constexpr float kMostVelocityChange = 100.0f;
constexpr float kReportedChange = 3.0f;  // below it a verdict is not reported
constexpr float kStandingOther = 5.0f;   // the other body counts as standing up to this speed
constexpr float kSeverityScale = 2.5e-05f;

}  // namespace

// ---- before the move

int _Vehicle::locate(int* moveFlags) {
    *moveFlags = 0;
    if (!(vehicleSwitchWord & kSwitchVehiclesMove)) {
        activate(1);
        return 0;
    }
    if (isReplica) {
        remoteStep();
        return 0;
    }
    savePrevState();
    check_box_modes();
    // The viewer's vehicle watches every vehicle: how finely one steps
    // follows its closeness to it (`choosePhysicsDetail`).
    firstObserver = vehicleGameLink().followedVehicle();

    reportRoadPosition = 1;
    noReducedCollision = 0;
    zoneFlag = 0;
    secondMoveFlag = 0;
    if (model) model->cmd.eventAreaCount = 0;
    if (qvNode* r = getRoom()) {
        const qvVector at = getM().row[3];
        forEachNodeAtPointFramed(r, at.x, at.y, at.z, vehicleEventCallback, this);
    }
    if (zoneFlag) *moveFlags |= kMoveZoneEvent;

    if (isHelicopter() || (boxCollisionDetail == MOVE_BOX_AS_BOX && (vehicleSwitchWord & kSwitchBallDetail)))
        set_Box_Collision_Detail(MOVE_BOX_AS_BALL);

    if (flags & kVehicleFlagLamps) catchFireFromNeighbours();

    make_new_Pos();

    if (boxCollisionDetail == MOVE_BOX_AS_BALL) {
        updateProbeSide();
        if (secondMoveFlag) *moveFlags |= kMoveSecondMove;
    } else {
        updateLeadingCorners();
    }
    if (model && !modelOverturned(*model)) *moveFlags |= kMoveModelUpright;
    // A vehicle without a player makes no report and keeps the flag.
    if (reportRoadPosition && player != noPlayer() && findPlayerRecord(player)) reportRoad();
    if (!(vehicleSwitchWord & kSwitchNoRoadReport) && reportRoadPosition) *moveFlags |= kMoveReportRoad;
    oldCollisionFlags = collisionFlags;
    collisionFlags &= ~(kContact | kSharpContact);
    if (isHelicopter()) *moveFlags |= kMoveHelicopter;
    return 1;
}

void runVehicleFrame(_Vehicle& v) {
    v.moveStep();
    v.recordHistory();
}

void _Vehicle::runMove(int flags) {
    for (EventSlot& s : eventSlots) {
        s.flag = 0;
        s.level = 0;
        s.vector = qvVector(0, 1, 0);
    }
    Move(physicsDt(), flags);
}

void _Vehicle::chargeExtinguisher() {
    if (player == noPlayer()) return;
    TruckRecordEntry record[kTruckRecordEntries];
    VehicleGameLink& link = vehicleGameLink();
    link.copyPlayerTruckRecord(player, record);
    TruckRecordEntry& e = record[kTruckRecordExtinguisher];
    if (e.value > 0) e.value -= kExtinguisherCharge;
    if (e.value <= 0) e.flag = 0;
    link.storePlayerTruckRecord(player, record);
}

void _Vehicle::catchFireFromNeighbours() {
    fire.update();
    const int state = fire.state();
    const float now = physicsTime();
    if (state == kFireSmouldering || state == kFireBurning) {
        // The fire wears the engine, and the fuel a fifth as fast.
        if (model) {
            const float m = physicsDt() * kFireWearPerSecond;
            TechSystem& engine = model->tech[TS_ENGINE];
            TechSystem& fuel = model->tech[TS_FUEL];
            engine.setState(engine.state() - m);
            fuel.setState(fuel.state() - kFireFuelWearShare * m);
        }
        // The vehicle's extinguisher goes off once the fire has held; the
        // charge it used comes off the player's truck record.
        if (now - fire.startTime() > kFireSpreadSeconds) {
            extinguish(0);
            if (fire.state() != state) chargeExtinguisher();
        }
        return;
    }
    const qvVector mine = fire.flamePoint();
    bool near = false;
    for (int k = 0; k < kNeighbourCount && neighbours[k]; ++k) {
        if (neighbourDist2[k] > kNeighbourReach) break;
        _Vehicle* other = vehicleFromMovingItem(neighbours[k]);
        if (!other) continue;
        const int s = other->fire.state();
        if (s != kFireSmouldering && s != kFireBurning) continue;
        if (lengthSquared(other->fire.flamePoint() - mine) < kFireReach2) near = true;
    }
    if (!near) {
        fireNearSince = now;
    } else if (now - fireNearSince > kFireSpreadSeconds) {
        fire.smoulder(0);
    }
}

// A sphere of each probe radius swept from one probe point to the other;
// true when both pass clear.
static bool probeWayClear(_Vehicle& v, const qvVector& from, const qvVector& to) {
    qvNode* start = roomAfterMove(v.room, v.M.row[3], to);
    if (!start) start = v.room;
    if (!start) return false;
    for (float r : {v.out.clearance3, v.out.clearance1}) {
        NodeQuery q;
        if (nodeSphereHitOwner(v.queryOwner(), start, from, to, q, r)) return false;
    }
    return true;
}

void _Vehicle::updateProbeSide() {
    const float vy = rotate(V, invM).y;
    const int sense = std::fabs(vy) <= kFrameStandingSpeed ? 0 : (vy > 0 ? 1 : -1);
    const qvVector front = M.transformPoint(frontProbePoint);
    const qvVector rear = M.transformPoint(rearProbePoint);
    if (probeSide == 1 && sense == -1 && probeWayClear(*this, front, rear)) {
        probeSide = -1;
        out.refPoint = rearProbePoint;
    } else if (probeSide == -1 && sense == 1 && probeWayClear(*this, rear, front)) {
        probeSide = 1;
        out.refPoint = frontProbePoint;
    }
}

void _Vehicle::updateLeadingCorners() {
    const qvVector vBody = rotate(V, invM);
    for (int k = 0; k < 4; ++k) {
        const qvVector p = k < nBallPoints ? ballPoints[k] : qvVector();
        const qvVector u = vBody + cross(iW, p);
        // A component of 0 counts as both signs.
        const bool trails =
            (u.x >= 0 && ((u.y >= 0 && p.x <= 0 && p.y <= 0) || (u.y <= 0 && p.x <= 0 && p.y >= 0))) ||
            (u.x <= 0 && ((u.y >= 0 && p.x >= 0 && p.y <= 0) || (u.y <= 0 && p.x >= 0 && p.y >= 0)));
        leadingCorner[k] = trails ? 0 : 1;
    }
}

// ---- a copy of another station's vehicle

void _Vehicle::remoteStep() {
    // The record was unpacked when it arrived.
    setOwner(netVehIn.signal & _NetVehIn::kSignalVip);
    steeringNormalised = netVehIn.steering / 127.0f;
    unpackReadouts(netVehIn, readouts, surfaceNoise, surfaceNoisePitch);
    speedReadout = readouts.speed;
    fillInstruments(readouts, surfaceNoise, surfaceNoisePitch, instruments);
    const int32_t sig = netVehIn.signal;
    engineFlagReadout = (sig & _NetVehIn::kSignalEngine) ? 2 : 0;
    nightFlag = (sig & _NetVehIn::kSignalNight) ? 1 : 0;
    headlampMode =
        ((sig & _NetVehIn::kSignalHeadlampMode1) ? 1 : 0) + ((sig & _NetVehIn::kSignalHeadlampMode2) ? 2 : 0);
    brakeFlag = (sig & _NetVehIn::kSignalBrake) ? 1 : 0;
    reversingFlag = (sig & _NetVehIn::kSignalReverse) ? 1 : 0;
    bit18Flag = (sig & _NetVehIn::kSignalLampExtra) ? 1 : 0;
    updateEffects();
    slave_run();
}

// ---- the collision verdict

_MovingItem* _Vehicle::judgeCollision() {
    CollisionReport& r = collisionReport;
    const float now = physicsTime();
    r.frameKind = 0;
    const bool held = r.hold && now - r.time <= r.holdTime;
    if (r.hold || now - r.time > r.holdTime) {
        r.kind = 0;
        r.severity = 0;
        r.other = nullptr;
    }
    _MovingItem* hit = contactPartner(contactRecord);
    if (!isVip() || !(collisionFlags & kContact) || vehicleGameLink().replaying() || isReplica || !hit ||
        held)
        return nullptr;
    r.hold = 0;
    r.holdTime = CollisionReport::kHoldSeconds;

    const qvVector a = prevM.row[1];
    const qvVector vO = hit->prevV;
    const float change = length(hit->V - vO);
    if (change > kMostVelocityChange || change < kLeastVelocityChange) return nullptr;
    const bool faster = length(prevV) > length(vO);
    _Vehicle* otherVehicle = vehicleFromMovingItem(hit);

    // The road verdicts (kinds 1 to 5) need both vehicles on the road
    // network; off it there is none, and only the kind-6 override stands.
    int kind = otherVehicle ? roadVerdictWith(*otherVehicle) : 0;
    if (kind == 0 && faster && (length(vO) <= kStandingOther || dot(vO, a) >= 0)) kind = 6;

    _MovingItem* result = otherVehicle ? hit : nullptr;
    if (change < kReportedChange) return result;
    r.severity = std::sqrt((change - kReportedChange) * hit->mass * kSeverityScale);
    if (kind == 0) {
        r.hold = 1;
        r.holdTime = length(V) * (1.0f / 3) + CollisionReport::kHoldSeconds;
    }
    r.kind = r.frameKind = kind;
    r.time = now;
    r.other = otherVehicle ? validMovingItem(hit) : nullptr;
    return result;
}

_MovingItem* _Vehicle::getCollisionReport(int* kind, float* severity) const {
    *kind = collisionReport.kind;
    *severity = collisionReport.severity;
    return collisionReport.other;
}

_MovingItem* _Vehicle::takeCollisionReport(int* kind, float* severity) const {
    if (collisionReport.frameKind == 0) {
        *kind = 0;
        *severity = 0;
        return nullptr;
    }
    *kind = collisionReport.frameKind;
    *severity = collisionReport.severity;
    return collisionReport.other;
}

// ---- the road

void _Vehicle::reportRoad() {
    VehicleRoadPlace place;
    if (!vehicleRoadPlace(getRoom(), getM().row[3], player, place)) {
        reportRoadPosition = 0;
        return;
    }
    RoadReport& r = roadReport;
    r.halfWidth = place.halfWidth;
    r.point = place.point;
    r.tangent = place.tangent;
    r.offRoad = place.onRoad ? 0 : 1;
    r.side = cross(qvVector(0, 0, 1), place.tangent);
}

namespace {

// Another vehicle within reach, in front of `me` within 45° (in its start
// frame) and coming toward it.
bool oncomingVehicleAhead(void* context) {
    const _Vehicle& me = *static_cast<const _Vehicle*>(context);
    const qvMatrix startInverse = inverse(me.prevM);
    for (int k = 0; k < _MovingItem::kNeighbourCount; ++k) {
        _MovingItem* body = me.neighbours[k];
        if (!body) return false;
        if (me.neighbourDist2[k] > kNeighbourReach) continue;
        const _Vehicle* other = vehicleFromMovingItem(body);
        if (!other || other == &me) continue;
        const qvVector p = startInverse.transformPoint(body->M.row[3]);
        if (!(std::fabs(p.x) < p.y)) continue;
        if (dot(body->prevV, me.M.row[3] - body->M.row[3]) > 0) return true;
    }
    return false;
}

}  // namespace

int _Vehicle::roadVerdictWith(const _Vehicle& other) const {
    RoadVerdictCase c;
    if (!vehicleRoadPlace(prevRoom, prevM.row[3], noPlayer(), c.mine) ||
        !vehicleRoadPlace(other.prevRoom, other.prevM.row[3], noPlayer(), c.other))
        return 0;
    qvVector leading[5];
    int n = 0;
    for (int k = 0; k < 4 && k < nBallPoints; ++k)
        if (leadingCorner[k]) leading[n++] = ballPoints[k];
    leading[n++] = qvVector();
    c.start = prevM;
    c.startV = prevV;
    c.leading = leading;
    c.leadingCount = n;
    c.oncomingAhead = oncomingVehicleAhead;
    c.context = const_cast<_Vehicle*>(this);
    return roadVerdict(c);
}
