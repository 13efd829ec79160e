// Matrix products, the standard matrices, inverse and the direction angles.
#include "engine/matrix.h"

#include <cmath>

#include "engine/binary_io.h"

// Builds, combines and inverts affine transforms for row vectors, so a product reads from left to
// right in the order it is applied. multiplyMatrix does the composing for the operators and for
// rotationAboutLine, and cofactor serves both determinant and invertMatrix. inverse and transpose
// supply a fresh destination to the functions they wrap, because those read the source while they
// write the result.
const qvVector zeroVector(0, 0, 0);
const qvVector unitX(1, 0, 0);
const qvVector unitY(0, 1, 0);
const qvVector unitZ(0, 0, 1);
const qvMatrix identityMatrix;

namespace {

constexpr float kPi = 3.1415926f;
constexpr float kTwoPi = 6.2831852f;
// Angles closer than this to a pole have no azimuth.
constexpr float kPoleAngle = 0.001f;

// Rounding can leave a unit vector's component just past 1, where acos would give NaN.
float clampUnit(float v) {
    return v > 1 ? 1 : (v < -1 ? -1 : v);
}

}  // namespace

void qvVector::read(std::FILE* file) {
    // Separate statements fix the order of the reads; as arguments of one function call they could
    // run in any order.
    x = readFloat(file);
    y = readFloat(file);
    z = readFloat(file);
}

// The order matters for row 3: a translation by (1, 0, 0) times a quarter turn about Z has the
// translation (0, 1, 0), while the turn times the translation keeps (1, 0, 0).
qvMatrix multiplyMatrix(const qvMatrix& a, const qvMatrix& b) {
    return qvMatrix(rotate(a.row[0], b), rotate(a.row[1], b), rotate(a.row[2], b),
                    b.transformPoint(a.row[3]));
}

void multiplyMatrix(qvMatrix& out, const qvMatrix& a, const qvMatrix& b) {
    out = multiplyMatrix(a, b);
}

qvMatrix& qvMatrix::operator*=(const qvMatrix& m) {
    *this = multiplyMatrix(*this, m);
    return *this;
}

qvMatrix& qvMatrix::preMultiply(const qvMatrix& m) {
    *this = multiplyMatrix(m, *this);
    return *this;
}

float qvMatrix::cofactor(int r, int c) const {
    // The 2×2 minor of the rows and columns other than r and c, taken
    // cyclically so that the sign comes out right without (−1)^(r+c).
    int r1 = (r + 1) % 3, r2 = (r + 2) % 3;
    // For element (0, 1) the rows are 1, 2 and the columns 2, 0, giving m12·m20 − m10·m22, which
    // already holds the minus sign.
    int c1 = (c + 1) % 3, c2 = (c + 2) % 3;
    return at(r1, c1) * at(r2, c2) - at(r1, c2) * at(r2, c1);
}

float qvMatrix::determinant() const {
    return at(0, 0) * cofactor(0, 0) + at(0, 1) * cofactor(0, 1) + at(0, 2) * cofactor(0, 2);
}

void qvMatrix::read(std::FILE* file) {
    for (qvVector& r : row) r.read(file);
}

qvMatrix translationMatrix(float x, float y, float z) {
    return qvMatrix(unitX, unitY, unitZ, qvVector(x, y, z));
}

qvMatrix translationMatrix(const qvVector& t) {
    return translationMatrix(t.x, t.y, t.z);
}

qvMatrix scaleMatrix(float sx, float sy, float sz) {
    return qvMatrix({sx, 0, 0}, {0, sy, 0}, {0, 0, sz}, zeroVector);
}

qvMatrix rotationX(float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    return qvMatrix({1, 0, 0}, {0, c, s}, {0, -s, c}, zeroVector);
}

qvMatrix rotationY(float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    return qvMatrix({c, 0, -s}, {0, 1, 0}, {s, 0, c}, zeroVector);
}

qvMatrix rotationZ(float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    return qvMatrix({c, s, 0}, {-s, c, 0}, {0, 0, 1}, zeroVector);
}

void directionToAngles(const qvVector& direction, float& azimuth, float& polar) {
    qvVector u = normalize(direction);
    float theta = std::acos(clampUnit(u.z));
    polar = theta;
    float phi = 0;
    // Near a pole sin θ approaches 0 and the quotient means nothing, so φ stays 0 there.
    if (theta >= kPoleAngle && kPi - theta >= kPoleAngle) phi = std::acos(clampUnit(u.x / std::sin(theta)));
    // acos covers only [0, π], so the half with negative y is mirrored: (0, −1, 0) gives π/2 first
    // and then 3π/2.
    if (u.y < 0) phi = kTwoPi - phi;
    azimuth = phi;
}

qvMatrix rotationAboutLine(const qvVector& point, const qvVector& axis, float angle) {
    qvVector a = normalize(axis);
    if (nearlyEqual(a, zeroVector)) return identityMatrix;
    float phi, theta;
    directionToAngles(a, phi, theta);
    // G carries the frame whose Z axis is the line onto the world.
    qvMatrix g = multiplyMatrix(multiplyMatrix(rotationY(theta), rotationZ(phi)), translationMatrix(point));
    // Goes into the line's frame, turns about its Z axis and comes back. For the line through (1,
    // 0, 0) along Z and a quarter turn, (2, 0, 0) becomes (1, 0, 0), then (0, 1, 0), then (1, 1,
    // 0).
    qvMatrix result = inverse(g);
    result *= rotationZ(angle);
    result *= g;
    return result;
}

void invertMatrix(qvMatrix& dest, const qvMatrix& src) {
    const qvMatrix& m = src;
    float det = m.at(2, 0) * (m.at(0, 1) * m.at(1, 2) - m.at(0, 2) * m.at(1, 1)) +
                m.at(2, 1) * (m.at(0, 2) * m.at(1, 0) - m.at(0, 0) * m.at(1, 2)) +
                m.at(2, 2) * (m.at(0, 0) * m.at(1, 1) - m.at(0, 1) * m.at(1, 0));
    // The swapped indices transpose the cofactors into the adjugate. Row 3 below uses these
    // finished rows: a scale of 2 with the translation (4, 0, 0) inverts to a scale of 0.5 with
    // (−2, 0, 0).
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) dest.at(r, c) = m.cofactor(c, r) / det;
    const qvVector& t = m.row[3];
    dest.row[3] = -(dest.row[0] * t.x + dest.row[1] * t.y + dest.row[2] * t.z);
}

qvMatrix inverse(const qvMatrix& m) {
    qvMatrix result;
    invertMatrix(result, m);
    return result;
}

void transposeRotation(qvMatrix& dest, const qvMatrix& src) {
    // dest must not be src: in place, element (0, 1) would be overwritten before (1, 0) reads it.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) dest.at(r, c) = src.at(c, r);
    dest.row[3] = src.row[3];
}

qvMatrix transpose(const qvMatrix& m) {
    qvMatrix result;
    transposeRotation(result, m);
    return result;
}
