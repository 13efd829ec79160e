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
// model's pose and wheel springs, the ground under the wheels and how many
// of them touched.
struct VehicleStepRecord {
    static constexpr int kMakeTraces = 0x10;
    static constexpr int kReportMines = 0x40;
    VehicleStepRecord() = default;
    explicit VehicleStepRecord(int flags_) : flags(flags_) {}
    int flags = 0;
    qvMatrix matrix;
    const void* surface[8] = {};  // the ground record under each touching wheel
    float spring[8] = {};
    qvVector groundNormal{0, 0, 1};
    qvVector groundPoint;
    int groundValid = 0;
    int contacts = 0;  // 2 when more than two wheels touched, less when none did
};
