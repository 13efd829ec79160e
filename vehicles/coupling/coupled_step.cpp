/*
 * Runs one step of a tractor and semitrailer joined by coupling forces. Contact slots are
 * registered once; then each pass reads both bodies, lets one of three laws fill the slots, writes
 * them and only then advances the phases, so that the models step with the forces of the current
 * state. The local trouble flag and the caller's couplingState choose the law. Once trouble is set
 * it lasts to the end of the step, and later passes skip the commit.
 */
#include "vehicles/coupling/coupled_step.h"

#include "engine/warning_log.h"
#include "vehicles/coupling/untangle.h"

namespace {

// Index 0 is the tractor, 1 the semitrailer. A negative index means no slot, and writeSlots passes
// over it.
struct SlotIndices {
    int force[2] = {-1, -1};
    int torque[2] = {-1, -1};
};

SlotIndices registerSlots(CoupledPairAccess& pair, const CoupledStepSetup& setup) {
    SlotIndices slots;
    const qvVector points[2] = {setup.fifthWheel, setup.kingpin};
    // Static, so the warning appears once per run of the program and not at every step.
    static int warnedFull = 0;
    for (int b = 0; b < 2; ++b) {
        slots.force[b] = pair.addForceContact(b, points[b]);
        slots.torque[b] = pair.addTorqueContact(b);
        // A full list leaves the coupling out of that body's step rather
        // than writing into another contact's slot.
        if ((slots.force[b] < 0 || slots.torque[b] < 0) && !warnedFull) {
            warnedFull = 1;
            warning("The coupling found a body's contact list full; its step runs without it", b);
        }
    }
    return slots;
}

void writeSlots(CoupledPairAccess& pair, const SlotIndices& at, const CouplingSlots& s) {
    if (at.force[0] >= 0)
        pair.setForceContact(kCoupledTractor, at.force[0], s.tractorForceA, s.tractorForceB);
    if (at.force[1] >= 0)
        pair.setForceContact(kCoupledTrailer, at.force[1], s.trailerForceA, s.trailerForceB);
    if (at.torque[0] >= 0)
        pair.setTorqueContact(kCoupledTractor, at.torque[0], s.tractorTorqueA, s.tractorTorqueB);
    if (at.torque[1] >= 0)
        pair.setTorqueContact(kCoupledTrailer, at.torque[1], s.trailerTorqueA, s.trailerTorqueB);
}

CouplingBody readBody(const CoupledPairAccess& pair, const CoupledStepSetup& setup, int b) {
    CouplingBody body;
    body.H = pair.pose(b);
    body.G = pair.inversePose(b);
    body.V = pair.velocity(b);
    body.w = pair.angularVelocity(b);
    body.point = b == kCoupledTractor ? setup.fifthWheel : setup.kingpin;
    body.mass = setup.mass[b];
    body.moments = setup.moments[b];
    return body;
}

// Both bodies' velocities advanced by the phase's force and torque.
void accelerate(CoupledPairAccess& pair, const CoupledStepSetup& setup) {
    for (int b = 0; b < 2; ++b) {
        const qvVector linear = setup.mass[b] != 0 ? pair.stepForce(b) / setup.mass[b] : qvVector();
        const qvVector& I = setup.moments[b];
        const qvVector t = pair.stepTorque(b);
        // Torque and moments are both in body axes, so each component divides by its own moment: 6
        // over 3 gives 2. A zero moment gives no acceleration instead of a division by zero.
        const qvVector angular(I.x != 0 ? t.x / I.x : 0, I.y != 0 ? t.y / I.y : 0, I.z != 0 ? t.z / I.z : 0);
        pair.advanceVelocities(b, linear, angular);
    }
}

bool subStepped(int answer) {
    return answer > 1 || answer == -1;
}

}  // namespace

int stepCoupledPair(CoupledPairAccess& pair, const CoupledStepSetup& setup, int& couplingState) {
    // With both bodies rejected the loop never runs and the answer is 1.
    int active[2] = {pair.rejected(kCoupledTractor) ? 0 : 1, pair.rejected(kCoupledTrailer) ? 0 : 1};
    int trouble = (!active[0] || !active[1] || couplingState > 0) ? 1 : 0;
    const SlotIndices at = registerSlots(pair, setup);
    CouplingSlots slots;
    writeSlots(pair, at, slots);

    while (active[0] || active[1]) {
        const CouplingBody t = readBody(pair, setup, kCoupledTractor);
        const CouplingBody s = readBody(pair, setup, kCoupledTrailer);
        const CouplingGeometry g = couplingGeometry(t, s);
        // Settling goes before trouble: a settling pair keeps the settling law even when a body
        // was rejected.
        if (trouble == 0 && couplingState != kCouplingSettling) {
            if (coupledLaw(t, s, g, slots)) trouble = 1;
        } else if (couplingState == kCouplingSettling) {
            if (settlingLaw(t, s, g, setup.load, slots)) couplingState = kCouplingCoupled;
        } else {
            pushApartLaw(t, s, g, setup.load, slots);
        }
        writeSlots(pair, at, slots);

        // A body that ended its step normally waits; a rejected one coasts by the other body's
        // sub-step (1 - b).
        for (int b = 0; b < 2; ++b) {
            if (active[b])
                active[b] = pair.stepPhase(b);
            else if (pair.rejected(b))
                pair.coastSubstep(b, pair.substepLength(1 - b));
        }

        if (trouble || couplingState == kCouplingSettling) {
            accelerate(pair, setup);
            if (trouble) continue;
        } else if (subStepped(active[0]) && subStepped(active[1])) {
            accelerate(pair, setup);
        }
        if (pair.rejected(kCoupledTractor) || pair.rejected(kCoupledTrailer)) {
            trouble = 1;
            continue;
        }
        trouble = 0;
        if (active[0] || active[1]) {
            const qvMatrix Mt = pair.pose(kCoupledTractor);
            const qvMatrix Ms = pair.pose(kCoupledTrailer);
            // A tangled attitude still commits this pass, and the next one pushes the bodies
            // apart.
            trouble = UnTangleSemiTrailer(Mt, Ms) ? 1 : 0;
            pair.commit(Mt, Ms);
        }
    }
    return trouble;
}
