// The integrator block of the full-dynamics step: the state that the
// sub-steps advance from the start of a frame, in a local frame whose
// origin is a reference point of the vehicle (the point under its first
// tyre at the frame's start), so that sub-step displacements of millimetres
// are not lost against world coordinates of kilometres in single precision.
#pragma once

#include "engine/math.h"
#include "physics/car_limits.h"

struct IntegrationState {
    float springForce[MAX_W] = {};  // spring force of each wheel in the last sub-step
    qvMatrix referenceTranslation;  // local → world: translation by the reference point
    qvMatrix referenceInverse;      // world → local
    qvMatrix integrationFrame;      // body → local
    qvMatrix integrationFramePrev;  // integrationFrame before the current sub-step
    qvMatrix integrationInverse;    // local → body
    qvVector sV;                    // linear velocity
    qvVector sL;                    // angular momentum, local (world) axes
    qvVector sLb;                   // angular momentum, body axes
    qvVector sWb;                   // angular velocity, body axes
    qvVector sDeltaW;               // change of sWb in the last velocity advance
    qvVector forceTotal;            // total force of the sub-step, local axes
    qvVector forceTotalCopy;
    qvVector wheelForcePart;    // wheel forces of the sub-step
    qvVector contactForcePart;  // external contact forces of the sub-step
    qvVector torqueTotal;       // total torque of the sub-step, body axes
    qvVector contactTorquePart;
    qvVector wheelTorquePart;
    qvVector suspensionTorquePart;
    float sSpeed = 0.0f;  // |sV|
    // Distance from each hub to the ground along the body's Z axis, limited
    // to the travel; its value in the previous sub-step.
    float suspensionCompression[MAX_W] = {};
    float suspensionCompressionPrev[MAX_W] = {};
    qvVector wheelPointStartLocal[MAX_W];  // point under each tyre at the frame's start
    qvVector wheelPointPredLocal[MAX_W];   // and at the predicted pose
    float stepLength = 0.1f;               // the frame's step length, s
    float elapsed = 0.1f;                  // time integrated so far
    float substepSeconds = 0.1f;           // sub-step length for rotations
    float substepSecondsLinear = 0.1f;     // sub-step length for velocities and translations
    float substepCountF = 0.1f;
    int substepCount = 1;
    int substepIndex = 0;              // 1-based index of the next sub-step
    qvVector wheelGroundPoint[MAX_W];  // ground point of each wheel in the sub-step
    qvVector upNormalBodyS;            // upNormal in body axes
    qvVector tiltAxis;                 // world Z across the summed wheel normals
    qvVector tiltAxisUnit{0, 0, 1};
    float tiltAxisLength = 1.0f;
    qvVector weightS;
    qvMatrix substepRotation;  // rotation of the last sub-step
    qvVector aeroForce;        // world axes
    qvVector aeroTorque;       // body axes
    int prepareResult = 1;     // 1, or −1 when the body is blocked
};
