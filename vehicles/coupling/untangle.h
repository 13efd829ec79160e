// The articulation check of a tractor and its semitrailer: whether the two
// bodies stand at an attitude against each other that a real articulated
// lorry cannot take (jack-knifed beyond 135 degrees, or pitched or rolled
// against each other beyond 45 degrees). The coupled step counts a "yes" as
// trouble, which makes the tractor's run break the coupling.
#pragma once

#include "engine/math.h"

// The yaw limit (3π/4), the pitch and roll limit (π/4) and the roll gate
// below which the second look from the semitrailer is skipped (π/18 as a
// float, 10 degrees). Angles equal to a limit are still within it.
constexpr double kUntangleYawLimit = 2.356194490192345;
constexpr double kUntanglePitchRollLimit = 0.7853981633974483;
constexpr double kUntangleRollGate = 0.1745329201221466;

// 1 when the pair's relative attitude is out of bounds, else 0. The body
// matrices (body frame to world) are only read. A degenerate matrix whose
// angles cannot be normalised ends the program with a report naming the
// angle ("UnTangleSemiTrailer#1" to "#6").
int UnTangleSemiTrailer(const qvMatrix& tractor, const qvMatrix& semitrailer);
