/*
 * Checks the 4x4 matrix routines through algebra that holds for whichever matrix they get: a
 * singular one, twenty seeded random ones and a small system solved by hand. The last test pins
 * how many random numbers the library's self-check consumes.
 */
#include "physics/matrix4d.h"

#include <gtest/gtest.h>

#include "platform/crt.h"

namespace {

// Rows r, s, r, s are linearly dependent, so the determinant is exactly zero. inverse4 answers
// with all zeros, not with infinities, so a caller must test for that itself.
TEST(Matrix4dTest, SingularGivesZero) {
    Vector4d r;
    r.set(1, 2, 3, 4);
    Vector4d s;
    s.set(0, 1, 0, 2);
    Matrix4d m(r, s, r, s);
    EXPECT_EQ(det4(m), 0.0);
    Matrix4d inv = inverse4(m);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(inv[i][j], 0.0);
}

TEST(Matrix4dTest, InverseTimesMatrixIsIdentity) {
    platform::crtSrand(7);
    for (int n = 0; n < 20; ++n) {
        Matrix4d m;
        // Draws from 0 to 32767 map onto -1 to 1; the 3 added on the diagonal pulls the matrix
        // away from singular.
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) m[i][j] = platform::crtRand() / 16383.5 - 1.0 + (i == j ? 3.0 : 0.0);
        Matrix4d p = product4(inverse4(m), m);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) EXPECT_NEAR(p[i][j], i == j ? 1.0 : 0.0, 1e-5);
    }
}

TEST(Matrix4dTest, SolvesASystem) {
    Vector4d r0, r1, r2, r3, b;
    r0.set(2, 0, 0, 1);
    r1.set(0, 3, 0, 0);
    r2.set(1, 0, 4, 0);
    r3.set(0, 0, 0, 5);
    b.set(4, 6, 9, 10);
    // By hand: x3 = 10/5 = 2, x0 = (4-2)/2 = 1, x1 = 6/3 = 2, x2 = (9-1)/4 = 2.
    Vector4d x = matrixTimesVector(inverse4(Matrix4d(r0, r1, r2, r3)), b);
    EXPECT_NEAR(x[0], 1.0, 1e-6);
    EXPECT_NEAR(x[1], 2.0, 1e-6);
    EXPECT_NEAR(x[2], 2.0, 1e-6);
    EXPECT_NEAR(x[3], 2.0, 1e-6);
}

TEST(Matrix4dTest, CofactorSigns) {
    EXPECT_EQ(cofactorSign(0), 1.0);
    EXPECT_EQ(cofactorSign(1), -1.0);
    EXPECT_EQ(cofactorSign(2), 1.0);
    EXPECT_EQ(cofactorSign(3), -1.0);
}

TEST(Matrix4dTest, SelfCheckDraws16000Numbers) {
    platform::crtSrand(1);
    testMatrix4();
    // Equals the 16001st draw from the same seed only if the self-check took exactly 16000.
    int afterCheck = platform::crtRand();
    platform::crtSrand(1);
    for (int i = 0; i < 16000; ++i) platform::crtRand();
    EXPECT_EQ(afterCheck, platform::crtRand());
}

}  // namespace
