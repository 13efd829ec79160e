// What passes between the physical model's step and the vehicle: the mean
// ground under the wheels, and the clamp that keeps a body's state sane.
#pragma once

#include "engine/math.h"

class _Car_V;

// The mean contact point and mean ground normal of the model's first
// `wheels` wheels that touch the ground; false (outputs untouched) when
// none does.
bool averageGroundContact(const _Car_V& model, int wheels, qvVector& point, qvVector& normal);

// What the vehicle passes to its body's move from the model's step: the
// model's pose, motion and wheel springs, the ground under the wheels and
// how many of them touched.
struct VehicleStepRecord {
    static constexpr int kMakeTraces = 0x10;
    static constexpr int kReportMines = 0x40;
    VehicleStepRecord() = default;
    explicit VehicleStepRecord(int flags_) : flags(flags_) {}
    int flags = 0;
    qvMatrix matrix;
    const void* surface[8] = {};  // the ground record under each touching wheel
    float spring[8] = {};
    // The model's motion: velocity (world), angular velocity and
    // acceleration (body axes), |V|, the speed in the ground plane, the
    // front wheels' angle, the mass, the engine speed and the throttle.
    qvVector velocity, angularVelocity, acceleration;
    float speed = 0, groundSpeed = 0, steering = 0, mass = 0, engineSpeed = 0, throttle = 0;
    qvVector groundNormal{0, 0, 1};
    qvVector groundPoint;
    // With a valid ground: the wheels' mean grip, the deepest spring
    // compression of the corner wheels, the depth of water under the body.
    float groundGrip = 0, groundSpring = 0, waterDepth = 0;
    int groundValid = 0;
    int contacts = 0;  // 2 when more than two wheels touched, less when none did
    // Every wheel in the air; the brakes on; the body tipped over.
    int airborne = 0, braking = 0, tippedOver = 0;
};
