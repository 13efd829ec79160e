// qvMatrix: the engine's 4×3 affine matrix for row vectors. Rows 0–2 are the
// images of the X, Y and Z axes (the rotation and scale part R), row 3 is
// the translation t: a point p maps to p·R + t. The product A×B applies A
// first, then B. Element (r, c) is float number 3·r + c.
#pragma once

#include <cstdio>

#include "engine/vector.h"

struct qvMatrix {
    qvVector row[4] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};

    // The identity.
    constexpr qvMatrix() = default;
    constexpr qvMatrix(const qvVector& r0, const qvVector& r1, const qvVector& r2, const qvVector& t)
        : row{r0, r1, r2, t} {}

    float at(int r, int c) const { return row[r][c]; }
    float& at(int r, int c) { return row[r][c]; }

    // p·R + t.
    qvVector transformPoint(const qvVector& p) const {
        return {p.x * row[0].x + p.y * row[1].x + p.z * row[2].x + row[3].x,
                p.x * row[0].y + p.y * row[1].y + p.z * row[2].y + row[3].y,
                p.x * row[0].z + p.y * row[1].z + p.z * row[2].z + row[3].z};
    }

    // this = this × m.
    qvMatrix& operator*=(const qvMatrix& m);
    // this = m × this.
    qvMatrix& preMultiply(const qvMatrix& m);

    // The signed cofactor of element (r, c) of R, r and c in 0..2.
    float cofactor(int r, int c) const;
    float determinant() const;

    // Reads rows 0, 1, 2 and the translation as little-endian floats.
    void read(std::FILE* file);
};

extern const qvMatrix identityMatrix;

// p·R (the translation ignored).
inline qvVector rotate(const qvVector& p, const qvMatrix& m) {
    return {p.x * m.row[0].x + p.y * m.row[1].x + p.z * m.row[2].x,
            p.x * m.row[0].y + p.y * m.row[1].y + p.z * m.row[2].y,
            p.x * m.row[0].z + p.y * m.row[1].z + p.z * m.row[2].z};
}

inline void qvVector::transform(const qvMatrix& m) {
    *this = m.transformPoint(*this);
}
inline void qvVector::rotate(const qvMatrix& m) {
    *this = ::rotate(*this, m);
}

// A×B: A's rows 0–2 rotated by B, A's row 3 transformed by B. The result may
// be written over an operand.
qvMatrix multiplyMatrix(const qvMatrix& a, const qvMatrix& b);
void multiplyMatrix(qvMatrix& out, const qvMatrix& a, const qvMatrix& b);

qvMatrix translationMatrix(float x, float y, float z);
qvMatrix translationMatrix(const qvVector& t);
qvMatrix scaleMatrix(float sx, float sy, float sz);
// Right-handed rotations by an angle in radians about the axes.
qvMatrix rotationX(float angle);
qvMatrix rotationY(float angle);
qvMatrix rotationZ(float angle);
// The rotation by `angle` (right-handed about `axis`) around the line through
// `point`; the identity for an axis shorter than kTinyLength.
qvMatrix rotationAboutLine(const qvVector& point, const qvVector& axis, float angle);

// The inverse of (R, t): R⁻¹ from the adjugate, t' = −t·R⁻¹. A singular R is
// not detected.
qvMatrix inverse(const qvMatrix& m);
// The same into a destination that must not be the source.
void invertMatrix(qvMatrix& dest, const qvMatrix& src);

// R transposed, the translation copied unchanged (not the inverse of a rigid
// transform).
qvMatrix transpose(const qvMatrix& m);
void transposeRotation(qvMatrix& dest, const qvMatrix& src);

// The spherical angles of a direction: u = (sin θ·cos φ, sin θ·sin φ, cos θ),
// θ (polar) in [0, π], φ (azimuth) in [0, 2π].
void directionToAngles(const qvVector& direction, float& azimuth, float& polar);
