// The first two phases of the full-dynamics step (modes 2 and 3), a
// predictor-corrector scheme. The prediction runs the frame's controls,
// wheel and engine computations, advances velocity, angular momentum and
// pose once over the whole frame and probes the ground at the predicted
// pose. The integrator is then loaded from the state at the START of the
// frame: the sub-steps re-integrate the frame from there, their wheels
// standing on planes between the start-of-frame and the predicted contacts,
// so the predicted pose is only a probe.
//
// The integrator's local frame has its origin under the first tyre at the
// frame's start, so that sub-step displacements of millimetres are not lost
// against world coordinates of kilometres in single precision.
#include <cmath>

#include "physics/car_v.h"
#include "physics/geometry.h"
#include "physics/physics_clock.h"
#include "physics/step_tuning.h"

float rampTime = 2.0f;

namespace {

// Sub-steps per second: at most 0.03 s each, 0.01 s for light vehicles and
// for the player's vehicle below kLightPlayerMass.
constexpr double kSubstepsPerSecond = 33.333333333333336;
constexpr double kLightSubstepsPerSecond = 100.0;
constexpr float kLightPlayerMass = 2500.0f;
constexpr float kRightAngle = 1.5707963f;
constexpr float kSteerTangentLimit = 100000.0f;  // tan of a steering angle near a right angle
constexpr float kHoldSpeed = 0.5f;               // a braked vehicle slower than this stands
constexpr float kSettleSpin = 0.5f;              // the settle rule acts below this yaw rate
constexpr float kStillSpeed = 0.1f;
constexpr float kDownforceShare = 0.033f;  // per m/s of ground speed, times airPress
constexpr float kDownforceAcceleration = 10.0f;
constexpr float kTinyTilt = 0.0001f;

}  // namespace

void _Car_V::sumTraction() {
    const int n = wheelsInUse();
    const qvMatrix& toBody = wheelFrameInverse;
    suspensionForceSum = qvVector();
    wheelTorqueSum = qvVector();
    for (int i = 0; i < n; ++i) {
        // The drive force along the wheel's ground.
        const qvVector& g = wheel[i].normal;
        tangentialForce[i] = wheelOff[i] ? qvVector() : cross(cross(g, driveForceVec[i]), g);
        suspensionForceSum += tangentialForce[i];
        wheelTorqueSum += cross(restPoint[i], rotate(tangentialForce[i], toBody));
    }
    wheelForceSum = suspensionForceSum + frictionForce + steeringForce;
    torqueSum = wheelTorqueSum + frictionTorque + steeringTorque + engineTorque;
}

int _Car_V::prepareStep() {
    const float dt = physicsDt();
    const float t = physicsTime();
    age = t - createTime;
    breakdownFlag = 0;
    if (cmd.randomEventsEnabled) randomEvents.updateAt(t);
    timeSinceCreation = t - creationStamp;

    // A rim crossing a spike strip is wrecked over rampTime.
    for (int k = 0; k < MAX_W; ++k) {
        if (!rimRampActive[k]) continue;
        if (rampTime + rimRampStart[k] > t) {
            setDamageValue(DC_RIM + k, (t - rimRampStart[k]) / rampTime);
        } else {
            rimRampActive[k] = 0;
            setDamageValue(DC_RIM + k, 1.0f);
        }
    }

    check_damage();
    controlStep();
    if (blockedFlag && !cmd.resetRequest) return -1;

    startStep();
    steerAngle = steeringAngle();
    steeringGeometry();
    steerMatrix = rotationAboutLine(qvVector(), upNormal, steerAngle);
    updateWheelFrames(steerMatrix);
    updateSlideSummary();
    kinematicTurn();
    tanSteer = std::fabs(steerAngle - kRightAngle) > 0.01f ? std::tan(steerAngle) : kSteerTangentLimit;

    make_frs(staticLoad);
    run2();

    // The friction of the wheels, limited over a sub-step of the last
    // frame's length.
    qvVector A, B;
    sumWheelForces(A, B);
    const float h =
        dt / static_cast<float>(std::floor(static_cast<double>(integ.stepLength) * kSubstepsPerSecond) + 1.0);
    limitStepForces(A, B, groundVelocity, L, h);
    if (!allWheelsOff) {
        qvVector sumVelocity;
        float sumSpeed = 0.0f;
        for (int i = 0; i < wheelsInUse(); ++i) {
            sumVelocity += vw[i];
            sumSpeed += wheelSpeed[i];
        }
        if (braking && groundSpeed < kHoldSpeed) {
            A = qvVector();
            stopMotion();
        }
        // The contact points turn about the body without carrying it: the
        // spin settles.
        if (2.0f * length(sumVelocity) < sumSpeed && std::fabs(W.z) < kSettleSpin) {
            B = qvVector();
            resetKinematicState();
        }
    }
    frictionForce = A;
    frictionTorque = B;
    sumTraction();

    apparentAcceleration = mass > 0.0f ? gravity - wheelForceSum / mass : gravity;
    apparentAccelLength = length(apparentAcceleration);
    normalLoad = -dot(apparentAcceleration, upNormal);
    normalLoadVector = upNormal * normalLoad;
    frontAxleCentre = qvVector();
    if (rearAxleLost && !frontAxleLost) {
        frontAxleCentre = (T.attach[0] + T.attach[1]) * 0.5f;
        frontAxleCentre.z = 0.0f;
    }
    totalForce = weight + wheelForceSum;
    platformVelocity = qvVector();

    // The velocities over the whole frame; the weight is the integrator's.
    if (mass > 0.0f) V += wheelForceSum * (dt / mass);
    torqueSumCopy = torqueSum;
    const qvVector Lb = rotate(L, invPos) + torqueSum * dt;
    L = rotate(Lb, pos);
    W = mulComponents(Lb, invI);

    if (isTippedOver()) {
        blockedFlag = 1;
        sweepBody();
        return -1;
    }

    // The pose: pitch and roll here (about the front axle when only the
    // rear axle slides), the yaw left to the sub-steps.
    const qvVector Nb = rotate(upNormal, invPos);
    const qvVector pitchRoll = cross(cross(Nb, W), Nb);
    const qvMatrix R = rotationAboutLine(frontAxleCentre, pitchRoll, length(pitchRoll * dt));
    pos = multiplyMatrix(multiplyMatrix(R, pos), translationMatrix((V + platformVelocity) * dt));
    invPos = inverse(pos);
    W = mulComponents(rotate(L, invPos), invI);

    getGround();
    for (int& hit : hardHitImpulse) hit = 0;
    steerKick = 0;
    lastHitSubstep = 0;
    return 1;
}

void _Car_V::beginIntegration() {
    IntegrationState& s = integ;
    const float dt = physicsDt();
    const qvVector reference = wheelPoint0[0];
    s.referenceTranslation = translationMatrix(reference);
    s.referenceInverse = translationMatrix(-reference);
    s.integrationFrame = multiplyMatrix(pos0, s.referenceInverse);
    s.integrationFramePrev = s.integrationFrame;
    s.integrationInverse = inverse(s.integrationFrame);
    s.sV = V0;
    s.sL = L0;
    s.sLb = rotate(s.sL, s.integrationInverse);
    s.sWb = mulComponents(s.sLb, invI);

    s.contactForcePart = qvVector();
    s.contactTorquePart = qvVector();
    s.suspensionTorquePart = qvVector();
    s.wheelForcePart = wheelForceSum;
    s.wheelTorquePart = torqueSum;
    for (int i = 0; i < wheelsInUse(); ++i) {
        // The compression the frame starts from, so that the first damper
        // rate is that of the ride and not of the prediction's probe.
        s.suspensionCompression[i] = suspExtPrev[i];
        s.wheelPointPredLocal[i] = s.referenceInverse.transformPoint(wheelPoint[i]);
        s.wheelPointStartLocal[i] = s.referenceInverse.transformPoint(wheelPoint0[i]);
    }

    s.stepLength = dt;
    const bool fine = (cmd.playerDriven && mass < kLightPlayerMass) || cmd.lightVehicle;
    const double perSecond = fine ? kLightSubstepsPerSecond : kSubstepsPerSecond;
    const int count = static_cast<int>(std::floor(static_cast<double>(dt) * perSecond)) + 1;
    s.substepCount = count;
    s.substepCountF = static_cast<float>(count);
    s.substepSeconds = s.substepSecondsLinear = dt / static_cast<float>(count);
    s.elapsed = 0.0f;
    if (groundSpeed < kStillSpeed && braking) {
        groundSpeed = length(s.sV - upNormal * dot(upNormal, s.sV));
        s.sSpeed = length(s.sV);
    }

    s.upNormalBodyS = rotate(upNormal, s.integrationInverse);
    s.tiltAxis = cross(cross(unitZ, normalSum), normalSum);
    s.weightS = weight;
    s.tiltAxisLength = length(s.tiltAxis);
    if (s.tiltAxisLength > kTinyTilt) s.tiltAxisUnit = s.tiltAxis / s.tiltAxisLength;
    s.substepRotation = qvMatrix();

    // The air: drag against the relative wind, and with a wheel off the
    // ground a downforce that grows with the speed.
    const float k = anyWheelOff ? std::fmin(1.0f, airPress * groundSpeed * kDownforceShare) : 0.0f;
    const qvVector w = cmd.wind - V;
    const float wind = length(w);
    const float c = wind != 0.0f ? std::fabs(dot(heading, w / wind)) : 0.0f;
    const qvVector drag = w * ((airSideResist * (1.0f - c) + airResist * c) * wind);
    const qvVector downforce = s.integrationFrame.row[2] * -(k * mass * kDownforceAcceleration);
    s.aeroForce = drag + downforce;
    s.aeroTorque = cross(aeroOffset, rotate(s.aeroForce, s.integrationInverse));
    s.substepIndex = 1;
}
