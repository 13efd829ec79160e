// The integrator opened to the coupled tractor and semitrailer step: the
// sub-step velocities, the current pose and the sub-step's force, torque
// and length; a placement in the middle of the integration; and the
// coasting sub-step of a blocked body whose own step has ended.
//
// The coupled step relies on this order within each pass of its loop: it
// reads both bodies' poses and velocities; steps each body that has not
// finished (stepPhase) or coasts a finished blocked one (coastSubstep with
// the other's substepLength); when both have just done a sub-step (answers
// above 1, or -1) it advances both bodies' velocities by getForce / mass
// and getTorque / I (advanceVelocities; a coupled body's own sub-step
// leaves that out); it solves the joint and writes the velocities back
// (putV, putW); and while either still steps it places both bodies
// (placeDuringIntegration).
#include "physics/car_v.h"

void _Car_V::putW(const qvVector& l) {
    IntegrationState& s = integ;
    s.sL = l;
    s.sLb = rotate(l, s.integrationInverse);
    s.sWb = mulComponents(s.sLb, invI);
}

void _Car_V::putStateVec3(const qvVector& w) {
    IntegrationState& s = integ;
    s.sWb = w;
    s.sLb = mulComponents(w, I);
    s.sL = rotate(s.sLb, s.integrationFrame);
}

qvMatrix _Car_V::integrationPose() const {
    return multiplyMatrix(integ.integrationFrame, integ.referenceTranslation);
}

qvMatrix _Car_V::integrationInversePose() const {
    return multiplyMatrix(integ.referenceInverse, integ.integrationInverse);
}

void _Car_V::placeDuringIntegration(qvNode* newRoom, const qvMatrix& m) {
    IntegrationState& s = integ;
    // Once the frame's sub-steps are over the vehicle follows at once.
    if (s.substepIndex > s.substepCount) set_Pos(newRoom, m);
    s.integrationFrame = multiplyMatrix(m, s.referenceInverse);
    s.integrationInverse = inverse(s.integrationFrame);
    s.sLb = rotate(s.sL, s.integrationInverse);
    s.sWb = mulComponents(s.sLb, invI);
}

void _Car_V::coastSubstep(float h) {
    IntegrationState& s = integ;
    // From the frame's start, in world axes: repeated calls within a frame
    // do not add up in position or linear velocity.
    s.referenceTranslation = qvMatrix();
    s.referenceInverse = qvMatrix();
    s.sV = V0;
    s.integrationFrame = pos0;
    s.integrationInverse = invPos0;

    qvVector F = weight, Tq;
    for (int k = 0; k < cmd.contactCount && k < kMaxCarContacts; ++k) {
        F += cmd.contactForce[k] + cmd.contactThird[k];
        Tq += cross(cmd.contactPoint[k], rotate(cmd.contactForce[k], s.integrationInverse));
    }
    // The second list holds body-axis torques (the coupling's), not forces.
    for (int j = 0; j < cmd.pairCount && j < kMaxCarContacts; ++j) Tq += cmd.pairA[j] + cmd.pairB[j];
    if (mass > 0.0f) s.sV += F * (h / mass);
    s.sLb = rotate(L, s.integrationInverse) + Tq * h;
    s.sWb = mulComponents(s.sLb, invI);
    s.sL = rotate(s.sLb, s.integrationFrame);

    s.integrationFramePrev = s.integrationFrame;
    poseFromPrevious(h, s.sV);
    s.sDeltaW = qvVector();

    set_V(s.sV);
    set_iW(s.sL);
    pos = s.integrationFrame;
    invPos = s.integrationInverse;
    followRoom();
    reformPose();
    invPos = inverse(pos);
    W = mulComponents(rotate(L, invPos), invI);
    publishKinematics();
    publishAngularVelocity();
}
