#include <gtest/gtest.h>

#include <cmath>

#include "engine/pos_angles.h"
#include "physics/car_v.h"
#include "testkit/vehicle_scene.h"

namespace {

using testkit::FixtureRoad;

class KinematicPoseTest : public testing::Test {
protected:
    void SetUp() override {
        scene_.clock.setStep(0.1);  // the blend halves the old angles per 0.1 s
        car_ = scene_.build(scene_.vehicles.car, FixtureRoad::asphalt);
        car_->groundPoint = qvVector();
    }
    // Poses the body at yaw, pitch and roll, lifted by `lift`, and refreshes
    // its frame.
    void pose(double yaw, double pitch, double roll, float lift = 0.0f) {
        _Car_V& c = *car_;
        c.pos = matrixFromPosAngles(c.pos.row[3] + qvVector(0, 0, lift), yaw, pitch, roll);
        c.refreshFrame();
    }
    // Wheels a and b hang `ext` above their ground, the highest of all.
    void hang(int a, int b, float ext) {
        _Car_V& c = *car_;
        c.wheelOff[a] = c.wheelOff[b] = 1;
        c.anyWheelOff = 1;
        c.contactExt[a] = c.contactExt[b] = ext;
        c.maxContactExt = ext;
    }
    static void angles(const qvMatrix& m, double& yaw, double& pitch, double& roll, double& z) {
        double x, y;
        matrixToPosAngles(m, x, y, z, yaw, pitch, roll);
    }

    testkit::VehicleScene scene_;
    std::unique_ptr<_Car_V> car_;
};

TEST_F(KinematicPoseTest, ALevelRestHalvesPitchAndRollPerTenthOfASecond) {
    _Car_V& c = *car_;
    pose(0.3, 0.1, -0.05, 0.2f);
    qvMatrix m;
    c.kinematicPose(m);
    double yaw, pitch, roll, z;
    angles(m, yaw, pitch, roll, z);
    EXPECT_NEAR(yaw, 0.3, 1e-5);
    EXPECT_NEAR(pitch, 0.05, 1e-5);
    EXPECT_NEAR(roll, -0.025, 1e-5);
    EXPECT_NEAR(z, c.rideHeight, 1e-5);
    EXPECT_NEAR(m.row[3].x, c.pos.row[3].x, 1e-5);
    // Nothing but the matrix changes.
    EXPECT_EQ(length(c.V), 0.0f);
}

TEST_F(KinematicPoseTest, TheLeanIsBounded) {
    _Car_V& c = *car_;
    pose(0.0, 0.0, 0.0);
    double yaw, pitch, roll, z;
    qvMatrix m;
    // Braking at 2 g pitches the nose down by at most 0.2 × 0.0435 rad.
    c.wheelForceSum = c.heading * (-20.0f * c.mass);
    c.kinematicPose(m);
    angles(m, yaw, pitch, roll, z);
    EXPECT_NEAR(pitch, 0.5 * 0.2 * 0.0435, 1e-6);
    EXPECT_NEAR(roll, 0.0, 1e-6);
    // Cornering hard to the left leans the body outward by at most 0.0435 rad.
    c.wheelForceSum = qvVector();
    c.steeringForce = qvVector(-20.0f * c.mass, 0, 0);
    c.kinematicPose(m);
    angles(m, yaw, pitch, roll, z);
    EXPECT_NEAR(pitch, 0.0, 1e-6);
    EXPECT_NEAR(std::fabs(roll), 0.5 * 0.0435, 1e-6);
    // A gentle push leans in proportion.
    c.steeringForce = qvVector(-2.0f * c.mass, 0, 0);
    c.kinematicPose(m);
    angles(m, yaw, pitch, roll, z);
    EXPECT_NEAR(std::fabs(roll), 0.5 * 2.0 * 0.0109, 1e-6);
}

TEST_F(KinematicPoseTest, TheBodyFollowsTheSlope) {
    _Car_V& c = *car_;
    const float slope = 0.17453292f;
    c.upNormal = qvVector(0, -std::sin(slope), std::cos(slope));
    pose(0.0, 0.0, 0.0);
    qvMatrix m;
    // Repeated, the pitch comes onto the slope (nose up) beside the slope's
    // own small lean.
    for (int k = 0; k < 40; ++k) {
        c.kinematicPose(m);
        c.pos = m;
        c.refreshFrame();
    }
    double yaw, pitch, roll, z;
    angles(m, yaw, pitch, roll, z);
    EXPECT_NEAR(pitch, -slope, 0.01);
    EXPECT_NEAR(roll, 0.0, 1e-5);
    EXPECT_NEAR(dot(m.row[3] - c.groundPoint, c.upNormal), c.rideHeight, 1e-4);
}

TEST_F(KinematicPoseTest, FrontWheelsOverAnEdgeTipTheNoseDown) {
    _Car_V& c = *car_;
    pose(0.0, 0.0, 0.0);
    c.V0 = qvVector(0, 3, 0);
    c.speed = 3.0f;
    hang(0, 1, 2.0f);
    c.frontWheelsOff = 1;
    qvMatrix m;
    c.kinematicPose(m);
    const float dt = 0.1f;
    // About the axis n' × H through the wheels' centre, at 3 × 0.2 π rad/s.
    EXPECT_NEAR(std::asin(-m.row[1].z), 0.6f * 3.1415926f * dt, 1e-4);
    EXPECT_NEAR(m.row[1].x, 0.0f, 1e-6);
    // Slower than 10 m/s: the start velocity plus the tipping velocity.
    EXPECT_NEAR(c.V.y, 3.0f + 10.0f * dt, 1e-5);
    EXPECT_NEAR(c.V.z, -0.6f * dt, 1e-5);

    // Hanging higher the tipping is slower.
    c.maxContactExt = 5.0f;
    c.kinematicPose(m);
    EXPECT_NEAR(std::asin(-m.row[1].z), 0.2f * 3.1415926f * dt, 1e-4);

    // Less than 1 m above the ground it only rests.
    c.maxContactExt = 0.9f;
    c.kinematicPose(m);
    EXPECT_NEAR(m.row[1].z, 0.0f, 1e-6);
}

TEST_F(KinematicPoseTest, ARightSideOffTipsToTheRight) {
    _Car_V& c = *car_;
    pose(0.0, 0.0, 0.0);
    hang(1, 3, 1.5f);
    c.rightWheelsOff = 1;
    qvMatrix m;
    c.kinematicPose(m);
    EXPECT_LT(m.row[0].z, 0.0f);  // the right side goes down
    EXPECT_NEAR(m.row[1].z, 0.0f, 1e-6);
}

TEST_F(KinematicPoseTest, InFreeFlightThePoseStays) {
    _Car_V& c = *car_;
    pose(0.2, 0.1, 0.3);
    c.allWheelsOff = 1;
    qvMatrix m;
    const qvMatrix& r = c.kinematicPose(m);
    EXPECT_EQ(&r, &m);
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(m.row[k][j], c.pos.row[k][j]);
}

}  // namespace
