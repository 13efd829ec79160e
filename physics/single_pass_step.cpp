// The single-pass step of step modes 0 and 1: the model of the vehicles
// that need no suspension dynamics (the computer-driven lorries and cars,
// and the player's vehicle outside the full-dynamics modes). The body is a
// point mass sliding along the ground under its wheels' traction, brake and
// rolling forces and half the slope's pull; it turns by kinematic steering,
// the yaw rate a car has whose wheels roll without slipping sideways, and
// takes its pitch and roll from its wheels' ground (kinematicPose).
#include <cmath>

#include "engine/pos_angles.h"
#include "physics/car_v.h"
#include "physics/geometry.h"
#include "physics/physics_clock.h"

namespace {

constexpr float kStepVelocityLimit = 150.0f;
constexpr float kSlopeGravityShare = 0.5f;  // of the slope's pull that moves the body
constexpr float kLevelGround = 0.8f;        // upNormal.z from which the velocity follows the heading
constexpr float kHangLimit = 4.0f;          // hanging this many soft travels, the velocity keeps its way
constexpr float kRestHang = 0.5f;           // the hang assumed while no side is off, soft travels
constexpr float kStopSpeed = 0.1f;          // a braked vehicle slower than this stops

}  // namespace

void _Car_V::run1() {
    Check_V(V, "_Car_V::run1 #1", kStepVelocityLimit);
    const float dt = physicsDt();
    timeSinceCreation = physicsTime() - creationStamp;
    check_damage();
    controlStep();
    breakdownFlag = 0;
    startStep();

    steerAngle = steeringAngle();
    steerMatrix = rotationZ(steerAngle);
    updateWheelFrames(steerMatrix);
    updateSlideSummary();

    // Kinematic steering: the yaw rate of wheels rolling without side slip,
    // turning the same way forwards and backwards.
    const float s = std::sin(steerAngle);
    const float k = (frontWheelsOff || !(wheelBase > 0.0f)) ? 0.0f : std::fabs(s) / wheelBase;
    const float sign = (s > 0.0f) != (dot(travelDirection, forwardAxis) > 0.0f) ? -1.0f : 1.0f;
    kinematicYawRate = upNormal * (sign * groundSpeed * k);
    steeringForce = rotate(cross(upNormal, travelDirection) * (sign * mass * k * vel * vel), steerMatrix);

    run2();

    qvVector contacts;
    for (int j = 0; j < cmd.contactCount && j < kMaxCarContacts; ++j) contacts += cmd.contactForce[j];

    // Brake and rolling forces, and the wheels' drive along their ground.
    const int n = wheelsInUse();
    wheelForceSum = qvVector();
    torqueSum = qvVector();
    bool wheelIsOff = false;
    for (int i = 0; i < n; ++i) {
        if (wheelOff[i]) {
            wheelIsOff = true;
            continue;
        }
        const qvVector& g = wheel[i].normal;
        tangentialForce[i] = cross(cross(g, driveForceVec[i]), g);
        wheelForceSum += brakeForceVec[i] + rollingForce[i] + tangentialForce[i];
    }
    apparentAcceleration = mass > 0.0f ? gravity - (wheelForceSum + steeringForce) / mass : gravity;

    // Resting on all wheels only half the slope's pull moves the body.
    qvVector g = gravity;
    if (!wheelIsOff) {
        const qvVector normalPart = upNormal * dot(gravity, upNormal);
        g = normalPart + (gravity - normalPart) * kSlopeGravityShare;
    }
    if (mass > 0.0f) V += (g + wheelForceSum / (mass + cmd.extraMass) + contacts / mass) * dt;
    Check_V(V, "_Car_V::run1 #2", kStepVelocityLimit);

    if (!(wheelIsOff && frontWheelsOff && rearWheelsOff)) {
        // Along the ground, and on level ground along the heading.
        V = projectOntoPlane(qvVector(), upNormal, V);
        speed = length(V);
        float hang = kRestHang * suspSoft[0];
        if (leftWheelsOff || rightWheelsOff) {
            hang = 0.0f;
            for (int i = 0; i < n; ++i) hang = std::fmax(hang, contactExt[i]);
        }
        if (upNormal.z >= kLevelGround && hang <= kHangLimit * suspSoft[0])
            V = heading * (dot(V, heading) > 0.0f ? speed : -speed);
        Check_V(V, "_Car_V::run1 #3", kStepVelocityLimit);
        if (braking && (groundSpeed < kStopSpeed || dot(V, V0) < 0.0f)) {
            stopVehicle();
            wheelForceSum = qvVector();
            platformVelocity = qvVector();
        }
    }

    // The turn of the step: with the front wheels in the air the body
    // keeps spinning with its own angular velocity.
    qvMatrix R;
    if (frontWheelsOff) {
        R = multiplyMatrix(multiplyMatrix(rotationZ(dt * W.z), rotationX(dt * W.x)), rotationY(dt * W.y));
    } else {
        W = rotate(kinematicYawRate, invPos);
        L = rotate(mulComponents(W, I), pos);
        R = rotationZ(sign * k * std::fabs(vel) * dt);
    }
    stepRotation = R;
    pos = multiplyMatrix(multiplyMatrix(R, pos), translationMatrix(V * dt));
    forwardAxis = pos.row[1];
    heading = normalize(cross(cross(upNormal, forwardAxis), upNormal));

    findWheelGround(pos);
    qvMatrix posed;
    pos = kinematicPose(posed);
    invPos = inverse(pos);
    W = mulComponents(rotate(L, invPos), invI);
    for (int& hit : hardHitImpulse) hit = 0;
    steerKick = 0;
    lastHitSubstep = 0;

    double x, y, z, a, b, c;
    matrixToPosAngles(pos, x, y, z, a, b, c);
    followRoom();
    updateWheelContactSummary();
    publishStep(x, y, z, a, b, c);

    // A tipped-over body keeps the frame's contacts.
    if (blockIfTippedOver()) return;
    for (qvVector& f : cmd.contactForce) f = qvVector();
    cmd.contactCount = 0;
    Check_V(V, "_Car_V::run1 #4", kStepVelocityLimit);
}
