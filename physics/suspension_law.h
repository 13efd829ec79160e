// The force laws of the full-dynamics suspension: the progressive spring,
// the damper with its limits, and the rule that lets a damping torque only
// slow a rotation.
#pragma once

#include "engine/math.h"

// The spring of travel `soft` (4/3 of the wheel's travel) and stiffness ks
// with the hub d above the ground (d = soft: free length, force 0; d = 0:
// fully compressed, 2 × ks × soft): ks × x × (1 + |x| / soft), x = soft − d.
// 0 for a spring without travel.
float progressiveSpringForce(float ks, float soft, float d);

// The damper's force at compression rate v (m/s; negative while the hub
// approaches the ground) for a wheel of rest load `load` (N): it pushes
// while the spring is compressed, pulls while it extends, at most `push`
// and at least `pull`. The rates are divided by compressDampDiv and
// extendDampDiv.
float damperForce(float v, float load, float push, float pull);

// A damping torque X on a body of angular momentum Lb (body axes) over a
// step h: it may slow the rotation about its own axis and stop it within
// the step, but never speed it up or reverse it.
qvVector dampingOnly(const qvVector& X, const qvVector& Lb, float h);
