// Small vector, matrix and plane helpers of the game code, the velocity
// sanity check and the tolerant acos/sqrt the physics relies on.
#pragma once

#include "engine/math.h"

// 1 when a component of v lies outside [-limit, limit] or is not a number.
int vecOutOfCube(const qvVector& v, float limit);

// Fatal report, with the caller's text, when a horizontal component of the
// velocity is out of [-limit, limit].
void Check_V(const qvVector& v, const char* caller, float limit);

// acos that forgives cosines a hair outside [-1, 1] (up to 0.01) and sqrt
// that gives 0 for negative squares; other domain errors give NaN as usual.
double physicsAcos(double x);
double physicsSqrt(double x);

// The length of v softly limited: unchanged up to 5, then half the excess,
// and 20 beyond 35.
qvVector softLimitSpeed(const qvVector& v);

// Real roots of a*x^2 + b*x + c (a != 0): the count, r1 the larger for D > 0.
int solveQuadratic(float a, float b, float c, float* r1, float* r2);

qvVector projectOntoPlane(const qvVector& p, const qvVector& n, const qvVector& q);
qvVector linePlaneIntersection(const qvVector& p, const qvVector& n, const qvVector& a, const qvVector& b);
qvVector rayPlaneIntersection(const qvVector& p, const qvVector& n, const qvVector& a, const qvVector& d);
qvVector rayPlaneIntersectionT(const qvVector& p, const qvVector& n, const qvVector& a, const qvVector& d,
                               double* t);

// Axis rows only (translation zero): row i of m scaled component-wise by v;
// rows of a minus rows of b; rows of a times s.
qvMatrix rotationRateMatrix(const qvMatrix& m, const qvVector& v);
qvMatrix subtractRotations(const qvMatrix& a, const qvMatrix& b);
qvMatrix scaleRotation(const qvMatrix& a, float s);

// Position and angles (x, y, z, a, b, c) of a placement in the engine's
// convention (engine/pos_angles.h), as doubles, as floats, or into an array
// of six floats in that order.
void matrixToPosAnglesDouble(const qvMatrix& m, double* x, double* y, double* z, double* a, double* b,
                             double* c);
void matrixToPosAnglesFloat(const qvMatrix& m, float* x, float* y, float* z, float* a, float* b, float* c);
void matrixToPosAnglesArray(const qvMatrix& m, float out[6]);
// The placement of six doubles x, y, z, a, b, c.
qvMatrix matrixFromPosAnglesArray(const double values[6]);
// rotationY(c) × rotationX(b) × rotationZ(a), then the translation: unlike
// the engine's placement, b turns with its own sign.
qvMatrix placementMatrix(float x, float y, float z, float a, float b, float c);
