/*
 * Checks the cab's motion by numbers alone: the head turn from look steps and curves, the ambient
 * light by hour, the tilt weights and the view matrices. The fixture keeps a hand-driven clock,
 * one cab and one viewer state. Its frames() advances the clock, lets makeWz turn the head and
 * then noteLook record the look, while it collects the largest and smallest change of a frame.
 * Angles are in radians. A negative look step means left and gives a positive head turn, which
 * enters the view matrix with its sign reversed.
 */
#include "game/hud/cab_motion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "testkit/manual_physics_clock.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDeg = 0.01745329f;

class CabMotionTest : public ::testing::Test {
protected:
    void SetUp() override {
        viewer.hasVehicle = true;
        cab.reset();
        cab.settle(static_cast<float>(clock.now()));
    }
    // Frames of dt with the look step: the head turn step, then the cab's
    // look bookkeeping, as the viewer runs them. The largest change of one
    // frame and the smallest.
    void frames(int n, int look, const CabVehicleState* curve = nullptr) {
        viewer.lookStep = look;
        for (int i = 0; i < n; ++i) {
            clock.advance(dt);
            const float t = static_cast<float>(clock.now());
            // The turn is read on both sides of makeWz alone, so the extremes collected here
            // measure that step and not noteLook.
            const float before = cab.headTurn();
            cab.makeWz(t, dt, viewer, curve);
            const float change = std::abs(cab.headTurn() - before);
            largest = std::max(largest, change);
            smallest = std::min(smallest, change);
            cab.noteLook(t, look);
        }
    }
    testkit::ManualPhysicsClock clock{0.02, 100.0};
    const float dt = 0.02f;
    CabMotion cab;
    CabViewerState viewer;
    // Starts far above any real change, so that the first frame replaces it. Neither extreme is
    // reset by frames(); a test that wants a fresh minimum sets it again itself.
    float largest = 0, smallest = 1e9f;
};

TEST_F(CabMotionTest, LookAsideAndBackStartsFromWhereTheTurnStood) {
    frames(5, 0);
    EXPECT_FLOAT_EQ(cab.headTurn(), 0);
    // The five resting frames brought the minimum down to 0, which would fail the lower bound
    // checked below.
    smallest = 1e9f;
    // 0.3 s to the left: half of the 0.6 s turn.
    frames(15, -1);
    const float stood = cab.headTurn();
    EXPECT_NEAR(stood, 70 * kDeg * 0.5f, 6 * kDeg);
    // At 0.02 s a frame, the upper rate of 2 pi per second allows about 0.126 rad, or 7.2 degrees.
    // The lower rate of pi / 2 demands about 0.031 rad, or 1.8 degrees.
    EXPECT_LE(largest, 2 * kPi * dt + 1e-5f);
    EXPECT_GE(smallest, kPi / 2 * dt - 1e-5f);
    // The first frame back starts near where the turn stood.
    frames(1, 0);
    EXPECT_NEAR(cab.headTurn(), stood, 2 * kPi * dt);
    EXPECT_GT(cab.headTurn(), 0.4f * stood);
    // Half of its 0.15 s return: about half way.
    frames(3, 0);
    EXPECT_GT(cab.headTurn(), 0.1f * stood);
    EXPECT_LT(cab.headTurn(), 0.9f * stood);
    // Another 0.4 s is well past the 0.15 s return, so the head must be straight again.
    frames(20, 0);
    EXPECT_NEAR(cab.headTurn(), 0, 1e-4f);
}

TEST_F(CabMotionTest, FullLookRightReachesTheLimitAtBoundedRates) {
    frames(60, 2);
    EXPECT_NEAR(cab.headTurn(), -70 * kDeg, 1e-4f);
    EXPECT_LE(largest, 2 * kPi * dt + 1e-5f);
    // Moving every frame until the limit.
    CabMotion fresh;
    fresh.reset();
    viewer.lookStep = 1;
    float previous = 0;
    for (int i = 0; i < 40; ++i) {
        clock.advance(dt);
        const float now = fresh.makeWz(static_cast<float>(clock.now()), dt, viewer, nullptr);
        // Frames that end at the limit are left out, since the last step may be shorter than the
        // minimum rate asks. Right is negative, so the bound below says each remaining frame falls
        // by at least 1.8 degrees.
        if (now > -70 * kDeg + 1e-4f) {
            EXPECT_LE(now - previous, -kPi / 2 * dt + 1e-5f) << i;
        }
        previous = now;
        fresh.noteLook(static_cast<float>(clock.now()), 1);
    }
}

TEST_F(CabMotionTest, CurvesTurnTheHeadOutsideTheDeadBand) {
    struct Case {
        float steering, speed;
        float expected;  // head turn after the filter settled, degrees
    };
    // For the gentle curve, 0.3 less the dead band of 0.1309 rad is 0.1691; times speed 10 and
    // 0.03 that is 0.0507 rad, or 2.9 degrees. At full steering and speed 100 the same sum gives
    // about 149 degrees, so the limit of 54 applies.
    const Case cases[] = {
        {0.1f, 20, 0},                                         // inside 7.5°
        {-0.1f, 20, 0},                                        //
        {-0.3f, 10, (0.3f - 0.1308997f) * 10 * 0.03f / kDeg},  // a gentle left curve
        {-1.0f, 100, 54},                                      // limited to 54°
        {1.0f, 100, -54},
    };
    for (const Case& c : cases) {
        cab.reset();
        cab.setHeadTurn(0);
        CabVehicleState truck;
        truck.physical = true;
        truck.steeringAngle = c.steering;
        truck.speed = c.speed;
        // Two seconds of frames let the filter settle, as the expected values are the end state
        // and not the way there.
        frames(100, 0, &truck);
        EXPECT_NEAR(cab.headTurn() / kDeg, c.expected, 0.5f) << c.steering << " " << c.speed;
    }
    // Curve and look together stay within the neck's range.
    CabVehicleState truck;
    truck.physical = true;
    truck.steeringAngle = -1.0f;
    truck.speed = 100;
    // A full look left asks for 70 degrees and the left curve for 54 more; the sum must still stop
    // at 70.
    frames(100, -2, &truck);
    EXPECT_NEAR(cab.headTurn(), 70 * kDeg, 1e-4f);
}

TEST_F(CabMotionTest, NoViewerNoTurn) {
    viewer.hasVehicle = false;
    EXPECT_EQ(cab.makeWz(1, dt, viewer, nullptr), 0);
    // Even with a dash value of 1 the eye height stays 0 when there is no vehicle.
    EXPECT_EQ(cab.viewMatrix(true, false, viewer, 1.0f).row[3].z, 0.0f);
}

TEST(CabLight, NoonFullMidnightHalf) {
    EXPECT_NEAR(cabAmbientLevel(12.0), 1.0f, 1e-6f);
    EXPECT_NEAR(cabAmbientLevel(0.0), 0.5f, 1e-6f);
    EXPECT_NEAR(cabAmbientLevel(24.0), 0.5f, 1e-6f);
    EXPECT_NEAR(cabAmbientLevel(6.0), 0.75f, 1e-6f);
}

TEST(CabTilt, WeightsAtTheirBounds) {
    EXPECT_FLOAT_EQ(cabTiltWeightX(0), 0.8f);
    EXPECT_FLOAT_EQ(cabTiltWeightY(0), 0.5f);
    EXPECT_FLOAT_EQ(cabTiltWeightX(1), 0);
    EXPECT_FLOAT_EQ(cabTiltWeightY(-1), 0);
    // Beyond 1 the weight stays at 0 and does not turn negative, which would lean the cab the
    // wrong way.
    EXPECT_FLOAT_EQ(cabTiltWeightX(3), 0);
}

TEST_F(CabMotionTest, NoTiltWithTheHeadTurnedAside) {
    viewer.options = kCabTiltOption;
    CabVehicleState truck;
    // Standing across a 20° side slope.
    truck.placement = rotationY(20 * kDeg);
    const qvMatrix rest;
    cab.setHeadTurn(kPi / 2);
    const qvMatrix aside = cab.chan(static_cast<float>(clock.now()), viewer, truck, rest).camera;
    viewer.options = 0;
    // Taken at the same clock time as the matrix before it, with the option off, so the tilt is
    // the only thing that could make the two differ.
    const qvMatrix none = cab.chan(static_cast<float>(clock.now()), viewer, truck, rest).camera;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(aside.at(r, c), none.at(r, c), 1e-5f) << r << "," << c;
    // Looking ahead the cab leans.
    viewer.options = kCabTiltOption;
    cab.setHeadTurn(0);
    clock.advance(0.5);
    const qvMatrix ahead = cab.chan(static_cast<float>(clock.now()), viewer, truck, rest).camera;
    EXPECT_GT(std::abs(ahead.row[3].x), 0.01f);
}

TEST(CabView, SoftwareTurnsByLook) {
    CabMotion cab;
    CabViewerState viewer;
    viewer.hasVehicle = true;
    // Indexed by look + 2. The middle steps are not symmetric: -0.733 rad is 42 degrees to the
    // left, 0.524 rad is 30 degrees to the right.
    const float expected[5] = {-kPi / 2, -0.7330383f, 0, 0.5235988f, kPi / 2};
    for (int look = -2; look <= 2; ++look) {
        viewer.lookStep = look;
        const qvMatrix m = cab.viewMatrix(false, false, viewer, 0);
        const qvMatrix want = rotationZ(expected[look + 2]);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(m.at(r, c), want.at(r, c), 1e-6f) << look;
    }
    // The dash value moves the eye up and pitches the software view.
    viewer.lookStep = 0;
    const qvMatrix raised = cab.viewMatrix(false, false, viewer, 0.4f);
    EXPECT_NEAR(raised.row[3].z, 0.4f, 1e-6f);
    // The dash value of 0.4 raises the eye by its full amount but pitches the view by only -0.1
    // rad.
    const qvMatrix pitched = rotationX(-0.1f);
    EXPECT_NEAR(raised.at(1, 2), pitched.at(1, 2), 1e-6f);
}

TEST(CabView, AcceleratedViewTiltFadesAside) {
    CabMotion cab;
    CabViewerState viewer;
    viewer.hasVehicle = true;
    viewer.viewTilt = 0.2f;
    const qvMatrix ahead = cab.viewMatrix(true, false, viewer, 0);
    EXPECT_NEAR(ahead.at(1, 2), rotationX(0.2f).at(1, 2), 1e-6f);
    // The second flag removes the tilt even though the head looks straight ahead.
    EXPECT_NEAR(cab.viewMatrix(true, true, viewer, 0).at(1, 2), 0, 1e-6f);
    cab.setHeadTurn(2.0f);  // beyond 90°: no tilt
    const qvMatrix back = cab.viewMatrix(true, false, viewer, 0);
    const qvMatrix turn = rotationZ(-2.0f);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(back.at(r, c), turn.at(r, c), 1e-6f);
}

}  // namespace
