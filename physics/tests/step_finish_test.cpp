/*
 * Checks what a _Car_V keeps, clears and shows when a step ends. Each test gets a fresh car on
 * asphalt and writes its fields by hand instead of driving it. The finishStep tests call
 * rememberStepStart first, because the distance travelled is measured from the pose it stores;
 * changing the pose between the two calls plays the part of a step's motion. form_position1 is fed
 * a hand-made integ state, and publishStep is called directly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/pos_angles.h"
#include "physics/car_v.h"
#include "testkit/vehicle_scene.h"

namespace {

using testkit::FixtureRoad;

class StepFinishTest : public testing::Test {
protected:
    void SetUp() override { car_ = scene_.build(scene_.vehicles.car, FixtureRoad::asphalt); }

    // Declared before car_, so the car is destroyed first, while the scene that built it still
    // exists.
    testkit::VehicleScene scene_;
    std::unique_ptr<_Car_V> car_;
};

TEST_F(StepFinishTest, TheOdometerCountsTheDistanceAlongTheGround) {
    _Car_V& c = *car_;
    const float slope = 0.17453292f;
    const qvVector n(0, -std::sin(slope), std::cos(slope));
    const qvVector upSlope(0, std::cos(slope), std::sin(slope));
    c.upNormal = n;
    const float tyres = c.tech[TS_TYRES].state();

    // 10 m up the slope, and a lift off it that does not count.
    c.rememberStepStart();
    // The straight-line move is sqrt(10² + 0.5²) = 10.0125 m, far outside the 1e-4 tolerance, so
    // the test fails unless the part along upNormal is taken out. The same 10 m wear the tyres by
    // 10 / 30000 = 0.00033.
    c.pos.row[3] += upSlope * 10.0f + n * 0.5f;
    c.finishStep();
    EXPECT_NEAR(c.odometer, 10.0f, 1e-4);
    EXPECT_NEAR(c.shownOdometer, 10.0f, 1e-4);
    EXPECT_NEAR(c.tech[TS_TYRES].state(), tyres - 10.0f / 30000.0f, 1e-6);

    // In the air nothing is counted.
    c.allWheelsOff = 1;
    c.rememberStepStart();
    c.pos.row[3] += upSlope * 10.0f;
    for (int i = 0; i < c.NUM_W; ++i) c.wheel[i].onGround = 0;
    c.finishStep();
    EXPECT_NEAR(c.odometer, 10.0f, 1e-4);
}

TEST_F(StepFinishTest, AnUprightBodyEmptiesTheFramesContacts) {
    _Car_V& c = *car_;
    c.addContact(qvVector(1, 2, 3), qvVector(4, 5, 6), qvVector(7, 8, 9));
    c.addForcePair(qvVector(1, 1, 1), qvVector(2, 2, 2));
    c.rememberStepStart();
    c.finishStep();
    EXPECT_EQ(c.cmd.contactCount, 0);
    EXPECT_EQ(c.cmd.pairCount, 0);
    // Slot 0 is read directly although the counts are now 0, which catches a finishStep that
    // resets the counters but leaves old forces behind.
    EXPECT_EQ(length(c.cmd.contactForce[0]), 0.0f);
    EXPECT_EQ(length(c.cmd.contactThird[0]), 0.0f);
    EXPECT_EQ(length(c.cmd.pairA[0]), 0.0f);
    EXPECT_EQ(length(c.cmd.pairB[0]), 0.0f);
    EXPECT_FLOAT_EQ(c.cmd.contactPoint[0].y, 2.0f);  // the points stay
    EXPECT_EQ(c.blockedFlag, 0);
}

TEST_F(StepFinishTest, ATippedOverBodyIsBlockedWithItsContactsKept) {
    _Car_V& c = *car_;
    c.addContact(qvVector(1, 2, 3), qvVector(4, 5, 6), qvVector());
    c.rememberStepStart();
    // A quarter turn in the last angle at the unchanged position lays the body on its side.
    // finishStep then keeps the contact with its force and sets each suspension extension to its
    // susp value.
    c.pos = matrixFromPosAngles(c.pos.row[3], 0.0, 0.0, 1.5707964);
    c.finishStep();
    EXPECT_EQ(c.blockedFlag, 1);
    EXPECT_EQ(c.cmd.contactCount, 1);
    EXPECT_FLOAT_EQ(c.cmd.contactForce[0].z, 6.0f);
    for (int i = 0; i < MAX_W; ++i) EXPECT_FLOAT_EQ(c.suspExt[i], c.susp[i]) << i;
}

TEST_F(StepFinishTest, TheIntegratorHandsItsLastPoseBack) {
    _Car_V& c = *car_;
    IntegrationState& s = c.integ;
    const qvVector reference(100, 200, 0);
    s.referenceTranslation = translationMatrix(reference);
    s.integrationFramePrev = translationMatrix(1, 2, 3);
    // A stale frame, to show that form_position1 starts again from integrationFramePrev: x is 1 +
    // 10 × 0.01 = 1.1 from sV, y is 2 + 5 × 0.01 = 2.05 from platformVelocity. Adding the
    // reference origin gives the world x of 101.1.
    s.integrationFrame = translationMatrix(9, 9, 9);
    s.substepSecondsLinear = 0.01f;
    s.substepCount = 3;
    s.sV = qvVector(10, 0, 0);
    s.sWb = qvVector(0, 0, 2);
    s.sDeltaW = qvVector(0, 0, 2);
    s.sL = mulComponents(qvVector(0, 0, 1), c.I);
    c.platformVelocity = qvVector(0, 5, 0);
    c.normalLoad = 9.8f;
    for (int i = 0; i < c.NUM_W; ++i) {
        s.suspensionCompression[i] = 0.1f * static_cast<float>(i);
        s.springForce[i] = -1000.0f * static_cast<float>(i + 1);
        s.wheelGroundPoint[i] = qvVector(static_cast<float>(i), 0, 0);
    }
    c.wheelOff[3] = 1;

    // No hard hit in the last sub-step: its pose update is redone with the
    // mean angular velocity.
    c.lastHitSubstep = 0;
    c.form_position1();
    // sWb of 2 less half of the 2 in sDeltaW is a mean of 1 rad/s, which turns the body by 0.01
    // rad in 0.01 s.
    const float turn = (2.0f - 1.0f) * 0.01f;
    EXPECT_NEAR(s.integrationFrame.row[0].y, std::sin(turn), 1e-6);
    EXPECT_NEAR(s.integrationFrame.row[3].x, 1.0f + 0.1f, 1e-4);
    EXPECT_NEAR(s.integrationFrame.row[3].y, 2.0f + 0.05f, 1e-4);
    EXPECT_NEAR(c.pos.row[3].x, 101.1f, 1e-3);
    EXPECT_NEAR(c.pos.row[3].z, 3.0f, 1e-4);
    EXPECT_FLOAT_EQ(c.V.x, 10.0f);
    EXPECT_NEAR(c.W.z, 1.0f, 1e-5);
    EXPECT_FLOAT_EQ(c.L.z, c.I.z);
    for (int i = 0; i < c.NUM_W; ++i) {
        EXPECT_FLOAT_EQ(c.suspExt[i], 0.1f * static_cast<float>(i)) << i;
        EXPECT_FLOAT_EQ(c.wheelPoint[i].x, 100.0f + static_cast<float>(i)) << i;
        EXPECT_FLOAT_EQ(c.loadShare[i], 1000.0f * static_cast<float>(i + 1) / (9.8f * c.mass)) << i;
    }
    EXPECT_FLOAT_EQ(c.staticLoad[0], 1000.0f);
    EXPECT_EQ(c.staticLoad[3], 0.0f);  // off the ground

    // A hard hit in the last sub-step: its pose (with its lift) stands.
    s.integrationFrame = translationMatrix(4, 5, 6.5f);
    // Equal to substepCount, so the hit belongs to the last sub-step. The frame is then just moved
    // by the reference origin: 4 + 100 = 104.
    c.lastHitSubstep = 3;
    c.form_position1();
    EXPECT_FLOAT_EQ(c.pos.row[3].z, 6.5f);
    EXPECT_FLOAT_EQ(c.pos.row[3].x, 104.0f);
}

TEST_F(StepFinishTest, TheReportShowsTheStep) {
    _Car_V& c = *car_;
    struct Case {
        int gear;
        float brake;
        int reverse, braking;
    };
    // Gear 0 shows as reverse. The brake threshold lies between 0.005 and 0.02, so a very light
    // touch does not show as braking.
    const Case cases[] = {{0, 0.0f, 1, 0}, {1, 0.02f, 0, 1}, {2, 0.005f, 0, 0}};
    for (const Case& k : cases) {
        c.T.gear = k.gear;
        c.cmd.brake = k.brake;
        c.steerAngle = 0.25f;
        c.slipAngle[2] = 0.125f;
        c.wheelSpin[1] = -1;
        c.publishStep(1, 2, 3, 0.5, 0.25, 0.125);
        EXPECT_EQ(c.shownReverse, k.reverse) << k.gear;
        EXPECT_EQ(c.shownBraking, k.braking) << k.brake;
        EXPECT_FLOAT_EQ(c.shownSteerAngle, 0.25f);
        EXPECT_FLOAT_EQ(c.shownSlipAngle[2], 0.125f);
        EXPECT_EQ(c.shownWheelSpin[1], -1);
        EXPECT_FLOAT_EQ(c.shownAngles[2], 0.125f);
        EXPECT_FLOAT_EQ(c.shownMass, c.mass);
        EXPECT_EQ(c.shownWheel[0].onGround, c.wheel[0].onGround);
    }
}

TEST_F(StepFinishTest, WheelsThatSlideLockOrSpinOnTheGroundLeaveTyreMarks) {
    _Car_V& c = *car_;
    struct Case {
        const char* name;
        int onGround, off, sliding, spin;
        int kind;
    };
    // Kind 2 is a sliding or locked wheel, 1 a wheel spinning under drive, 0 no mark. A mark needs
    // onGround set and wheelOff clear: the last row slides on the ground and still leaves none.
    // The width is filled in for rows without a mark too.
    const Case cases[] = {
        {"gripping", 1, 0, 0, 0, 0},
        {"sliding", 1, 0, 1, 0, 2},
        {"locked under braking", 1, 0, 0, -1, 2},
        {"spinning under drive", 1, 0, 0, 1, 1},
        {"spinning in the air", 0, 0, 0, 1, 0},
        {"flagged off", 1, 1, 1, 0, 0},
    };
    c.wheelWidth[1] = 0.25f;
    c.wheelWidth[2] = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (int i = 0; i < c.NUM_W; ++i) {
            c.wheel[i].onGround = static_cast<int16_t>(k.onGround);
            c.wheelOff[i] = static_cast<int16_t>(k.off);
            c.wheelSliding[i] = static_cast<uint8_t>(k.sliding);
            c.wheelSpin[i] = k.spin;
        }
        c.publishStep(1, 2, 3, 0, 0, 0);
        EXPECT_EQ(c.pendingTraceKind[1], k.kind);
        EXPECT_FLOAT_EQ(c.pendingTraceWidth[1], 0.25f);
        EXPECT_FLOAT_EQ(c.pendingTraceWidth[2], 0.3f);  // a tyre without a width
    }
}

}  // namespace
