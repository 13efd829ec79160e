// The words and blocks of the vehicle's motion step (vehicle_motion.cpp):
// the motion modes, the block of the model's step results the step reads,
// and the seam through which a helicopter controller flies its body.
#pragma once

#include "engine/math.h"
#include "physics/car_tech.h"

class qvNode;

// Motion modes (`_Vehicle::vehinMode`).
constexpr int kVehinFromData = 0;    // kinematic: constant acceleration, spin from iW
constexpr int kVehinPhysics = 1;     // driven by the physical model; overturned, a rigid box
constexpr int kVehinPositioned = 2;  // follows the model's matrix, shifted by the coupling offset
constexpr int kVehinPosed = 3;       // takes the model's matrix, keeps its velocities
constexpr int kVehinCoupled = 4;     // driven; an overturned model only hands over its matrix
constexpr int kVehinHelicopter = 5;  // the helicopter controller flies the body

// `motionFlags`: set at the start of every step, cleared when the model ran.
constexpr int kMotionModelPending = 1 << 3;

// The largest steering angle (π/4) and the spin offset of the drawn wheels
// beyond the simulated ones (0.3π, 54°).
constexpr float kMaxSteeringAngle = 0.7853981852531433f;
constexpr float kNeighbourWheelSpin = 0.9424777960769379f;

// What the model's step (or the helicopter, or the simulation's positioned
// step) leaves for the vehicle: the pose it wants, its velocities, the
// wheels' steering, suspension and spin, and whether the model's own
// previous pose must replace the body's (take-over).
struct VehicleModelOutput {
    qvMatrix matrix;
    qvVector V;
    qvVector iW;
    qvVector acceleration{0, 0, -9.8f};
    float steering = 0;
    float suspension[kTechWheelSlots] = {};
    float spin[kTechWheelSlots] = {};
    qvNode* room = nullptr;
    int takeOver = 0;
};

// The rotation vector of a step's turn as the body's move takes it: from
// the turn's angles (a1, a2, a3), (−a2, a3′, a1), with a third angle below
// 0.01 damped toward zero as (|a3| + 0.001) · a3 · 100.
qvVector stepRotationOf(const qvMatrix& turn);

// The helicopter that flies a vehicle body (motion mode 5). The helicopter
// issue implements it; the vehicle steps it, reads its pose and passes its
// own placements and velocities on.
class HelicopterController {
public:
    virtual ~HelicopterController() = default;
    virtual void step() = 0;
    virtual qvMatrix matrix() const = 0;
    virtual qvNode* room() const = 0;
    virtual qvVector velocity() const = 0;
    virtual qvVector angularVelocity() const = 0;
    virtual void place(qvNode* room, const qvMatrix& matrix) = 0;
    virtual void setVelocity(const qvVector& v) = 0;
    virtual void setAngularVelocity(const qvVector& w) = 0;
    // The body touched something in its last move.
    virtual void setTouched() = 0;
    // Its own drawing step (its lamps and gun flashes) before the body is
    // drawn.
    virtual void drawStep() = 0;
};
