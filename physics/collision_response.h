// New velocities of a rigid body that touches an immovable surface at one
// point: a smooth contact (an impulse along the normal that removes the
// approach speed with the least kinetic energy and brakes the spin) and a
// sticking contact (the contact point stops sliding).
//
// P contact point and N unit normal (from the surface toward the body) in the
// world frame; M body-to-world (translation = centre of mass), Minv its
// inverse; m mass; e restitution; k friction; V linear velocity (world);
// W angular velocity (body); J principal moments of inertia. The outputs may
// be the same vectors as V and W.
#pragma once

#include "engine/math.h"

void perform_smooth_collisionM(const qvVector& P, const qvVector& N, const qvMatrix& M, const qvMatrix& Minv,
                               float m, float e, float k, const qvVector& V, const qvVector& W,
                               const qvVector& J, qvVector& Vout, qvVector& Wout);

void perform_rough_collisionM(const qvMatrix& M, const qvMatrix& Minv, const qvVector& V, const qvVector& W,
                              const qvVector& J, const qvVector& P, const qvVector& N, float m, float e,
                              float k, qvVector& Vout, qvVector& Wout);
