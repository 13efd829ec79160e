// Vector and plane helpers of the game code and the velocity check.
#include "physics/geometry.h"

#include <cmath>
#include <cstdio>

#include "engine/pos_angles.h"
#include "physics/fatal_report.h"

int vecOutOfCube(const qvVector& v, float limit) {
    const float c[3] = {v.x, v.y, v.z};
    for (float x : c) {
        // The test is written as a negated "inside" because comparisons with NaN are false, so a
        // NaN component fails it and counts as out of range.
        if (!(x <= limit && -x <= limit)) return 1;
    }
    return 0;
}

void Check_V(const qvVector& v, const char* caller, float limit) {
    // Clearing z lets a fall of any speed pass; the report below still prints the real z.
    qvVector flat(v.x, v.y, 0.0f);
    if (!vecOutOfCube(flat, limit)) return;
    char text[512];
    std::snprintf(text, sizeof text, "%s\nCheck_V: lenVxy>%f \nV=%f %f %f", caller ? caller : "",
                  static_cast<double>(limit), static_cast<double>(v.x), static_cast<double>(v.y),
                  static_cast<double>(v.z));
    fatalDynamicError(text);
}

// Only the open bands just past ±1 are clamped: 1.005 gives 0, while 1.02 reaches std::acos and
// comes back as NaN.
double physicsAcos(double x) {
    if (x < -1.0 && x > -1.01) return 3.1415926;
    if (x > 1.0 && x < 1.01) return 0.0;
    return std::acos(x);
}

double physicsSqrt(double x) {
    return x < 0.0 ? 0.0 : std::sqrt(x);
}

qvVector softLimitSpeed(const qvVector& v) {
    float len = length(v);
    if (len > 35.0f) return v * (20.0f / len);
    // Length 15 becomes 5 + 10 * 0.5 = 10. At 35 this gives 20, the same as the cap above, so the
    // limit has no jump there.
    if (len > 5.0f) return v * ((5.0f + (len - 5.0f) * 0.5f) / len);
    return v;
}

// Both outputs are written even without real roots, as zeros, so callers must go by the count. For
// 1, -3, 2 the discriminant is 1 and the roots are 2 and 1.
int solveQuadratic(float a, float b, float c, float* r1, float* r2) {
    float d = b * b - 4.0f * a * c;
    if (d < 0.0f) {
        *r1 = *r2 = 0.0f;
        return 0;
    }
    if (d > 0.0f) {
        float s = std::sqrt(d);
        *r1 = (s - b) / (2.0f * a);
        *r2 = (-b - s) / (2.0f * a);
        return 2;
    }
    *r1 = *r2 = -b / (2.0f * a);
    return 1;
}

// p is any point of the plane; n must have unit length, or the step back along it is scaled
// wrongly.
qvVector projectOntoPlane(const qvVector& p, const qvVector& n, const qvVector& q) {
    return q - n * dot(n, q - p);
}

qvVector linePlaneIntersection(const qvVector& p, const qvVector& n, const qvVector& a, const qvVector& b) {
    qvVector d = b - a;
    // Points this close give no reliable direction, so a is dropped straight onto the plane
    // instead.
    if (length(d) < 0.001f) return projectOntoPlane(p, n, a);
    d = normalize(d);
    // The line is unbounded, so the result may lie outside a..b. It must not run parallel to the
    // plane, as the divisor would be zero.
    float t = dot(n, p - a) / dot(n, d);
    return a + d * t;
}

qvVector rayPlaneIntersection(const qvVector& p, const qvVector& n, const qvVector& a, const qvVector& d) {
    float t = dot(n, p - a) / dot(n, d);
    return a + d * t;
}

qvVector rayPlaneIntersectionT(const qvVector& p, const qvVector& n, const qvVector& a, const qvVector& d,
                               double* t) {
    float s = dot(n, p - a) / dot(n, d);
    // t counts in lengths of d, so it is a distance only for a unit d, and it is negative when the
    // plane lies behind a.
    if (t) *t = s;
    return a + d * s;
}

namespace {

qvMatrix rowsOnly(const qvVector& r0, const qvVector& r1, const qvVector& r2) {
    qvMatrix m;
    m.row[0] = r0;
    m.row[1] = r1;
    m.row[2] = r2;
    m.row[3] = qvVector(0.0f, 0.0f, 0.0f);
    return m;
}

}  // namespace

qvMatrix rotationRateMatrix(const qvMatrix& m, const qvVector& v) {
    return rowsOnly(mulComponents(m.row[0], v), mulComponents(m.row[1], v), mulComponents(m.row[2], v));
}

qvMatrix subtractRotations(const qvMatrix& a, const qvMatrix& b) {
    return rowsOnly(a.row[0] - b.row[0], a.row[1] - b.row[1], a.row[2] - b.row[2]);
}

qvMatrix scaleRotation(const qvMatrix& a, float s) {
    return rowsOnly(a.row[0] * s, a.row[1] * s, a.row[2] * s);
}

void matrixToPosAnglesDouble(const qvMatrix& m, double* x, double* y, double* z, double* a, double* b,
                             double* c) {
    matrixToPosAngles(m, *x, *y, *z, *a, *b, *c);
}

void matrixToPosAnglesFloat(const qvMatrix& m, float* x, float* y, float* z, float* a, float* b, float* c) {
    double v[6];
    matrixToPosAngles(m, v[0], v[1], v[2], v[3], v[4], v[5]);
    float* out[6] = {x, y, z, a, b, c};
    // The pointers follow the order of v, and none may be null.
    for (int i = 0; i < 6; ++i) *out[i] = static_cast<float>(v[i]);
}

void matrixToPosAnglesArray(const qvMatrix& m, float out[6]) {
    matrixToPosAnglesFloat(m, &out[0], &out[1], &out[2], &out[3], &out[4], &out[5]);
}

qvMatrix matrixFromPosAnglesArray(const double values[6]) {
    return matrixFromPosAngles(values[0], values[1], values[2], values[3], values[4], values[5]);
}

qvMatrix placementMatrix(float x, float y, float z, float a, float b, float c) {
    // Negating b makes this differ from matrixFromPosAnglesArray, which passes b unchanged: the
    // same six numbers give different rotations in general.
    return matrixFromPosAngles(x, y, z, a, -static_cast<double>(b), c);
}
