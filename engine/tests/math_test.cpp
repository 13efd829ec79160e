// Vectors, matrices and planes: identities, inverses and the thresholds.
#include "engine/math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the vector, matrix and plane functions against results worked out by hand and against
// each other, such as a matrix times its inverse giving the identity. The two expectNear overloads
// compare whole vectors and matrices with an absolute tolerance, the matrix one row by row through
// the vector one. Points act as row vectors: a matrix keeps its translation in row 3, and the left
// factor of a product is applied first.
constexpr float kPi = 3.14159265f;

void expectNear(const qvVector& a, const qvVector& b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

void expectNear(const qvMatrix& a, const qvMatrix& b, float tolerance = 1e-5f) {
    for (int r = 0; r < 4; ++r) expectNear(a.row[r], b.row[r], tolerance);
}

// A general affine matrix: rotated, sheared, scaled and moved.
qvMatrix sampleMatrix() {
    qvMatrix m = multiplyMatrix(rotationX(0.3f), rotationY(-1.1f));
    m *= rotationZ(2.0f);
    m *= scaleMatrix(2, 0.5f, 3);
    // A rotation followed by a scale along the axes still has perpendicular columns. Changing one
    // element breaks that, so an inverse that relied on it would fail.
    m.at(1, 0) += 0.25f;
    // Applied last, the translation is neither turned nor scaled, so row 3 is (4, -5, 6).
    m *= translationMatrix(4, -5, 6);
    return m;
}

TEST(MathTest, VectorOperators) {
    qvVector a(1, 2, 3), b(4, -5, 6);
    expectNear(a + b, {5, -3, 9});
    expectNear(a - b, {-3, 7, -3});
    expectNear(-a, {-1, -2, -3});
    expectNear(a * 2, {2, 4, 6});
    expectNear(2 * a, {2, 4, 6});
    expectNear(a / 2, {0.5f, 1, 1.5f});
    expectNear(mulComponents(a, b), {4, -10, 18});
    // The first argument is divided by the second: 4/1, -5/2, 6/3.
    expectNear(divComponents(b, a), {4, -2.5f, 2});
    EXPECT_FLOAT_EQ(dot(a, b), 12);
    expectNear(cross(unitX, unitY), unitZ);
    expectNear(cross(a, b), {27, 6, -13});
    EXPECT_FLOAT_EQ(lengthSquared(a), 14);
    EXPECT_FLOAT_EQ(dotSelf(a), 14);
    EXPECT_FLOAT_EQ(length(qvVector(3, 4, 0)), 5);
    // The four compound operators run on the same c, each on the last result, and lead back to a.
    // Passing them straight to expectNear also checks what they return.
    qvVector c = a;
    expectNear(c += b, {5, -3, 9});
    expectNear(c -= b, a);
    expectNear(c *= 3, {3, 6, 9});
    expectNear(c /= 3, a);
}

TEST(MathTest, NormalizeThreshold) {
    expectNear(normalize(qvVector(0, 0, 0)), zeroVector);
    expectNear(normalize(qvVector(0.000009f, 0, 0)), zeroVector);
    // A length of exactly kTinyLength is still normalised; only shorter vectors count as zero.
    expectNear(normalize(qvVector(kTinyLength, 0, 0)), unitX);
    expectNear(normalize(qvVector(0, 3, 4)), {0, 0.6f, 0.8f});

    qvVector tiny(0.000005f, 0, 0);
    tiny.normalize();
    // The member leaves a too short vector as it is. The comparison is exact because 0.000005 is
    // within expectNear's tolerance of zero, which couldn't tell a kept value from a cleared one.
    EXPECT_EQ(tiny.x, 0.000005f);
    qvVector v(0, 0, -7);
    v.normalize();
    expectNear(v, {0, 0, -1});
}

TEST(MathTest, NearlyEqualIsStrictlyBelowThreshold) {
    EXPECT_TRUE(nearlyEqual(qvVector(1, 1, 1), qvVector(1, 1, 1)));
    EXPECT_TRUE(nearlyEqual(qvVector(0, 0, 0), qvVector(0.000005f, 0, 0)));
    EXPECT_FALSE(nearlyEqual(qvVector(0, 0, 0), qvVector(kTinyLength, 0, 0)));
}

TEST(MathTest, RotationsMapTheAxes) {
    float a = 0.7f, c = std::cos(a), s = std::sin(a);
    // Positive angles turn X towards Y, Y towards Z and Z towards X, which fixes the sign of the
    // sine in each builder.
    expectNear(rotate(unitX, rotationZ(a)), {c, s, 0});
    expectNear(rotate(unitY, rotationX(a)), {0, c, s});
    expectNear(rotate(unitZ, rotationY(a)), {s, 0, c});
    // A quarter turn about Z carries X to Y: right-handed.
    expectNear(rotate(unitX, rotationZ(kPi / 2)), unitY);
}

TEST(MathTest, ProductAppliesLeftOperandFirst) {
    qvMatrix a = rotationZ(kPi / 2), b = translationMatrix(10, 0, 0);
    qvVector p(1, 0, 0);
    expectNear(multiplyMatrix(a, b).transformPoint(p), b.transformPoint(a.transformPoint(p)));
    // The turn takes (1, 0, 0) to (0, 1, 0) and the move then adds 10 to x. In the other order the
    // point would end at (0, 11, 0).
    expectNear(multiplyMatrix(a, b).transformPoint(p), {10, 1, 0});

    qvMatrix m = a;
    m *= b;
    expectNear(m, multiplyMatrix(a, b));
    qvMatrix n = b;
    n.preMultiply(a);
    expectNear(n, multiplyMatrix(a, b));
    // The destination may be an operand.
    qvMatrix d = a;
    // The product must not overwrite elements of d that it has yet to read.
    multiplyMatrix(d, d, b);
    expectNear(d, multiplyMatrix(a, b));

    qvVector q(1, 2, 3);
    q.transform(translationMatrix(1, 1, 1));
    expectNear(q, {2, 3, 4});
    // rotate ignores row 3, so a pure translation leaves the vector alone, where transform above
    // moved it.
    q.rotate(translationMatrix(1, 1, 1));
    expectNear(q, {2, 3, 4});
}

TEST(MathTest, InverseUndoesTheTransform) {
    for (const qvMatrix& m : {sampleMatrix(), rotationAboutLine({1, 2, 3}, {1, 1, 0}, 0.4f),
                              translationMatrix(-3, 7, 1), scaleMatrix(4, 5, 0.25f)}) {
        qvMatrix inv = inverse(m);
        // Both orders are checked, with a wider tolerance because rounding errors build up through
        // the inverse and the product.
        expectNear(multiplyMatrix(inv, m), identityMatrix, 1e-4f);
        expectNear(multiplyMatrix(m, inv), identityMatrix, 1e-4f);
        qvMatrix dest;
        invertMatrix(dest, m);
        expectNear(dest, inv);
        qvVector p(0.5f, -2, 9);
        expectNear(inv.transformPoint(m.transformPoint(p)), p, 1e-4f);
    }
}

TEST(MathTest, DeterminantAndCofactors) {
    qvMatrix m = scaleMatrix(2, 3, 4);
    EXPECT_FLOAT_EQ(m.determinant(), 24);
    // A cofactor of this diagonal matrix is the product of the other two scales: 3 * 4 = 12 here,
    // 2 * 4 = 8 below.
    EXPECT_FLOAT_EQ(m.cofactor(0, 0), 12);
    EXPECT_FLOAT_EQ(m.cofactor(1, 1), 8);
    qvMatrix s = sampleMatrix();
    EXPECT_NEAR(multiplyMatrix(s, m).determinant(), s.determinant() * 24, 1e-3);
    EXPECT_NEAR(multiplyMatrix(rotationX(0.3f), rotationZ(1.2f)).determinant(), 1, 1e-5);
    // Cofactor signs: element (0, 1) of [[1,2,0],[3,4,0],[0,0,1]].
    qvMatrix c({1, 2, 0}, {3, 4, 0}, {0, 0, 1}, zeroVector);
    // The minor is 3 * 1 - 0 * 0 = 3, and the odd position (0, 1) turns its sign. A diagonal
    // matrix couldn't show this, as its off-diagonal cofactors are 0.
    EXPECT_FLOAT_EQ(c.cofactor(0, 1), -3);
    EXPECT_FLOAT_EQ(c.determinant(), -2);
}

TEST(MathTest, TransposeOfRigidTransformIsNotItsInverse) {
    qvMatrix m = multiplyMatrix(rotationZ(0.5f), translationMatrix(1, 2, 3));
    qvMatrix t = transpose(m);
    expectNear(t.row[3], m.row[3]);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(t.at(r, c), m.at(c, r));
    qvMatrix dest;
    transposeRotation(dest, m);
    expectNear(dest, t);
    qvMatrix inv = inverse(m);
    for (int r = 0; r < 3; ++r) expectNear(t.row[r], inv.row[r]);
    // The transpose keeps the translation (1, 2, 3), while the inverse needs it negated and turned
    // back. The turn is about Z, so the z parts alone are 3 and -3, a distance of 6.
    EXPECT_GT(length(t.row[3] - inv.row[3]), 1);
}

TEST(MathTest, DirectionToAngles) {
    struct Case {
        qvVector direction;
        float polar, azimuth;
    };
    const Case cases[] = {
        {{0, 0, 1}, 0, 0},
        {{0, 0, -1}, kPi, 0},
        {{1, 0, 0}, kPi / 2, 0},
        {{-1, 0, 0}, kPi / 2, kPi},
        {{0, -1, 0}, kPi / 2, 6.2831852f - kPi / 2},
        {{0, 0, 0}, kPi / 2, kPi / 2},
        {{0, 0, -5}, kPi, 0},
        {{1, 1, 0}, kPi / 2, kPi / 4},
    };
    for (const Case& c : cases) {
        // Starting at -1, outside the expected angles, makes an output that was not written fail.
        float azimuth = -1, polar = -1;
        // The azimuth comes before the polar angle here, the reverse of the order in Case. Both
        // are floats, so a swap would compile.
        directionToAngles(c.direction, azimuth, polar);
        EXPECT_NEAR(polar, c.polar, 1e-5) << c.direction.x << " " << c.direction.y << " " << c.direction.z;
        EXPECT_NEAR(azimuth, c.azimuth, 1e-5)
            << c.direction.x << " " << c.direction.y << " " << c.direction.z;
    }
    // Near a pole with negative y the azimuth is the full turn.
    float azimuth, polar;
    // With x = 0 and a negative y the azimuth would be 3π/2 away from the pole. The result here
    // shows that the full turn itself can be returned, not just values below it.
    directionToAngles({0, -0.0001f, 1}, azimuth, polar);
    EXPECT_FLOAT_EQ(azimuth, 6.2831852f);
}

TEST(MathTest, RotationAboutLine) {
    // An axis too short to give a direction yields the identity, whatever the angle.
    expectNear(rotationAboutLine({1, 2, 3}, zeroVector, 1), identityMatrix);
    expectNear(rotationAboutLine({1, 2, 3}, {0.000001f, 0, 0}, 1), identityMatrix);
    expectNear(rotationAboutLine(zeroVector, unitZ, 0.8f), rotationZ(0.8f));

    qvVector point(3, -1, 2), axis(1, 2, -0.5f);
    qvMatrix m = rotationAboutLine(point, axis, 1.3f);
    // Points on the line must stay put on both sides of the given point. The axis isn't of unit
    // length, so this also covers its normalisation.
    for (float t : {-2.0f, 0.0f, 0.5f, 4.0f})
        expectNear(m.transformPoint(point + axis * t), point + axis * t, 1e-4f);
    // A point off the line keeps its distance from it and turns by the angle.
    qvVector off = point + normalize(cross(axis, unitZ));
    qvVector moved = m.transformPoint(off);
    EXPECT_NEAR(length(moved - point), 1, 1e-4);
    EXPECT_NEAR(dot(normalize(moved - point), normalize(off - point)), std::cos(1.3f), 1e-4);
    // Right-handed: the turn goes from a towards axis × a.
    qvVector a = normalize(off - point);
    // The cosine above is the same for a turn either way; only this sign tells them apart.
    EXPECT_GT(dot(moved - point, cross(normalize(axis), a)), 0);
}

TEST(MathTest, PlaneFromPoints) {
    qvPlane p;
    // The normal is (second - first) × (third - first), here X × Y = Z. Points on the plane
    // satisfy n · p + d = 0, so z = 2 gives d = -2.
    p.fromPoints({0, 0, 2}, {1, 0, 2}, {0, 1, 2});
    expectNear(p.n, unitZ);
    EXPECT_FLOAT_EQ(p.d, -2);
    // Two equal points span no plane, so the normal falls back to (0, -1, 0). The plane still
    // passes through the first point: -5 + 5 = 0. Points on one line get the same normal below.
    p.fromPoints({1, 5, 3}, {1, 5, 3}, {2, 0, 0});
    expectNear(p.n, {0, -1, 0});
    EXPECT_FLOAT_EQ(p.d, 5);
    p.fromPoints({0, 0, 0}, {1, 1, 1}, {2, 2, 2});
    expectNear(p.n, {0, -1, 0});
}

TEST(MathTest, PlaneIntersectSegment) {
    qvPlane ground;
    ground.n = unitZ;
    ground.d = 0;
    qvVector hit(9, 9, 9);
    // The result is 1 for a crossing inside the segment, 2 when the line through it meets the
    // plane beyond or at an end, and 0 when it runs parallel. Only 0 leaves the hit point
    // unwritten, which the (7, 7, 7) below shows.
    EXPECT_EQ(ground.intersectSegment({0, 0, -1}, {0, 0, 1}, hit), 1);
    expectNear(hit, zeroVector);
    EXPECT_EQ(ground.intersectSegment({0, 0, 1}, {0, 0, 2}, hit), 2);
    expectNear(hit, zeroVector);
    EXPECT_EQ(ground.intersectSegment({0, 0, 0}, {0, 0, 3}, hit), 2);  // at an end
    hit = qvVector(7, 7, 7);
    EXPECT_EQ(ground.intersectSegment({0, 0, 1}, {5, 0, 1}, hit), 0);
    expectNear(hit, {7, 7, 7});
    EXPECT_EQ(ground.intersectSegment({1, 2, 4}, {3, 2, -4}, hit), 1);
    expectNear(hit, {2, 2, 0});
}

TEST(MathTest, TransformPlaneMovesItsPoints) {
    qvPlane p;
    p.fromPoints({1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    qvMatrix m = multiplyMatrix(rotationX(0.4f), translationMatrix(2, -3, 1));
    qvPlane q = transformPlane(p, m);
    for (const qvVector& v : {qvVector(1, 0, 0), qvVector(0, 1, 0), qvVector(0.2f, 0.3f, 0.5f)})
        EXPECT_NEAR(dot(q.n, m.transformPoint(v)) + q.d, 0, 1e-5);
    EXPECT_NEAR(length(q.n), 1, 1e-5);
    qvPlane r = p;
    r.transform(m);
    expectNear(r.n, q.n);
    EXPECT_FLOAT_EQ(r.d, q.d);
    // An unnormalised plane is normalised first.
    qvPlane scaled;
    scaled.n = qvVector(0, 0, 2);
    // Normal and distance are divided by the same length: 2z - 4 = 0 becomes z - 2 = 0, the same
    // plane.
    scaled.d = -4;
    qvPlane moved = transformPlane(scaled, identityMatrix);
    expectNear(moved.n, unitZ);
    EXPECT_FLOAT_EQ(moved.d, -2);
}

TEST(MathTest, Constants) {
    expectNear(qvMatrix(), identityMatrix);
    expectNear(identityMatrix.row[0], unitX);
    expectNear(identityMatrix.row[1], unitY);
    expectNear(identityMatrix.row[2], unitZ);
    expectNear(identityMatrix.row[3], zeroVector);
}

}  // namespace
