// A placement as a position and three angles, and back: the form in which
// cameras, replicated objects and vehicles keep and exchange their poses.
//
// The angles are a (yaw, about Z), b and c, and the matrix is
// rotationY(c) × rotationX(−b) × rotationZ(a) followed by the translation
// (x, y, z), applied to row vectors in that order.
#pragma once

#include "engine/matrix.h"

void matrixFromPosAngles(qvMatrix& out, double x, double y, double z, double a, double b, double c);
qvMatrix matrixFromPosAngles(double x, double y, double z, double a, double b, double c);
qvMatrix matrixFromPosAngles(const qvVector& position, double a, double b, double c);

// The translation and the angles whose matrix has the same axis directions:
// b in [−π/2, π/2], a in [−π/2, 3π/2], c in [−π, π]. The Y axis fixes a and
// b, the Z axis (brought back by those two) fixes c, so building the matrix
// again removes any shear or scale the rotation part has collected. Within
// 0.001 of b = ±π/2 the yaw is undefined; a is then −π/2 (3π/2 when the Y
// axis leans towards −Y) and c carries the whole turn.
void matrixToPosAngles(const qvMatrix& m, double& x, double& y, double& z, double& a, double& b, double& c);
