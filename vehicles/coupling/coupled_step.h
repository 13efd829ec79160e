// The coupled step of a tractor and its semitrailer: both physical models
// run their phased steps side by side, and before every phase the coupling
// forces of the current state are written into contact slots the models
// add to their bodies. The loop reaches the two bodies through a small
// access interface (body 0 the tractor, 1 the semitrailer), so that it can
// be driven by the physical models or by a scripted pair.
#pragma once

#include "engine/math.h"
#include "vehicles/coupling/coupling_forces.h"

constexpr int kCoupledTractor = 0;
constexpr int kCoupledTrailer = 1;

// Coupling states of a tractor.
constexpr int kCouplingSettling = -1;
constexpr int kCouplingCoupled = 0;
constexpr int kCouplingTrouble = 1;
constexpr int kCouplingBreaking = 2;

class CoupledPairAccess {
public:
    virtual ~CoupledPairAccess() = default;
    // The body's own step was rejected (it is blocked).
    virtual bool rejected(int body) const = 0;
    // The current pose of the step (body to world) and its inverse.
    virtual qvMatrix pose(int body) const = 0;
    virtual qvMatrix inversePose(int body) const = 0;
    virtual qvVector velocity(int body) const = 0;         // world axes
    virtual qvVector angularVelocity(int body) const = 0;  // body axes
    // The next phase: 0 the step ended, -1 a phase failed, else the number
    // of the next phase (1 upwards).
    virtual int stepPhase(int body) = 0;
    // A sub-step of length h for a body whose own step has ended.
    virtual void coastSubstep(int body, float h) = 0;
    virtual float substepLength(int body) const = 0;
    // The total force (world) and torque (body axes) of the current phase.
    virtual qvVector stepForce(int body) const = 0;
    virtual qvVector stepTorque(int body) const = 0;
    virtual void advanceVelocities(int body, const qvVector& linear, const qvVector& angular) = 0;
    // Registers a force contact at a body-frame point / a torque contact;
    // the slot, or a negative value when the body's list is full.
    virtual int addForceContact(int body, const qvVector& point) = 0;
    virtual int addTorqueContact(int body) = 0;
    virtual void setForceContact(int body, int slot, const qvVector& a, const qvVector& b) = 0;
    virtual void setTorqueContact(int body, int slot, const qvVector& a, const qvVector& b) = 0;
    // The two new body matrices of a pass: stored, each body's room found.
    virtual void commit(const qvMatrix& tractor, const qvMatrix& semitrailer) = 0;
};

// What stays fixed for one step.
struct CoupledStepSetup {
    qvVector fifthWheel;  // tractor body frame
    qvVector kingpin;     // semitrailer body frame
    float mass[2] = {};
    qvVector moments[2];
    float load = 0;  // the semitrailer's load on the fifth wheel
};

// One coupled step. `couplingState` goes from settling to coupled when the
// kingpin reaches the fifth wheel. 1 when the pair is in trouble (a body
// rejected, the points drawn more than 5 apart, or an attitude the pair
// cannot take), else 0.
int stepCoupledPair(CoupledPairAccess& pair, const CoupledStepSetup& setup, int& couplingState);
