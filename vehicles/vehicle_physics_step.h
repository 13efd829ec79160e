// What passes between the physical model's step and the vehicle: the mean
// ground under the wheels, and the clamp that keeps a body's state sane.
#pragma once

#include "engine/math.h"

class _Car_V;

// The mean contact point and mean ground normal of the model's first
// `wheels` wheels that touch the ground; false (outputs untouched) when
// none does.
bool averageGroundContact(const _Car_V& model, int wheels, qvVector& point, qvVector& normal);
