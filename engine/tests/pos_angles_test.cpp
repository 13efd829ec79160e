// Placements as position and angles: the construction order, the round trip
// over the angle ranges, the gimbal edge and drifted rotation parts.
#include "engine/pos_angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/math.h"

namespace pos_angles_test {

constexpr double kPi = std::numbers::pi;

void expectNear(const qvMatrix& a, const qvMatrix& b, float tolerance) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(a.at(r, c), b.at(r, c), tolerance) << "element " << r << "," << c;
}

qvMatrix fromBuilders(double x, double y, double z, double a, double b, double c) {
    qvMatrix m = multiplyMatrix(rotationY(static_cast<float>(c)), rotationX(static_cast<float>(-b)));
    m *= rotationZ(static_cast<float>(a));
    m *= translationMatrix(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    return m;
}

struct Angles {
    double a, b, c;
};

// Angles inside the ranges the conversion returns, with the spots where an
// arc cosine loses precision (yaw near ±π/2, roll near π) and pitches close to
// the vertical but outside its snap zone.
const Angles kCanonical[] = {
    {0, 0, 0},
    {0.3, -0.2, 0.1},
    {-kPi / 2, 0.1, -0.4},
    {-kPi / 2 + 1e-4, 0, 0},
    {kPi / 2, 0, 0},
    {kPi / 2 - 2e-4, 0, 0},
    {kPi, 0.5, 2.5},
    {4.2, -1.2, -2.9},
    {1.0, 1.5, 3.1},
    {-1.4, -1.5, -3.1},
    {2.0, 0.01, kPi - 1e-4},
    {0.7, -0.3, -kPi / 2},
    {-0.5, kPi / 2 - 0.01, 0.2},
    {3 * kPi / 2 - 0.01, -0.9, 1.2},
};

TEST(PosAnglesTest, ZeroAnglesGiveAPureTranslation) {
    qvMatrix m = matrixFromPosAngles(1.5, -2, 7, 0, 0, 0);
    expectNear(m, translationMatrix(1.5f, -2, 7), 0);
    double x, y, z, a, b, c;
    matrixToPosAngles(m, x, y, z, a, b, c);
    EXPECT_EQ(x, 1.5);
    EXPECT_EQ(y, -2);
    EXPECT_EQ(z, 7);
    EXPECT_NEAR(a, 0, 1e-12);
    EXPECT_NEAR(b, 0, 1e-12);
    EXPECT_NEAR(c, 0, 1e-12);
}

TEST(PosAnglesTest, BuiltInTheEngineOrderAndSigns) {
    for (const Angles& t : kCanonical) {
        SCOPED_TRACE(testing::Message() << t.a << " " << t.b << " " << t.c);
        expectNear(matrixFromPosAngles(3, 4, -5, t.a, t.b, t.c), fromBuilders(3, 4, -5, t.a, t.b, t.c),
                   2e-6f);
    }
    // The yaw turns the Y axis towards -X; a positive b tips it below the
    // horizon; c turns the Z axis towards +X.
    qvMatrix m = matrixFromPosAngles(qvVector(0, 0, 0), kPi / 2, 0, 0);
    EXPECT_NEAR(m.at(1, 0), -1, 1e-7);
    m = matrixFromPosAngles(0, 0, 0, 0, 0.5, 0);
    EXPECT_NEAR(m.at(1, 2), -std::sin(0.5), 1e-7);
    m = matrixFromPosAngles(0, 0, 0, 0, 0, 0.5);
    EXPECT_NEAR(m.at(2, 0), std::sin(0.5), 1e-7);
}

TEST(PosAnglesTest, RoundTripGivesTheAnglesBack) {
    for (const Angles& t : kCanonical) {
        SCOPED_TRACE(testing::Message() << t.a << " " << t.b << " " << t.c);
        qvMatrix m = matrixFromPosAngles(-10, 20.5, 0.25, t.a, t.b, t.c);
        double x, y, z, a, b, c;
        matrixToPosAngles(m, x, y, z, a, b, c);
        EXPECT_EQ(x, -10);
        EXPECT_EQ(y, 20.5);
        EXPECT_EQ(z, 0.25);
        // The float matrix holds the angles to about 1e-7; near the vertical
        // pitch the yaw and roll are less well held.
        const double tolerance = std::abs(t.b) > 1.5 ? 3e-5 : 1e-6;
        EXPECT_NEAR(a, t.a, tolerance);
        EXPECT_NEAR(b, t.b, tolerance);
        EXPECT_NEAR(c, t.c, tolerance);
        expectNear(matrixFromPosAngles(x, y, z, a, b, c), m, 1e-6f);
    }
}

TEST(PosAnglesTest, AnglesOutsideTheRangesComeBackEquivalent) {
    const Angles cases[] = {
        {-2.5, 0.2, 0.3}, {8.0, -0.4, 4.0}, {0.4, 2.0, 0.3}, {1.0, -2.8, -3.6}, {0, kPi, 0}};
    for (const Angles& t : cases) {
        SCOPED_TRACE(testing::Message() << t.a << " " << t.b << " " << t.c);
        qvMatrix m = matrixFromPosAngles(1, 2, 3, t.a, t.b, t.c);
        double x, y, z, a, b, c;
        matrixToPosAngles(m, x, y, z, a, b, c);
        EXPECT_GE(a, -kPi / 2 - 1e-9);
        EXPECT_LE(a, 3 * kPi / 2 + 1e-9);
        EXPECT_GE(b, -kPi / 2 - 1e-9);
        EXPECT_LE(b, kPi / 2 + 1e-9);
        EXPECT_GE(c, -kPi);
        EXPECT_LE(c, kPi);
        expectNear(matrixFromPosAngles(x, y, z, a, b, c), m, 1e-6f);
    }
}

TEST(PosAnglesTest, VerticalPitchPutsTheWholeTurnIntoTheRoll) {
    const double yaws[] = {0, 0.8, -1.2, 2.5};
    for (double pitch : {kPi / 2, -kPi / 2}) {
        for (double yaw : yaws) {
            SCOPED_TRACE(testing::Message() << pitch << " " << yaw);
            qvMatrix m = matrixFromPosAngles(0, 0, 0, yaw, pitch, 0.6);
            double x, y, z, a, b, c;
            matrixToPosAngles(m, x, y, z, a, b, c);
            EXPECT_TRUE(std::abs(a + kPi / 2) < 1e-9 || std::abs(a - 3 * kPi / 2) < 1e-9) << a;
            EXPECT_NEAR(b, pitch, 1e-6);
            expectNear(matrixFromPosAngles(x, y, z, a, b, c), m, 1e-6f);
        }
    }
    // Inside the snap zone the yaw is dropped; the rebuilt axes move by at
    // most the zone's width.
    qvMatrix m = matrixFromPosAngles(0, 0, 0, 0.9, kPi / 2 - 0.0005, -0.3);
    double x, y, z, a, b, c;
    matrixToPosAngles(m, x, y, z, a, b, c);
    EXPECT_NEAR(a, -kPi / 2, 1e-9);
    expectNear(matrixFromPosAngles(x, y, z, a, b, c), m, 1e-3f);
}

TEST(PosAnglesTest, RoundTripRemovesDriftScaleAndShear) {
    const qvMatrix exact = matrixFromPosAngles(5, 6, 7, 0.7, -0.4, 1.9);
    qvMatrix scaled = exact;
    for (int r = 0; r < 3; ++r) scaled.row[r] *= 2.5f;
    qvMatrix drifted = exact;
    drifted.row[0] *= 1.002f;
    drifted.row[2] += exact.row[0] * 0.003f;
    drifted.row[1] += exact.row[2] * -0.002f;

    for (const qvMatrix* m : {&scaled, &drifted}) {
        double x, y, z, a, b, c;
        matrixToPosAngles(*m, x, y, z, a, b, c);
        qvMatrix rebuilt = matrixFromPosAngles(x, y, z, a, b, c);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(dot(rebuilt.row[i], rebuilt.row[j]), i == j ? 1 : 0, 1e-6) << i << j;
        EXPECT_NEAR(rebuilt.determinant(), 1, 1e-6);
        expectNear(rebuilt, exact, m == &scaled ? 1e-6f : 4e-3f);
    }
}

TEST(PosAnglesTest, DegenerateRotationGivesFiniteAngles) {
    qvMatrix zero({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 2, 3});
    double x, y, z, a, b, c;
    matrixToPosAngles(zero, x, y, z, a, b, c);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    EXPECT_TRUE(std::isfinite(c));
}

}  // namespace pos_angles_test
