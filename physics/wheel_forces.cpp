// The tyre model of the physical vehicle: each wheel's contact frame and
// slip, the lateral force from the slip curve, the cornering force of the
// bicycle model, the split of drive and brake force within the grip (wheel
// spin and lock), the sums into the body's force and torque, a limiter that
// keeps one step from reversing a velocity, and the wheels' rotation with
// the brakes' wear.
//
// The normal loads are an argument: the static loads at a step's
// prediction, the spring forces inside the integrator's sub-steps.
#include <cmath>
#include <cstdio>

#include "physics/car_v.h"
#include "physics/geometry.h"
#include "physics/physics_clock.h"
#include "physics/slip_curve.h"

namespace {

constexpr float kSlowContact = 0.001f;  // below this the contact moves along the heading
constexpr float kSlideSine = 0.26f;     // a wheel slides beyond this slip sine...
constexpr float kSlideSpeed = 0.5f;     // ...when faster than this
constexpr float kBrakeOn = 0.1f;        // the brake counts from this pedal
constexpr float kEightPi = 25.132742f;  // a wheel's turn in one step is at most this
constexpr float kLimitWheelTurn = 1000.0f;
constexpr float kSteeringYawBoost = 1.4f;

bool inContact(const _Car_V& car, int i) {
    return car.wheelOff[i] == 0;
}

float sign(float x) {
    return x < 0.0f ? -1.0f : 1.0f;
}

// The component of v along the unit axis a.
float along(const qvVector& v, const qvVector& a) {
    return dot(v, a);
}

// Scales f (the component of a force along a) so that the velocity v
// (along a) just reaches zero in the step instead of reversing.
float limitAlong(float v, float f, float dt, float mass) {
    const float next = v + f * dt / mass;
    if (next * v < 0.0f) return f * (v / (v - next));
    return f;
}

}  // namespace

float slipCurve(int type, float a, float v) {
    const float s = std::fabs(std::sin(a));
    const float x = std::fabs(a);
    switch (type) {
        case 0:
            return s + s * (1.0f - s) * 3.0f;
        case 1:
            return s + (1.0f - s) * (s + 0.6f) * 0.5f;
        case 2:
            return 0.6f + s * (1.0f - 0.6f);
        case 3:
            return s <= 0.15643f ? 0.3f + (s / 0.15643f) * (1.0f - 0.3f) : 1.0f;
        case 4:
            return (s <= 0.15643f ? 0.3f + (s / 0.15643f) * (1.0f - 0.3f) : 1.0f) + 0.5f * s;
        case 5: {
            const float e = (x - 0.1f) * 3.3333333333333335f;
            return 3.0f * (x * x / ((x + 2.0f) * (x + 0.1f) * (x + 0.1f)) +
                           0.1f * x * std::exp(-e * e) / (x + 0.1f));
        }
        case 6:
            return s <= 0.1f ? 0.0f : 1.0f;
        case 7: {
            const float k = 5.0f / (std::fabs(v) + 5.0f);
            const float d = x + 0.2f * k * k;
            return 7.0f * x * x / (d * d * (x + 6.0f));
        }
        default:
            return 1.0f;
    }
}

void _Car_V::wheelFrames(const qvMatrix& steer, const qvMatrix& frame, const qvMatrix& inverseFrame,
                         const qvVector& velocity, const qvVector& angularMomentum, float signedSpeed,
                         const qvVector& headingDirection) {
    wheelFrameInverse = inverseFrame;
    const int n = wheelsInUse();
    const qvVector& up = upNormal;
    if (stepMode < 2) {
        // The single pass: every wheel rolls along the heading.
        const qvVector dir = headingDirection * sign(signedSpeed);
        for (int i = 0; i < n; ++i) {
            vw[i] = velocity;
            wheelSpeed[i] = std::fabs(signedSpeed);
            rollSpeed[i] = wheelSpeed[i] * wheel[i].normal.z;
            contactDir[i] = rollDir[i] = dir;
            curseWVO[i] = headingDirection;
            sideDir[i] = latDir[i] = cross(up, dir);
            slipSine[i] = 0.0f;
            rollCos[i] = 1.0f;
            slipAngle[i] = 0.0f;
            gripLimit[i] = staticLoad[i] * surfaceGrip[i];
        }
        return;
    }
    // Full dynamics: each contact point moves with the body's spin about
    // its ground normal.
    const qvVector omega = mulComponents(rotate(angularMomentum, inverseFrame), invI);
    const qvVector ahead = rotate(headingDirection, steer);
    const qvVector behind = rotate(headingDirection, transpose(steer));
    for (int i = 0; i < n; ++i) {
        const qvVector normalBody = rotate(wheel[i].normal, inverseFrame);
        const qvVector spin = normalBody * dot(omega, normalBody);
        vw[i] = velocity + rotate(cross(spin, restPoint[i]), frame);
        wheelSpeed[i] = length(vw[i]);
        rollSpeed[i] = wheelSpeed[i] * wheel[i].normal.z;
        contactDir[i] = wheelSpeed[i] > kSlowContact ? vw[i] / wheelSpeed[i] : headingDirection;
        qvVector rolling = headingDirection;
        if (T.steering[i]) rolling = T.attach[i].y >= 0.0f ? ahead : behind;
        curseWVO[i] = rolling;
        sideDir[i] = cross(up, rolling);
        rollDir[i] = dot(rolling, contactDir[i]) < 0.0f ? -rolling : rolling;
        latDir[i] = cross(up, rollDir[i]);
        float sine = dot(cross(contactDir[i], rollDir[i]), up);
        sine = sine < -1.0f ? -1.0f : (sine > 1.0f ? 1.0f : sine);
        slipSine[i] = sine;
        rollCos[i] = dot(contactDir[i], rollDir[i]);
        if (sine < 0.0f) latDir[i] = -latDir[i];
        slipAngle[i] = std::asin(sine);
        gripLimit[i] = staticLoad[i] * surfaceGrip[i];
    }
}

void _Car_V::make_frs(const float N[MAX_W]) {
    const int n = wheelsInUse();
    const float frontSpeed = frontAxleSpeed;
    for (int i = 0; i < n; ++i) {
        gripLimit[i] = surfaceGrip[i] * std::fabs(N[i]);
        sideForceVec[i] = qvVector();
        cornerForceVec[i] = qvVector();
        if (!inContact(*this, i)) continue;
        float f = slipCurve(7, std::fabs(slipAngle[i]), frontSpeed) * gripLimit[i];
        if (cmd.contactModel == 0) f *= 2.0f;
        if (wheelSpeed[i] < 1.0f) f *= wheelSpeed[i];  // walking pace: less side force
        sideForceVec[i] = latDir[i] * f;
        wheelSliding[i] = (std::fabs(slipSine[i]) > kSlideSine && wheelSpeed[i] > kSlideSpeed) ? 1 : 0;
    }
    updateSlideSummary();

    // Cornering demand of the bicycle model, per axle.
    const float b = rearAxleY;
    const float q =
        std::fabs(sinSteer) <= 0.01f ? (wheelBase > 0.0f ? b / wheelBase : 0.0f) : sinBodySlip / sinSteer;
    float front = 0.0f, rear = 0.0f;
    if (b > 0.0f) {
        front = q * frontSpeed * frontSpeed * sinBodySlip * mass / b;
        rear = q * sinSteerSlip * rearAxleSpeed * rearAxleSpeed * mass / b;
    }
    if (NUM_W == 6) rear *= 0.5f;
    if (NUM_W == 8) front *= 0.5f;

    steeringForce = qvVector();
    steeringTorque = qvVector();
    for (int i = 0; i < n; ++i) {
        if (inContact(*this, i) && wheelSpin[i] == 0) {
            float demand = T.steering[i] ? front : rear;
            if (std::fabs(demand) > gripLimit[i]) demand = demand < 0.0f ? -gripLimit[i] : gripLimit[i];
            const qvVector c = sideDir[i] * demand;
            if (dot(c, sideForceVec[i]) >= 0.0f) {
                const float p = dot(sideForceVec[i], sideDir[i]);
                const float g = slipCurve(7, std::fabs(slipAngle[i]), frontSpeed) * dot(c, sideDir[i]);
                if (!wheelSliding[i] && std::fabs(g) >= std::fabs(p))
                    cornerForceVec[i] = sideDir[i] * (g - p);
            }
        }
        steeringForce += cornerForceVec[i];
        steeringTorque += cross(restPoint[i], rotate(cornerForceVec[i], wheelFrameInverse));
        Check_V(sideForceVec[i], "make_frs#2", mass * 1000.0f);
    }
    updateSlideSummary();
}

float _Car_V::wheelLongitudinalForces(const float N[MAX_W]) {
    const int n = wheelsInUse();
    braking = cmd.brake > kBrakeOn ? 1 : 0;
    float drivenGrip = 0.0f;
    for (int i = 0; i < n; ++i) {
        wheelSpin[i] = 0;
        driveForceVec[i] = qvVector();
        brakeForceVec[i] = qvVector();
        if (inContact(*this, i) && T.driving[i]) drivenGrip += surfaceGrip[i] * N[i];
    }
    float total = 0.0f;
    for (int i = 0; i < n; ++i) {
        if (!inContact(*this, i)) continue;
        const float G = surfaceGrip[i] * N[i];
        // Drive force along the heading (forward positive), shared by grip.
        const float d = T.driving[i] ? G * T.driveForce / (0.01f + drivenGrip) : 0.0f;
        const float limit = rollCos[i] * G;
        // Brake force against the rolling, in the same forward-positive sense.
        float b = 0.0f;
        if (braking) {
            b = T.maxLoad[i] * cmd.brake * sign(rollCos[i]);
            if (dot(forwardAxis, vw[i]) < 0.0f) b = -b;
        }
        const float net = d - b;
        if (std::fabs(net) <= std::fabs(limit)) {
            // The tyre grips: the net force passes whole.
            float drive = 0.0f, brakeForce = 0.0f;
            if (std::fabs(b) <= std::fabs(d))
                drive = net;
            else
                brakeForce = std::fabs(net);
            brakeForceVec[i] = rollDir[i] * -brakeForce;
            driveForceVec[i] = curseWVO[i] * drive;
            total += brakeForce;
        } else if (std::fabs(b) <= std::fabs(d)) {
            // The drive exceeds the grip: the wheel spins.
            wheelSliding[i] = 1;
            driveForceVec[i] = curseWVO[i] * (sign(d) * G);
            wheelSpin[i] = d > 0.0f ? 1 : -1;
            total += b;
        } else {
            // The brake exceeds the grip: the wheel locks and slides.
            if (std::fabs(vel) > 1.0f) {
                wheelSliding[i] = 1;
                wheelSpin[i] = -1;
            }
            brakeForceVec[i] = contactDir[i] * -(std::fmin(1.0f, wheelSpeed[i]) * G);
            sideForceVec[i] = qvVector();
            cornerForceVec[i] = qvVector();
            wheelTurn[i] = 0.0f;
            total += std::fabs(limit);
        }
    }
    updateSlideSummary();
    return total;
}

void _Car_V::sumWheelForces(qvVector& F, qvVector& Tq) {
    F = qvVector();
    Tq = qvVector();
    const int n = wheelsInUse();
    const qvMatrix& toBody = wheelFrameInverse;
    // The simplified contact (arcade) doubles the side forces (make_frs) and
    // turns the body about its vertical axis by the brake forces and four
    // times the side forces: the truck grips and turns quickly. Its roll and
    // pitch stay those of the full contact, with the side forces as the full
    // contact has them: fourfold doubled side forces about the other two
    // axes laid a lorry on its side in a turn at walking pace.
    const bool simplified = cmd.contactModel == 0;
    const float fullShare = simplified ? 0.5f : 1.0f;
    float simplifiedYaw = 0.0f;
    for (int i = 0; i < n; ++i) {
        if (!inContact(*this, i)) continue;
        F += brakeForceVec[i] + rollingForce[i] + sideForceVec[i];
        const qvVector brake = rotate(brakeForceVec[i], toBody);
        const qvVector side = rotate(sideForceVec[i], toBody);
        const qvVector lever = restPoint[i] + unitZ * contactHeight[i];
        Tq += cross(lever, brake) + cross(lever, rotate(rollingForce[i], toBody)) +
              cross(lever, side * fullShare);
        simplifiedYaw += cross(restPoint[i], brake).z + 4.0f * cross(restPoint[i], side).z;
    }
    if (simplified) Tq.z = simplifiedYaw;
}

void _Car_V::limitStepForces(qvVector& F, qvVector& Tq, qvVector& g, const qvVector& angularMomentum,
                             float dt) {
    if (allWheelsOff) return;
    bool stopped = false;
    if (g.x == 0.0f && g.y == 0.0f && g.z == 0.0f && lengthSquared(suspensionForceSum) < 0.1f * mass * mass) {
        // Standing still with no traction: the step leaves it standing.
        F = qvVector();
        stopMotion();
        g = qvVector();
        stopped = true;
    }
    if (!stopped && mass > 0.0f) {
        // Along the travel, across it and along the normal: no component of
        // the velocity may change its sign within the step.
        qvVector a1 = normalize(turnVelocity);
        if (lengthSquared(a1) == 0.0f) a1 = heading;  // at rest the axes follow the heading
        const qvVector a2 = normalize(cross(upNormal, a1));
        const qvVector a3 = cross(a2, a1);
        const qvVector axes[3] = {a1, a2, a3};
        qvVector limited;
        for (const qvVector& a : axes) limited += a * limitAlong(along(V, a), along(F, a), dt, mass);
        F = limited;
    }

    // Torque about the turn's yaw axis and, slowly, about the other two.
    const qvVector l = rotate(angularMomentum, wheelFrameInverse);
    const qvVector b1 = length(turnYawRate) < 0.001f ? unitZ : normalize(mulComponents(turnYawRate, I));
    const qvVector b2 = normalize(cross(unitY, b1));
    const qvVector b3 = cross(b1, b2);
    const qvVector axes[3] = {b1, b2, b3};
    float t[3];
    for (int k = 0; k < 3; ++k) t[k] = dot(Tq, axes[k]);
    const float l1 = dot(l, b1);
    const float l1Next = l1 + t[0] * dt;
    const float turning = l1Next * l1;
    if (turning > -9.0f * l1 * l1 && turning < -0.25f * l1 * l1)
        t[0] = -l1 / dt * (std::fabs(sinSteer) * groundSpeed > 0.1f ? kSteeringYawBoost : 1.0f);
    if (lengthSquared(g) < 1.0f) {
        for (int k = 1; k < 3; ++k) {
            const float lk = dot(l, axes[k]);
            const float next = lk + t[k] * dt;
            if (next * lk < 0.0f) t[k] *= lk / (lk - next);
        }
    }
    Tq = b1 * t[0] + b2 * t[1] + b3 * t[2];
}

void _Car_V::run2() {
    const float dt = physicsDt();
    const float keep = std::pow(0.9f, 10.0f * dt);
    const int n = wheelsInUse();
    for (int i = 0; i < n; ++i) {
        if (inContact(*this, i)) {
            float turn = T.rw[i] != 0.0f ? -dot(vw[i], curseWVO[i]) / T.rw[i] * dt : 0.0f;
            // A turn beyond four revolutions is a jump, not a rotation.
            if (std::fabs(turn) > kEightPi) turn = kEightPi;
            if (!(std::fabs(turn) <= kLimitWheelTurn)) {
                char text[200];
                std::snprintf(text, sizeof text,
                              "_Car_V:run2#3  \nnumtech=%d i=%d vel=%f vw[i]=%f \ncurseWVO=%f T.rw=%f",
                              numtech, i, static_cast<double>(vel), static_cast<double>(length(vw[i])),
                              static_cast<double>(length(curseWVO[i])), static_cast<double>(T.rw[i]));
                f2pi(turn, text);
            }
            wheelTurn[i] = f2pi(turn, "_Car_V:run2#3");
        } else if (T.driving[i] && T.gear != 1 && T.gear >= 0 && T.gear < kTechGearCount &&
                   T.ratio[T.gear] != 0.0f) {
            // A driven wheel in the air turns with the engine.
            wheelTurn[i] = f2pi(dt * T.tach / T.ratio[T.gear], "_Car_V:run2#1");
        } else {
            wheelTurn[i] = f2pi(keep * wheelTurn[i], "_Car_V:run2#2");
        }
    }

    const float total = wheelLongitudinalForces(staticLoad);

    for (int i = 0; i < n; ++i) {
        // A spinning wheel turns faster than the road runs; a locked one
        // stands still.
        if (wheelSpin[i] > 0 && T.tachMax != 0.0f && T.rw[i] != 0.0f) {
            const float extra = -std::fabs(wheelTurn[i]) - 6.0f * T.tach / T.tachMax / T.rw[i] * dt;
            wheelTurn[i] = f2pi(T.gear == 0 ? -extra : extra, "_Car_V:run2#4");
        }
        wheelTurn[i] = f2pi(wheelTurn[i], "_Car_V:run2#5");
        wheelAngle[i] = f2pi(wheelAngle[i], "_Car_V:run2#6");
        wheelAngle[i] = f2pi(wheelAngle[i] + wheelTurn[i], "_Car_V:run2#7");
    }

    // Braking heats the brakes: they wear while their heat reserve lasts,
    // and fall to their worn value once it is spent.
    TechSystem& brakes = tech[TS_BRAKES];
    TechSystem& reserve = tech[TS_BRAKE_RESERVE];
    if (braking) {
        const float speedAbs = std::fabs(vel);
        const float e = mass > 0.0f ? total / (mass * 10.0f) * speedAbs / (speedAbs + 5.0f) * dt : 0.0f;
        brakes.wear(e);
        reserve.wear(e);
        if (reserve.value() <= 0.0f) brakes.setState(0.0f);
    } else {
        reserve.wear(-5.0f * dt);
    }
}

float _Car_V::minWheelRatio() const {
    if (stepMode == 1) return 1.0f;
    float ratio = 1.0f;
    for (int i = 0; i < wheelsInUse(); ++i) {
        if (!inContact(*this, i) || !(T.maxLoad[i] > 0.0f)) continue;
        ratio = std::fmin(
            ratio, std::fmin(1.0f, std::fabs(staticLoad[i] * surfaceGrip[i] * rollCos[i]) / T.maxLoad[i]));
    }
    return ratio;
}
