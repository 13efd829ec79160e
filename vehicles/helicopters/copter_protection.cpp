// The helicopter's steering between the goal logic and the flight model:
// it turns toward the goal, holds the hover height above the ground, and
// when the predicted path runs into terrain or buildings it climbs over
// gentle slopes, brakes, and picks the side to turn to by simulating both
// turns. It also sets the damping factors the flight uses in the same step.
#include <algorithm>
#include <cmath>

#include "physics/fatal_report.h"
#include "physics/physics_clock.h"
#include "platform/crt.h"
#include "vehicles/helicopters/copter_world.h"
#include "vehicles/helicopters/helicopter.h"

namespace {

constexpr float kGuardPi = 3.14159265358979f;
constexpr float kGuardYawAcceleration = kGuardPi / 2;
constexpr float kGuardYawRateLimit = 2 * kGuardPi / 3;
// Four times the ratio of the yaw-rate limit to the yaw acceleration
// (4/3 s): the longest a simulated turn may take.
constexpr float kTurnTimeLimit = 16.0f / 3.0f;
constexpr float kNoHit = 100000;
constexpr float kProbeRadius = 1.5f;
constexpr float kGroundRadius = 1;
constexpr float kSteepNormalZ = 0.8f;
constexpr float kGentleSlope = 0.5f;
constexpr float kSideClearance = 1.5f;
constexpr float kCornerRatio = 1.4144f;
constexpr float kWanderAmplitude = 0.2f;
const qvVector kGuardUp(0, 0, 1);

float clampGuard(float x, float lo, float hi) {
    return std::min(hi, std::max(lo, x));
}

// A probe's hit as the steering keeps it.
struct Probe {
    bool hit = false;
    float distance = kNoHit;
    qvVector point, normal;
};

Probe probeOf(const CopterHit& h, const qvVector& from) {
    Probe p;
    if (!h.hit) return p;
    p.hit = true;
    p.distance = length(h.point - from);
    p.point = h.point;
    p.normal = h.normal;
    return p;
}

// Where the present turning path meets an obstacle's plane, moved toward
// the helicopter by a margin that grows with the speed.
struct Crossing {
    float arc = kNoHit;
    qvVector point, normal, planePoint;
};

Crossing crossingOf(const Probe& probe, const qvVector& P, const qvVector& F, float f, float yawRate,
                    bool side) {
    Crossing c;
    if (!probe.hit) return c;
    const qvVector& n = probe.normal;
    const float margin = 0.9f * std::min(dot(P - probe.point, n), 0.2f * std::fabs(f) + 2.25f);
    c.planePoint = probe.point + margin * n;
    c.normal = n;
    qvVector X, tangent;
    float arc = 0;
    if (!get_cross_plane_circle_Nw(c.planePoint, n, P, F, f, kGuardUp, yawRate, X, arc, tangent)) return c;
    // A side crossing close to the heading line is the wall being passed.
    if (side && std::fabs(dot(X - P, cross(F, kGuardUp))) < kSideClearance) return c;
    c.arc = arc;
    c.point = X;
    return c;
}

// The wander of a hovering helicopter: a rate that drifts at random and
// an angle that follows it; what it adds to an output.
float wander(float& angle, float& rate, float dt) {
    rate += 2 * dt * (0.5f - static_cast<float>(platform::crtRand()) / 32767.0f);
    if (rate < -1 || rate > 1) rate = 0;
    angle = f2pi(angle + dt * rate, "_Helicopter::collision_protection wander");
    return kWanderAmplitude * std::sin(angle);
}

// Output raised to at least x (a left turn) or lowered to at most x.
void raiseTo(float& output, float x) {
    if (output < x) output = x;
}
void lowerTo(float& output, float x) {
    if (output > x) output = x;
}

}  // namespace

void _Helicopter::collision_protection() {
    CopterWorld& world = copterWorld();
    HeliControls& c = controls;
    const float dt = physicsDt();
    if (dt <= 0) return;

    // 1. Damping: each factor is the decay per 0.1 s, applied per step.
    const float k = 10 * dt;
    dampSide = std::pow(0.9f, k);
    dampForward = std::pow(0.99f, k);
    dampVertical = std::pow(0.9f, k);
    dampAngular = std::pow(0.92f, k);
    dampPitch = std::pow(0.9f, k);

    const qvVector F = heading();
    const qvVector P = M.row[3];
    const float f = forwardSpeed();
    const float s = f > 0 ? 1.0f : -1.0f;
    const float sigma = f >= 0 ? 1.0f : -1.0f;
    const void* owner = c.owner;

    // 2. Ground probe, ever deeper until it finds the ground.
    const float h = c.lookAhead * 0.1f;
    const float coast = f * dt / (1 - dampVertical) * 2;
    bool ground = false;
    for (float m : {1.0f, 4.0f, 16.0f, 64.0f}) {
        qvVector point, normal;
        if (world.sweepGround(room_, owner, kGroundRadius, P + (m - 1) * h * kGuardUp,
                              P - 2 * m * h * kGuardUp + coast * F, point, normal)) {
            groundPoint = point;
            ground = true;
            break;
        }
    }
    if (!ground) groundPoint = P - h * kGuardUp;

    // 3. Turn toward the goal without overshooting it.
    if (c.direction[kHeliTurn] == 0 && c.goalValid) {
        const qvVector g = invM.transformPoint(c.goal);
        float e = -std::atan2(g.x, g.y);
        c.direction[kHeliTurn] = 0;
        const float coastTurn = std::fabs(dt * W.z) / (1 - dampAngular) + 0.01f;
        if (e * W.z > 0 && std::fabs(e) < coastTurn) {
            if (std::fabs(e) >= 0.4f * coastTurn) {
                e = e * (std::fabs(e) / coastTurn - 0.4f) * 1.6666667f;
                c.direction[kHeliTurn] = e > 0 ? 1 : -1;
            } else if (state == kHeliEscort) {
                e = -10 * e;
                c.direction[kHeliTurn] = e > 0 ? 1 : -1;
            } else {
                e = 0;
            }
        }
        c.output[kHeliTurn] = e;
        if (state == kHeliHover || state == kHeliReturnHome || (state == kHeliEscort && f < 2))
            c.output[kHeliTurn] += wander(headingWander, headingWanderRate, dt);
    }

    // 4. The probe ahead, as far as the stopping distance and half again.
    const float D = copter::run(*this, F);
    const float d1 = D + 5, d2 = 1.5f * d1;
    const float mid = d1 + 0.5f * (d2 - d1), q7 = d1 + 0.7f * (d2 - d1);
    const qvVector forward = sigma * d2 * F;
    const Probe ahead = probeOf(world.sweepNode(room_, owner, kProbeRadius, P, P + forward), P);
    const float a = ahead.distance;
    float brake = clampGuard((a - mid) / (mid - d1), -1, 0);
    float turnFactor = clampGuard((a - q7) / (q7 - d1), -1, 0);
    bool overridden = false;

    // 5. Climb a gentle slope; brake before a steep one.
    if (ahead.hit && ahead.normal.z > 0 && f != 0) {
        const qvVector& n = ahead.normal;
        const qvVector t = cross(cross(n, F), n);
        const float across = std::sqrt(t.x * t.x + t.y * t.y);
        if (across > 1e-6f) {
            const float g = t.z / across;
            if (g < kGentleSlope) {
                c.direction[kHeliLift] = 1;
                c.output[kHeliLift] = 1.0f;
                overridden = true;
            }
            if (V.z / std::fabs(f) < g && brake < 0) {
                c.output[kHeliPitch] = brake * s;
                c.direction[kHeliPitch] = static_cast<int>(s);
                overridden = true;
            }
        }
    }

    // 6. Under manual control the avoidance stops here.
    if (state != kHeliManual) {
        // 7. Probes 45° to either side.
        const Probe left =
            probeOf(world.sweepNode(room_, owner, 0, P, P + rotate(forward, rotationZ(kGuardPi / 4))), P);
        const Probe right =
            probeOf(world.sweepNode(room_, owner, 0, P, P + rotate(forward, rotationZ(-kGuardPi / 4))), P);

        // 8, 9. The nearest crossing of the present turning path; on equal
        // arcs left before right before ahead.
        const Crossing cl = crossingOf(left, P, F, f, W.z, true);
        const Crossing cr = crossingOf(right, P, F, f, W.z, true);
        const Crossing ca = crossingOf(ahead, P, F, f, W.z, false);
        const Crossing* chosen = &cl;
        const Probe* chosenProbe = &left;
        if (cr.arc < chosen->arc) chosen = &cr, chosenProbe = &right;
        if (ca.arc < chosen->arc) chosen = &ca, chosenProbe = &ahead;
        const float d = chosen->arc;
        const bool predicted = d < d2;
        if (predicted) {
            if (!chosenProbe->hit) {
                if (chosen == &cl)
                    fatalDynamicError("_Helicopter::collision_protection() !resl && distToCollisionL<=(1,R)");
                if (chosen == &cr)
                    fatalDynamicError("_Helicopter::collision_protection() !resr && distToCollisionR<=1,<L");
                fatalDynamicError("_Helicopter::collision_protection() !res1");
            }
            brake = clampGuard((d - mid) / (mid - d1), -1, 0);
            turnFactor = clampGuard((d - q7) / (q7 - d1), -1, 0);
        }
        const qvVector& n = chosen->normal;

        if (predicted && std::fabs(n.z) < kSteepNormalZ && turnFactor < 0 &&
            std::fabs(std::acos(clampGuard(dot(F, n), -1, 1))) > kGuardPi / 2) {
            // 10. Evasive turn: simulate turning left and right.
            const float reachable =
                0.9f * std::min(kGuardYawRateLimit, kGuardYawAcceleration * dampAngular * dt / (1 - dampAngular));
            const int limit = static_cast<int>(kTurnTimeLimit / dt) + 10;
            auto simulate = [&](float sense, const char* overText, float& distance) {
                float rate = W.z, time = 0, angle = 0;
                qvVector point = P, velocity = V;
                int n_ = 0;
                while (sense > 0 ? rate < reachable : rate > -reachable) {
                    if (++n_ > limit) fatalDynamicError(overText);
                    time += dt;
                    rate += sense * kGuardYawAcceleration * dt;
                    velocity = rotate(velocity, rotationZ(rate * dt));
                    angle += rate * dt;
                    point = point + velocity * dt;
                    if (dot(point - chosen->planePoint, n) < 0) {
                        distance = f * time;
                        return true;
                    }
                }
                qvVector X, tangent;
                float arc = 0;
                const qvVector turned = rotate(F, rotationZ(angle));
                if (get_cross_plane_circle_Nw(chosen->planePoint, n, point, turned, f, kGuardUp, rate, X, arc,
                                              tangent)) {
                    distance = f * time + arc;
                    return true;
                }
                return false;
            };
            float dL = kNoHit, dR = kNoHit;
            const bool hitL = simulate(1, "Copter: check time to turn on LEFT is over", dL);
            const bool hitR = simulate(-1, "Copter: check time to turn on RIGHT is over", dR);
            float evasiveBrake = 0;
            float& turn = c.output[kHeliTurn];
            if (hitL && hitR) {
                if (dL > dR) {
                    c.direction[kHeliTurn] = 1;
                    raiseTo(turn, -clampGuard((dL - q7) / (q7 - d1), -1, 0));
                    evasiveBrake = (dL - mid) / (mid - d1);
                } else {
                    c.direction[kHeliTurn] = -1;
                    lowerTo(turn, clampGuard((dR - q7) / (q7 - d1), -1, 0));
                    evasiveBrake = (dR - mid) / (mid - d1);
                }
            } else if (hitL) {
                c.direction[kHeliTurn] = -1;
                lowerTo(turn, -1);
            } else if (hitR) {
                c.direction[kHeliTurn] = 1;
                raiseTo(turn, 1);
            } else if (ahead.hit && a < q7) {
                const float factor = clampGuard((a - q7) / (q7 - d1), -1, 0);
                if (cross(F, n).z <= 0) {
                    c.direction[kHeliTurn] = -1;
                    lowerTo(turn, factor);
                } else {
                    c.direction[kHeliTurn] = 1;
                    raiseTo(turn, -factor);
                }
                evasiveBrake = (a - mid) / (mid - d1);
            }
            evasiveBrake = clampGuard(evasiveBrake, -1, 0);
            if (evasiveBrake < 0) {
                c.output[kHeliPitch] = evasiveBrake * s;
                c.direction[kHeliPitch] = static_cast<int>(s);
                overridden = true;
            }
            // A corner: both side walls nearer than the one ahead.
            if (left.hit && right.hit && left.distance < a && right.distance < a &&
                std::fabs(left.normal.z) < kSteepNormalZ && std::fabs(right.normal.z) < kSteepNormalZ &&
                ((a < kCornerRatio * left.distance && a < kCornerRatio * right.distance) || a < d1)) {
                c.lockedDirection = c.direction[kHeliTurn];
                c.lockPoint = ahead.point;
            }
            lastDecision = c.direction[kHeliTurn];
            collisionPoint = chosen->point;
            collisionNormal = chosen->normal;
            if (c.direction[kHeliTurn] == 0 && !overridden) {
                c.output[kHeliPitch] = 0;
                c.direction[kHeliPitch] = static_cast<int>(s);
            }
        } else {
            // 11. The corner lock holds until the corner lies behind.
            if (c.lockedDirection) {
                const qvVector l = invM.transformPoint(c.lockPoint);
                if (!left.hit || !right.hit || l.y < -0.1f * std::fabs(l.x)) c.lockedDirection = 0;
            }
            if (c.lockedDirection) {
                c.direction[kHeliTurn] = c.lockedDirection;
                c.output[kHeliTurn] = static_cast<float>(c.lockedDirection);
                lastDecision = 0;
            } else if (lastDecision) {
                const float facing = dot(F, collisionNormal);
                if (facing >= 0.38f) {
                    lastDecision = 0;
                } else {
                    // Recovery: keep turning the decided way at a gentle rate
                    // until the wall is left behind.
                    const float sense = static_cast<float>(lastDecision);
                    const float w = sense * W.z;
                    float o = 0;
                    if (w < 0.1f)
                        o = (0.1f - w) / kGuardYawRateLimit + 0.1f;
                    else if (w > 0.3f)
                        o = (0.3f - w) / kGuardYawRateLimit - 0.1f;
                    else if (facing > 0.098f)
                        lastDecision = 0;
                    o *= sense;
                    if (lastDecision && (sense > 0 ? o > c.output[kHeliTurn] : o < c.output[kHeliTurn])) {
                        c.output[kHeliTurn] = o;
                        c.direction[kHeliTurn] = o > 0 ? 1 : -1;
                    }
                }
            }
        }
    }

    // 12. Height hold at a tenth of the look-ahead count above the ground.
    if (c.direction[kHeliLift] == 0 && c.lookAhead > 0) {
        const float e = P.z - (groundPoint.z + c.lookAhead * 0.1f);
        const float L = std::fabs(dt * V.z) / (1 - dampVertical) + 0.1f;
        float out = e > L ? -1.0f : e < -L ? 1.0f : -e / L;
        if (e * V.z < 0 && std::fabs(e) < L)
            out = std::fabs(e) < 0.6f * L ? 0.0f : -e * (std::fabs(e) / L - 0.6f) * 2.5f;
        if (state == kHeliHover || state == kHeliReturnHome)
            out += wander(heightWander, heightWanderRate, dt);
        c.output[kHeliLift] = out;
    }
}
