// The tipping of a box about one contact point under gravity.
#pragma once

#include "engine/math.h"

// 1 when the box (matrix M, its inverse, velocities V and iW, inertia,
// mass) tips about the contact point P on a plane of normal n: the linear
// acceleration of its centre and its angular acceleration (body frame).
// 0, both zero, when the point lies under the centre along n, the contact
// does not press into the plane, or the pivot inertia is singular.
int pivotAcceleration(const qvMatrix& M, const qvMatrix& invM, const qvVector& V, const qvVector& iW,
                      const qvVector& inertia, const qvVector& P, const qvVector& n, float mass, float unused,
                      qvVector* linear, qvVector* angular);
