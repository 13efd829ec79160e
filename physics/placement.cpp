// Putting a physical vehicle somewhere and setting its motion from outside
// the step: the pose and room, the road under a placement and the body
// stood on it, the righting of a blocked body, one ground plane under all
// wheels, and the velocity and spin setters.
#include <cmath>

#include "engine/pos_angles.h"
#include "physics/car_v.h"
#include "physics/collision_query.h"
#include "physics/geometry.h"
#include "physics/wheel_figures.h"

namespace {

constexpr int kSearchTries = 3;       // half-lengths i³ + 1: 2, 9 and 28 m
constexpr float kWheelLine = 100.0f;  // half-length of a wheel's line along the body's Z axis
constexpr float kParallel = 0.001f;   // a wheel line this flat to the plane meets it nowhere
constexpr float kStaticLoadFactor = 10.0f;
constexpr float kVelocityLimit = 100.0f;

// The height of the centre of mass above the ground when wheel 0 stands at
// three quarters of its travel.
float rideHeightOf(const _Car_V& car) {
    return car.T.rwheel - car.T.attach[0].z + kRestTravelShare * car.susp[0];
}

// The road within 28 m above or below the translation of m (world Z), in
// three ever longer tries.
bool roadUnder(_Car_V& car, qvNode* room, const qvMatrix& m, qvVector& point, qvVector& normal) {
    if (!room) return false;
    const qvVector& t = m.row[3];
    NodeQuery q;
    for (int i = 1; i <= kSearchTries; ++i) {
        const float half = static_cast<float>(i * i * i + 1);
        if (roadSegmentQuery(car.cmd.ownerItem, room, t + unitZ * half, t - unitZ * half, q)) {
            point = q.hitPoint;
            normal = q.hitNormal;
            return true;
        }
    }
    return false;
}

// m tilted about the centre of mass so that its Z axis comes onto the
// normal, then lifted to the ride height above the ground point. The tilt
// angle is the sine of the tilt, which is close to it for the slopes of
// roads.
qvMatrix tiltedOnto(const qvMatrix& m, const qvVector& point, const qvVector& normal, float height) {
    const qvVector bodyNormal = rotate(normal, inverse(m));
    const qvVector axis = cross(unitZ, bodyNormal);
    qvMatrix result = multiplyMatrix(rotationAboutLine(qvVector(), axis, length(axis)), m);
    result.row[3] = point + normal * height;
    return result;
}

}  // namespace

void _Car_V::set_Pos(qvNode* newRoom, const qvMatrix& m) {
    pos = m;
    invPos = inverse(pos);
    W = mulComponents(rotate(L, invPos), invI);
    room = newRoom;
    // A placement gives the body a room again, whatever it lost before.
    roomNotFound = 0;
    for (int i = 0; i < wheelsInUse(); ++i) {
        wheelPoint[i] = pos.transformPoint(restPoint[i]);
        rollingForce[i] = qvVector();
        rollingForceValue[i] = 0.0f;
        contactHeight[i] = 0.0f;
        surfaceRoll[i] = 0.01f;
        surfaceGrip[i] = 0.5f;
    }
}

void _Car_V::placeAt(qvNode* newRoom, const qvMatrix& m) {
    pos = m;
    invPos = inverse(pos);
    made_fsm();
    set_Pos(newRoom, m);
    for (int i = 0; i < wheelsInUse(); ++i) staticLoad[i] = loadShare[i] * mass * kStaticLoadFactor;
}

void _Car_V::placeOnGround(int kind, qvNode* newRoom, const qvMatrix& m) {
    extraForce = extraTorque = suspensionForceSum = wheelTorqueSum = qvVector();
    const float h = rideHeightOf(*this);
    qvVector point, normal;
    if (roadUnder(*this, newRoom, m, point, normal)) {
        placeAt(newRoom, kind == 2 ? tiltedOnto(m, point, normal, h) : m);
        pos0 = pos;
        invPos0 = invPos;
        room0 = room;
        setGroundPlane(1, point, normal);
        if (kind == 1 || kind == 2) getGround();
    } else {
        // No road within reach is no error: the body waits over a level
        // plane at its ride height for its first ground test.
        placeAt(newRoom, m);
        pos0 = pos;
        invPos0 = invPos;
        room0 = room;
        setGroundPlane(1, pos.row[3] - unitZ * h, unitZ);
    }
    refreshFrame();
    reformPose();
}

void _Car_V::settleOnGround(qvNode* newRoom, const qvMatrix& m) {
    rememberStepStart();
    extraForce = extraTorque = suspensionForceSum = wheelTorqueSum = qvVector();
    const float h = rideHeightOf(*this);
    qvVector point, normal;
    if (roadUnder(*this, newRoom, m, point, normal)) {
        placeAt(newRoom, tiltedOnto(m, point, normal, h));
        refreshFrame();
        setGroundPlane(1, point, normal);
        findWheelGround(pos);
        // A semitrailer's support does not count as a hanging wheel.
        const int n = wheelsInUse() - (cmd.couplingRole == 2 ? 1 : 0);
        bool any = false;
        for (int i = 0; i < n; ++i) any = any || wheelOff[i] != 0;
        anyWheelOff = any;
        qvMatrix posed;
        kinematicPose(posed);
        placeAt(roomAfterMove(room, pos.row[3], posed.row[3]), posed);
    } else {
        placeAt(newRoom, m);
        setGroundPlane(1, pos.row[3] - unitZ * h, unitZ);
    }
    refreshFrame();
    reformPose();
    double x, y, z, a, b, c;
    matrixToPosAngles(pos, x, y, z, a, b, c);
    pos = matrixFromPosAngles(x, y, z, a, b, c);
    publishStep(x, y, z, a, b, c);
}

int _Car_V::setUpright() {
    if (!blockedFlag) return 1;
    double x, y, z, a, b, c;
    matrixToPosAngles(pos, x, y, z, a, b, c);
    placeOnGround(2, room, matrixFromPosAngles(x, y, z, a, 0.0, 0.0));
    tryRecover();
    return 0;
}

void _Car_V::setGroundPlane(int flag, const qvVector& P, const qvVector& N) {
    normalSum = N;
    upNormal = N;
    for (int i = 0; i < wheelsInUse(); ++i) {
        if (flag) {
            rollingForce[i] = qvVector();
            rollingForceValue[i] = 0.0f;
            contactHeight[i] = 0.0f;
            surfaceRoll[i] = 0.01f;
            surfaceGrip[i] = 0.5f;
        }
        const qvVector& a = T.attach[i];
        const qvVector A = pos.transformPoint(a + unitZ * kWheelLine);
        const qvVector B = pos.transformPoint(a - unitZ * kWheelLine);
        const qvVector d = normalize(B - A);
        WheelContact& w = wheel[i];
        if (std::fabs(dot(d, N)) >= kParallel) {
            const qvVector X = linePlaneIntersection(P, N, A, B);
            w.point = X;
            w.normal = N;
            w.onGround = 1;
            w.extrapolated = 0;
            w.query.hitShape = nullptr;
            wheelPoint[i] = X;
            restPoint[i] = invPos.transformPoint(X);
            suspExt[i] = a.z - T.rw[i] - restPoint[i].z;
            wheelOff[i] = 0;
            if (suspExt[i] < 0.0f) suspExt[i] = 0.0f;
            if (suspExt[i] > susp[i]) {
                suspExt[i] = susp[i];
                wheelOff[i] = 1;  // the wheel hangs free
            }
        } else {
            // The body's Z axis lies in the plane: no contact.
            w.point = qvVector();
            w.normal = qvVector();
            w.onGround = 0;
            w.extrapolated = 0;
            w.query.hitShape = nullptr;
            wheelPrev[i] = w;
            wheelOff[i] = 1;
            suspExt[i] = susp[i];
            wheelPoint[i] = qvVector();
            wheelPoint0[i] = qvVector();
        }
    }
}

void _Car_V::set_V(const qvVector& v) {
    Check_V(v, "_Car_V::set_V", kVelocityLimit);
    V = v;
    updateKinematicReadouts();
    publishKinematics();
}

void _Car_V::set_iW(const qvVector& l) {
    L = l;
    W = mulComponents(rotate(l, invPos), invI);
    publishAngularVelocity();
}

void _Car_V::set_W(const qvVector& w) {
    W = w;
    L = rotate(mulComponents(w, I), pos);
    publishAngularVelocity();
}
