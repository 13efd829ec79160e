// The helicopter's kinematic flight model: the channel outputs turned into
// velocity, attitude and placement; the pitch-attitude rule shared with the
// stopping-distance estimate; and the plane-circle crossings with which the
// steering predicts where a turning path meets an obstacle.
//
// There is no gravity: the helicopter climbs or sinks only through its lift
// channel and keeps its height by the altitude hold of the steering.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/pos_angles.h"
#include "engine/warning_log.h"
#include "physics/fatal_report.h"
#include "physics/geometry.h"
#include "physics/physics_clock.h"
#include "vehicles/helicopters/copter_world.h"
#include "vehicles/helicopters/helicopter.h"

namespace {

constexpr float kFlightPi = 3.14159265358979f;
constexpr float kPitchRatePerOutput = kFlightPi / 16;
constexpr float kHoverAttitude = kFlightPi / 36;
constexpr float kThrustAttitudeLimit = kFlightPi / 8;
constexpr float kThrust = 30;
constexpr float kLift = 10;
constexpr float kAccelerationLimit = 10;
constexpr float kSpeedLimit = 100;
constexpr float kYawAcceleration = kFlightPi / 2;
constexpr float kYawRateLimit = 2 * kFlightPi / 3;
constexpr float kRollLimit = kFlightPi / 6;
constexpr float kRollPerStep = 0.06f;
// The stopping-distance estimate simulates steps of 3 dt, at most this many.
constexpr int kRunSteps = 1000;
constexpr float kRunStopSpeed = 0.1f;
// A turning circle needs a yaw rate above this and a radius above that.
constexpr float kNoYaw = 0.0001f;
constexpr float kNoRadius = 0.001f;

const qvVector kFlightUp(0, 0, 1);

float clampf(float x, float lo, float hi) {
    return std::min(hi, std::max(lo, x));
}

}  // namespace

qvVector _Helicopter::heading() const {
    qvVector f = M.row[1];
    f.z = 0;
    const float l = length(f);
    return l > 0 ? f / l : qvVector(0, 1, 0);
}

float _Helicopter::pitchCommand(float dt, float a, const qvVector& u, float& thrust) const {
    return pitchCommandAt(pitchRate, dt, a, u, thrust);
}

float _Helicopter::pitchCommandAt(float q, float dt, float a, const qvVector& u, float& thrust) const {
    thrust = kThrust * std::sin(clampf(a, -kThrustAttitudeLimit, kThrustAttitudeLimit));
    const float v = dot(V, u);
    float r = 1;
    const bool opposes = (v >= 0 && q <= 0) || (v < 0 && q > 0);
    if (!opposes && std::fabs(v) >= 5) r = std::max(0.0f, 1 - 0.04f * (std::fabs(v) - 5));
    const float limit = kFlightPi / 16 + r * (kFlightPi / 8 - kFlightPi / 16);
    return clampf(dampPitch * (a + dt * q * (1 + 3 * r)), -limit, limit);
}

void _Helicopter::fly() {
    const float dt = physicsDt();
    const qvVector F = heading();
    const qvVector U = M.row[2];
    const qvVector S = cross(F, kFlightUp);

    pitchRate = kPitchRatePerOutput * controls.output[kHeliPitch];
    double x, y, z, a, b, c;
    matrixToPosAngles(M, x, y, z, a, b, c);
    const qvVector P = M.row[3];

    W.z = clampf(W.z + kYawAcceleration * dt * controls.output[kHeliTurn], -kYawRateLimit, kYawRateLimit);

    float thrust = 0;
    const float p = pitchCommand(dt, static_cast<float>(b) + kHoverAttitude, F, thrust);

    qvVector A = thrust * F + kLift * controls.output[kHeliLift] * U;
    const float aLen = length(A);
    if (aLen > kAccelerationLimit) A = A * (kAccelerationLimit / aLen);

    qvVector Vn = V + A * dt;
    const float vLen = length(Vn);
    if (vLen > kSpeedLimit) Vn = Vn * (kSpeedLimit / vLen);
    const qvVector Pn = P + V * dt + 0.5f * dt * dt * A;

    // Weathervane: the horizontal motion turns toward the heading, fully
    // from 10 m/s of forward speed on.
    const float vf = dot(Vn, F);
    qvVector h(Vn.x, Vn.y, 0);
    qvVector Vt = Vn;
    const float hLen = length(h);
    if (hLen > 0) {
        h = h / hLen;
        float beta = std::asin(clampf(cross(h, F).z, -1, 1));
        if (dot(h, F) <= 0) beta = -beta;
        const float turn = std::min(1.0f, std::fabs(vf) / 10) * beta;
        Vt = rotate(Vn, rotationZ(turn));
    }
    V = dampSide * dot(Vt, S) * S + dampForward * dot(Vt, F) * F + dampVertical * qvVector(0, 0, Vt.z);

    W.x *= dampAngular;
    W.y *= dampAngular;
    if (controls.direction[kHeliTurn] == 0) W.z *= dampAngular;

    float roll = clampf(static_cast<float>(c), -kRollLimit, kRollLimit);
    const float rolled =
        roll - kRollPerStep * controls.output[kHeliTurn] * std::min(1.0f, std::fabs(vf) / 30);
    if (rolled > -kRollLimit && rolled < kRollLimit) roll = rolled;
    roll *= dampAngular * dampAngular;

    lastPitchTarget = p;
    const float attitude = p - kHoverAttitude;

    const qvVector tumble(W.x, W.y, 0);
    const float tumbleLen = length(tumble);
    const qvMatrix Rw =
        tumbleLen > 0 ? rotationAboutLine(qvVector(), tumble / tumbleLen, tumbleLen * dt) : qvMatrix();
    const qvMatrix Ratt = matrixFromPosAngles(0, 0, 0, a, attitude, roll);
    qvMatrix R = multiplyMatrix(multiplyMatrix(Rw, Ratt), rotationZ(W.z * dt));
    R.row[3] = Pn;

    if (qvNode* next = copterWorld().roomAfterMove(room_, P, Pn)) room_ = next;
    M = R;
    invM = inverse(R);
}

float copter::run(const _Helicopter& h, const qvVector& u) {
    const float dt = physicsDt();
    const float f = h.forwardSpeed();
    const float s = f >= 0 ? 1.0f : -1.0f;
    float v = std::fabs(f);
    // Full braking against the motion; the helicopter's own pitch command
    // is left as it is.
    const float braking = -kPitchRatePerOutput * s;
    float attitude = h.lastPitchTarget;
    float distance = 1;
    const float step = 3 * dt;
    int n = 0;
    for (; v > kRunStopSpeed && n < kRunSteps; ++n) {
        float thrust = 0;
        attitude = h.pitchCommandAt(braking, step, attitude, u, thrust);
        distance += v * step + 0.5f * thrust * step * step;
        v = (v + step * thrust * s) * h.dampForward;
    }
    if (v > kRunStopSpeed) {
        // At frame rates above about 350 per second the bounded simulation
        // cannot reach rest: the rest of the way is estimated from the
        // steepest braking.
        warning("copter::run: app. stop dist: the rest is estimated", n);
        distance += v * v / (2 * kThrust * std::sin(kThrustAttitudeLimit));
    }
    return distance;
}

int get_cross_plane_circle(const qvVector& p, const qvVector& n, const qvVector& c, const qvVector& axis,
                           const qvVector& s, qvVector& crossing, float& arc, qvVector& tangent) {
    const qvVector rs = s - c;
    const float R = length(rs);
    if (R < kNoRadius) return 0;
    if (std::fabs(dot(c - p, n)) > R) return 0;

    // The line where the plane meets the circle's horizontal plane (z = c.z),
    // in coordinates relative to the start point: n.x X + n.y Y = d, and the
    // circle (X - cx)² + (Y - cy)² = R².
    const float d = dot(p - s, n) - n.z * (c.z - s.z);
    const float cx = c.x - s.x, cy = c.y - s.y;
    float X[2], Y[2];
    int roots;
    if (std::fabs(n.x) >= std::fabs(n.y)) {
        if (std::fabs(n.x) < 1e-12f) return 0;
        // X = (d - n.y Y) / n.x
        const float k = -n.y / n.x, m = d / n.x;
        const float qa = k * k + 1, qb = 2 * k * (m - cx) - 2 * cy,
                    qc = (m - cx) * (m - cx) + cy * cy - R * R;
        float r1, r2;
        roots = solveQuadratic(qa, qb, qc, &r1, &r2);
        if (roots <= 0) return 0;
        Y[0] = r1, Y[1] = roots > 1 ? r2 : r1;
        for (int i = 0; i < 2; ++i) X[i] = k * Y[i] + m;
    } else {
        const float k = -n.x / n.y, m = d / n.y;
        const float qa = k * k + 1, qb = 2 * k * (m - cy) - 2 * cx,
                    qc = (m - cy) * (m - cy) + cx * cx - R * R;
        float r1, r2;
        roots = solveQuadratic(qa, qb, qc, &r1, &r2);
        if (roots <= 0) return 0;
        X[0] = r1, X[1] = roots > 1 ? r2 : r1;
        for (int i = 0; i < 2; ++i) Y[i] = k * X[i] + m;
    }

    // Of the two, the one first met in the circle's turning sense: the
    // smaller turn from the start about the axis.
    int best = 0;
    float bestAngle = 0;
    for (int i = 0; i < 2; ++i) {
        const qvVector rx = qvVector(s.x + X[i], s.y + Y[i], c.z) - c;
        float angle = std::atan2(dot(axis, cross(rs, rx)), dot(rs, rx));
        if (angle < 0) angle += 2 * kFlightPi;
        if (i == 0 || angle < bestAngle) best = i, bestAngle = angle;
    }
    const qvVector X0(s.x + X[best], s.y + Y[best], c.z);
    const qvVector rx = X0 - c;
    const float lenR = length(rx);
    if (std::fabs(lenR - R) > 0.01f * R) {
        char text[160];
        std::snprintf(text, sizeof text, "get_cross_plane_circle(): lenDc(%f) || lenR(%f) != radius(%f)",
                      static_cast<double>(R), static_cast<double>(lenR), static_cast<double>(R));
        fatalDynamicError(text);
    }
    crossing = X0;
    arc = R * bestAngle;
    tangent = cross(axis, rx) / R;
    return roots;
}

int get_cross_plane_circle_Nw(const qvVector& p, const qvVector& n, const qvVector& s,
                              const qvVector& heading, float speed, const qvVector& axis, float yawRate,
                              qvVector& crossing, float& arc, qvVector& tangent) {
    if (std::fabs(axis.x) > kNoYaw || std::fabs(axis.y) > kNoYaw)
        fatalDynamicError("get_cross_plane_circle(): Nw is Not Equal to Z");
    if (std::fabs(yawRate) < kNoYaw) return 0;
    const float sigma = yawRate > 0 ? 1.0f : -1.0f;
    const qvVector ax = axis * sigma;
    const float R = std::fabs(speed / yawRate);
    if (R < kNoRadius) return 0;
    const qvVector c = s + R * cross(ax, heading);
    return get_cross_plane_circle(p, n, c, ax, s, crossing, arc, tangent);
}
