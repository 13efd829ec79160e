#include <gtest/gtest.h>

#include <cmath>

#include "engine/pos_angles.h"
#include "physics/car_v.h"

namespace wheel_ground_plane_test {

// One wheel mounted at (1, 2, 0.5) in body axes; its contacts at the
// frame's start and at the prediction are set per case.
class WheelGroundPlaneTest : public testing::Test {
protected:
    void SetUp() override { car_.T.attach[0] = qvVector(1, 2, 0.5f); }

    void contacts(const qvVector& p0, const qvVector& ns, const qvVector& p1, const qvVector& np) {
        car_.wheelPrev[0].point = p0;
        car_.wheelPrev[0].normal = ns;
        car_.wheel[0].point = p1;
        car_.wheel[0].normal = np;
    }

    int plane(const qvMatrix& Fr, const qvVector& S, const qvVector& R) {
        return car_.wheelGroundPlane(G_, n_, Fr, S, R, 0);
    }

    _Car_V car_;
    qvVector G_, n_;
};

void expectNear(const qvVector& a, const qvVector& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST_F(WheelGroundPlaneTest, AWheelStandingStillOnFlatGround) {
    const qvVector ground(1, 2, -0.7f);
    contacts(ground, unitZ, ground, unitZ);
    EXPECT_EQ(plane(qvMatrix(), ground, ground), 1);
    expectNear(G_, ground);  // straight below the mount, at the height of R
    expectNear(n_, unitZ);

    // The body moved aside of the contact: still straight below the mount.
    EXPECT_EQ(plane(translationMatrix(0.3f, 0.0f, 0.0f), ground, ground), 1);
    expectNear(G_, ground + qvVector(0.3f, 0, 0));
}

TEST_F(WheelGroundPlaneTest, ABodyOnItsSideTakesTheStartContact) {
    const qvVector S(1, 2, -0.7f);
    contacts(S, unitZ, S, unitZ);
    const qvMatrix onSide = matrixFromPosAngles(qvVector(), 0.0, 0.0, 1.5707963);
    EXPECT_EQ(plane(onSide, S, S), 1);
    expectNear(G_, S);
    expectNear(n_, unitZ);
}

TEST_F(WheelGroundPlaneTest, AnUpsideDownBodyIsNotCarried) {
    const qvVector S(1, 2, -0.7f);
    contacts(S, unitZ, S, unitZ);
    const qvMatrix upsideDown = matrixFromPosAngles(qvVector(), 0.0, 0.0, 3.1415927);
    EXPECT_EQ(plane(upsideDown, S, S), 0);
    expectNear(n_, unitZ);  // written all the same
}

TEST_F(WheelGroundPlaneTest, AlongARampTiltedAcrossThePathThePlaneHoldsThePath) {
    // The point under the tyre climbs 1 m over 10 m along +y; the start
    // normal leans across the path and backwards.
    const qvVector S(1, 2, -0.7f), R(1, 12, 0.3f);
    const qvVector ns = normalize(qvVector(0.2f, -0.1f, 1.0f));
    contacts(S, ns, R, ns);
    const qvMatrix halfWay = translationMatrix(0.0f, 5.0f, 0.5f);
    EXPECT_EQ(plane(halfWay, S, R), 1);
    const qvVector e = normalize(R - S);
    EXPECT_NEAR(dot(n_, e), 0.0f, 1e-5);             // the path lies in the plane
    EXPECT_NEAR(dot(n_, cross(e, ns)), 0.0f, 1e-5);  // the start normal's lean across it
    EXPECT_NEAR(length(n_), 1.0f, 1e-5);
    EXPECT_NEAR(dot(G_ - S, n_), 0.0f, 1e-4);  // G lies on it
    EXPECT_NEAR(G_.x, 1.0f, 1e-4);             // straight below the mount
    EXPECT_NEAR(G_.y, 7.0f, 1e-4);
}

TEST_F(WheelGroundPlaneTest, OutsideThePathTheContactsOwnPlanesTakeOver) {
    // The path runs level from S to R; the start contact leans forward, the
    // predicted one backward.
    const qvVector S(1, 2, -0.7f), R(1, 4, -0.7f);
    const qvVector ns = normalize(qvVector(0, 0.1f, 1)), np = normalize(qvVector(0, -0.1f, 1));
    contacts(S, unitZ, R, np);
    car_.wheelPrev[0].normal = ns;

    // The mount beyond R: the start normal through R.
    EXPECT_EQ(plane(translationMatrix(0.0f, 3.0f, 0.0f), S, R), 1);
    expectNear(n_, ns);
    EXPECT_NEAR(G_.y, 5.0f, 1e-4);
    EXPECT_NEAR(dot(G_ - R, ns), 0.0f, 1e-4);

    // The mount behind S: the predicted normal through S.
    EXPECT_EQ(plane(translationMatrix(0.0f, -1.0f, 0.0f), S, R), 1);
    expectNear(n_, np);
    EXPECT_NEAR(G_.y, 1.0f, 1e-4);
    EXPECT_NEAR(dot(G_ - S, np), 0.0f, 1e-4);

    // Within the path: the path's own plane.
    EXPECT_EQ(plane(translationMatrix(0.0f, 1.0f, 0.0f), S, R), 1);
    EXPECT_NEAR(G_.z, -0.7f, 1e-4);
}

TEST_F(WheelGroundPlaneTest, WithoutANormalTheMeanOfTheContactsServes) {
    // Opposite normals cancel: no candidate plane at all.
    const qvVector S(1, 2, -0.7f);
    contacts(S, unitZ, S, -unitZ);
    EXPECT_EQ(plane(qvMatrix(), S, S), 1);
    expectNear(G_, S);
    expectNear(n_, qvVector());

    // Moving along a path whose start normal lies along it: G is the
    // mount's point when it lies between S and R, else R.
    const qvVector R(1, 4, -0.7f);
    contacts(S, qvVector(0, 1, 0), R, unitZ);
    EXPECT_EQ(plane(translationMatrix(0.0f, 1.0f, 0.0f), S, R), 1);
    expectNear(G_, qvVector(1, 3, 0.5f));
    expectNear(n_, qvVector(0, 0.5f, 0.5f));
    EXPECT_EQ(plane(translationMatrix(0.0f, 5.0f, 0.0f), S, R), 1);
    expectNear(G_, R);
}

}  // namespace wheel_ground_plane_test
