// How a physical vehicle advances by one frame: the step mode chooses the
// single pass (modes 0 and 1) or the phased full dynamics (modes 2 and 3),
// whose phases are prepare, the integration sub-steps and the finish. A
// vehicle on its own runs every phase inside one call of run; the coupled
// tractor and semitrailer step calls stepPhase itself and works between the
// two bodies' sub-steps, relying on the exact answers of stepPhase.
#include "engine/pos_angles.h"
#include "physics/car_v.h"
#include "physics/physics_clock.h"
#include "physics/step_tuning.h"

int phasedStepEnabled = 1;

namespace {

constexpr int kPhaseFinish = -1;
constexpr float kResetThrottle = 0.05f;  // the idle throttle a reset leaves

// The report block with the pose as it stands.
void publishCurrent(_Car_V& car) {
    double x, y, z, a, b, c;
    matrixToPosAngles(car.pos, x, y, z, a, b, c);
    car.publishStep(x, y, z, a, b, c);
}

}  // namespace

void _Car_V::run() {
    if (cmd.skipRequest) {
        cmd.skipRequest = 0;
        return;
    }
    while (stepPhase() != 0) {
    }
}

int _Car_V::stepPhase() {
    if (cmd.skipRequest) {
        cmd.skipRequest = 0;
        return 0;
    }
    // A frame without length (the first one, a pause) has nothing to
    // integrate: the dampers, the damping rule and the limiter divide by it.
    if (stepPhaseCounter == 0 && !(physicsDt() > 0.0f)) {
        publishCurrent(*this);
        return 0;
    }
    if (phasedStepEnabled == 0 || stepMode == 0 || stepMode == 1) {
        run1();
        stepPhaseCounter = 0;
        return 0;
    }
    if (stepPhaseCounter == 0) {
        integ.prepareResult = prepareStep();
        if (integ.prepareResult == -1) return 0;  // blocked: nothing more this frame
        beginIntegration();
        return ++stepPhaseCounter;
    }
    if (stepPhaseCounter < 0) {
        form_position1();
        finishStep();
        stepPhaseCounter = 0;
        return 0;
    }
    if (integrateByMode() != 0) return ++stepPhaseCounter;
    stepPhaseCounter = kPhaseFinish;
    return kPhaseFinish;
}

int _Car_V::integrateByMode() {
    if (stepMode == 2 || stepMode == 3) return integrateSubstep(0);
    return 0;
}

void _Car_V::placeForMode(int mode, qvNode* newRoom, const qvMatrix& m, const qvVector& v,
                          const qvVector& w) {
    if (mode == 0 || mode == 1) {
        stepMode = mode;
        return;
    }
    if (mode != 2 && mode != 3) return;
    placeOnGround(2, newRoom, m);
    set_V(v);
    set_W(w);
    stepMode = mode;
}

void _Car_V::switchStepMode(int mode, qvNode* newRoom, const qvMatrix& m, const qvVector& v,
                            const qvVector& w) {
    if (mode == 0) {
        stepMode = 0;
        return;
    }
    if (mode < 1 || mode > 3 || mode == stepMode) return;
    stepMode = mode;
    placeOnGround(2, newRoom, m);
    set_V(v);
    set_W(w);
}

void _Car_V::startStep() {
    weight = gravity * mass;
    const int n = wheelsInUse();
    for (int i = 0; i < n; ++i) {
        driveForceVec[i] = sideForceVec[i] = cornerForceVec[i] = brakeForceVec[i] = qvVector();
    }
    if (cmd.resetRequest) {
        // The body is righted: its controls start from rest.
        blockedFlag = 0;
        cmd.analogSteer = 0.0f;
        cmd.steer = 0.0f;
        cmd.throttle = kResetThrottle;
        cmd.brake = 0.0f;
        cmd.steerReturning = 0;
        cmd.reset();
    }
    rememberStepStart();
    updateWheelContactSummary();
    for (int i = 0; i < n; ++i) {
        tangentialForce[i] = qvVector();
        restPoint[i] = invPos.transformPoint(wheelPoint[i]);
        wheelSliding[i] = 0;
    }
    upNormalBody = rotate(upNormal, invPos);
}
