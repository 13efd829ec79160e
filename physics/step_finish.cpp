// The close of a vehicle step: the integrator's last pose made consistent
// with its final velocities and handed back to the vehicle, the pose
// cleaned of drift, the room followed, the distance counted, the results
// published, and either a tipped-over body blocked or the frame's external
// contacts emptied for the next one.
#include <cmath>

#include "engine/pos_angles.h"
#include "physics/car_v.h"
#include "physics/collision_query.h"

namespace {

constexpr float kDefaultTraceWidth = 0.3f;  // a tyre without a width of its own

}  // namespace

void _Car_V::form_position1() {
    IntegrationState& s = integ;
    if (lastHitSubstep < s.substepCount) {
        // Redo the last pose update with the velocities the last sub-step
        // ended with (after a hard hit the sub-step's own pose and lift
        // stand).
        poseFromPrevious(s.substepSecondsLinear, s.sV + platformVelocity);
    }
    V = s.sV;
    pos = multiplyMatrix(s.integrationFrame, s.referenceTranslation);
    invPos = inverse(pos);
    W = s.sWb;
    L = s.sL;
    const float weightShare = normalLoad * mass;
    for (int i = 0; i < wheelsInUse(); ++i) {
        suspExt[i] = s.suspensionCompression[i];
        wheelPoint[i] = s.referenceTranslation.transformPoint(s.wheelGroundPoint[i]);
        const float spring = std::fabs(s.springForce[i]);
        staticLoad[i] = wheelOff[i] ? 0.0f : spring;
        // Without a felt weight (free fall) the share keeps its last value.
        if (weightShare != 0.0f) loadShare[i] = spring / weightShare;
    }
}

void _Car_V::finishStep() {
    double x, y, z, a, b, c;
    matrixToPosAngles(pos, x, y, z, a, b, c);
    pos = matrixFromPosAngles(x, y, z, a, b, c);

    followRoom();

    if (!allWheelsOff) {
        // The distance along the ground: climbing a slope counts its length.
        const qvVector d = pos.row[3] - pos0.row[3];
        const float s = length(d - upNormal * dot(upNormal, d));
        odometer += s;
        tech[TS_TYRES].wear(s);
    }

    updateWheelContactSummary();
    publishStep(x, y, z, a, b, c);

    if (blockIfTippedOver()) return;
    for (int k = 0; k < kMaxCarContacts; ++k) {
        cmd.contactForce[k] = qvVector();
        cmd.contactThird[k] = qvVector();
        cmd.pairA[k] = qvVector();
        cmd.pairB[k] = qvVector();
    }
    cmd.contactCount = 0;
    cmd.pairCount = 0;
}

bool _Car_V::blockIfTippedOver() {
    if (!isTippedOver()) return false;
    for (int i = 0; i < MAX_W; ++i) suspExt[i] = susp[i];
    blockedFlag = 1;
    return true;
}

void _Car_V::followRoom() {
    NodeQuery q;
    const int r = nodePassageQuery(room0, pos0.row[3], pos.row[3], q);
    if ((r & kCollidePortal) && q.reachedNode) room = q.reachedNode;
}

void _Car_V::publishStep(double x, double y, double z, double a, double b, double c) {
    shownMass = mass;
    shownI = I;
    shownPlayerDriven = cmd.playerDriven;
    publishPose(x, y, z, a, b, c);
    publishKinematics();
    publishAngularVelocity();
    shownSteerAngle = steerAngle;
    shownUpNormal = upNormal;
    for (int i = 0; i < wheelsInUse(); ++i) {
        shownWheel[i] = wheel[i];
        shownWheelAngle[i] = wheelAngle[i];
        shownSlipAngle[i] = slipAngle[i];
        shownSuspExt[i] = suspExt[i];
        shownWheelOff[i] = wheelOff[i];
        shownWheelSliding[i] = wheelSliding[i];
        shownWheelSpin[i] = wheelSpin[i];
        // A wheel on the ground that slides, locks or spins marks it.
        const bool marks = wheel[i].onGround && !wheelOff[i];
        pendingTraceKind[i] = !marks ? 0 : wheelSliding[i] || wheelSpin[i] < 0 ? 2 : wheelSpin[i] > 0 ? 1 : 0;
        pendingTraceWidth[i] = wheelWidth[i] > 0 ? wheelWidth[i] : kDefaultTraceWidth;
    }
    shownAllWheelsOff = allWheelsOff;
    shownAnyWheelOff = anyWheelOff;
    shownBraking = cmd.brake > 0.01f ? 1 : 0;
    shownReverse = T.gear == 0 ? 1 : 0;
}
