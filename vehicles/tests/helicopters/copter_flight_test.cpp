// The helicopter's flight model: damping, lift and the acceleration and
// speed limits, the yaw-rate limit, the stopping distance, and the
// crossings of a turning circle with a plane against closed-form circles.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/pos_angles.h"
#include "render/group_nodes.h"
#include "testkit/copter_planes.h"
#include "testkit/manual_physics_clock.h"
#include "vehicles/helicopters/helicopter.h"

namespace {

constexpr float kPi = 3.14159265358979f;
// Five degrees of negative pitch.
constexpr float kHoverAttitude = -kPi / 36;

class CopterFlight : public testing::Test {
protected:
    void SetUp() override {
        world.addStraightRoad("room_a", &roomNode, qvVector(-1000, 0, 0), qvVector(1000, 0, 0));
        setCopterWorld(&world);
    }
    // The world is a member of the fixture and is reached through a global pointer, which must not
    // outlive it.
    void TearDown() override { setCopterWorld(nullptr); }

    // A helicopter at 100 m in its hover attitude, heading +y.
    _Helicopter make(const qvVector& v = qvVector()) {
        _Helicopter h(&roomNode, matrixFromPosAngles(qvVector(0, 0, 100), 0, kHoverAttitude, 0), 600);
        h.V = v;
        return h;
    }
    // The damping values are factors on the velocity, so 1 keeps all of it. Without this the
    // change of speed over a step would mix damping with the acceleration being measured.
    static void noDamping(_Helicopter& h) {
        h.dampSide = h.dampForward = h.dampVertical = h.dampAngular = h.dampPitch = 1;
    }

    testkit::ManualPhysicsClock clock{0.02};
    testkit::CopterPlanes world;
    qvGroupNode roomNode{"room_a"};
};

TEST_F(CopterFlight, ZeroOutputsOnlyDamp) {
    _Helicopter still = make();
    still.fly();
    EXPECT_NEAR(length(still.V), 0, 1e-6f);
    EXPECT_NEAR(length(still.M.row[3] - qvVector(0, 0, 100)), 0, 1e-5f) << "no gravity";

    _Helicopter moving = make(qvVector(0, 10, 0));
    moving.fly();
    // One step keeps 0.99 of the forward speed: 10 becomes 9.9.
    EXPECT_NEAR(moving.V.y, 10 * 0.99f, 1e-4f);
    EXPECT_NEAR(moving.V.x, 0, 1e-4f);
    EXPECT_NEAR(moving.V.z, 0, 1e-4f);
    // The step moves by the speed from before the damping, 10 * 0.02 = 0.2; the damped 9.9 would
    // give 0.198, outside the tolerance.
    EXPECT_NEAR(moving.M.row[3].y, 0.2f, 1e-4f);
}

TEST_F(CopterFlight, LiftAndThrustStayWithinTheLimits) {
    _Helicopter lift = make();
    noDamping(lift);
    lift.controls.output[kHeliLift] = 1;
    // Taken before the step, since flying may turn the matrix.
    const qvVector up = lift.M.row[2];
    lift.fly();
    // Starting from rest, the speed after one step of 0.02 divided by the step is the
    // acceleration: a limit of 10 shows as a gain of 0.2.
    const qvVector a = lift.V / 0.02f;
    EXPECT_NEAR(length(a), 10, 1e-3f);
    // The length and the part along the up axis are both 10, which leaves nothing for a sideways
    // part.
    EXPECT_NEAR(dot(a, up), 10, 1e-3f) << "along the helicopter's up axis";

    // With both outputs full it is the combined acceleration that must stay within 10, so the
    // whole change of velocity is measured at each step, not its parts.
    _Helicopter both = make();
    noDamping(both);
    both.controls.output[kHeliLift] = 1;
    both.controls.output[kHeliPitch] = 1;
    for (int i = 0; i < 100; ++i) {
        const qvVector before = both.V;
        both.fly();
        clock.tick();
        ASSERT_LE(length(both.V - before) / 0.02f, 10.001f) << "step " << i;
    }

    // Starts 0.1 below the limit of 100, so that the cap is tested from the first steps and not
    // only after a long run-up.
    _Helicopter fast = make(qvVector(0, 99.9f, 0));
    noDamping(fast);
    fast.controls.output[kHeliPitch] = 1;
    for (int i = 0; i < 200; ++i) {
        fast.fly();
        ASSERT_LE(length(fast.V), 100.001f) << "step " << i;
    }
}

TEST_F(CopterFlight, YawRateIsLimited) {
    _Helicopter h = make();
    h.controls.output[kHeliTurn] = 1;
    h.controls.direction[kHeliTurn] = 1;
    // The heading can turn no further than the limiting yaw rate allows
    // over the steps flown (100 physics steps of 0.02 game seconds).
    constexpr float kYawRateLimit = 2 * kPi / 3;
    constexpr int kSteps = 100;
    const float stepsSpan = kSteps * 0.02f;
    float turned = 0;
    qvVector previous = h.heading();
    for (int i = 0; i < kSteps; ++i) {
        h.fly();
        const qvVector now = h.heading();
        // The turn is summed from signed angles between successive headings. A single angle from
        // start to end would wrap: the limit allows 4 * pi / 3, about 4.19, over the 2 seconds,
        // which is more than the half turn atan2 can tell, while one step is at most about 0.042.
        turned += std::atan2(cross(previous, now).z, dot(previous, now));
        previous = now;
        ASSERT_LE(h.W.z, kYawRateLimit + 1e-5f);
    }
    EXPECT_NEAR(h.W.z, kYawRateLimit, 1e-5f);
    EXPECT_GT(turned, 0);
    EXPECT_LE(turned, kYawRateLimit * stepsSpan + 1e-3f) << "no further than the yaw rate limit allows";
}

TEST_F(CopterFlight, StoppingDistance) {
    // Even at rest the distance is 1, which is why the slow case below is compared with 1 and not
    // with 0.
    EXPECT_FLOAT_EQ(copter::run(make(), qvVector(0, 1, 0)), 1.0f) << "at rest";
    const float slow = copter::run(make(qvVector(0, 10, 0)), qvVector(0, 1, 0));
    const float fast = copter::run(make(qvVector(0, 50, 0)), qvVector(0, 1, 0));
    EXPECT_GT(slow, 1);
    EXPECT_GT(fast, slow);
    // Braking never beats the steepest attitude.
    const float steepest = 30 * std::sin(kPi / 8);
    // From v * v / (2 * a): the steepest braking is about 11.48, so 50 needs about 109, and half
    // of that is asked for as a loose lower bound.
    EXPECT_GT(fast, 50 * 50 / (2 * steepest) * 0.5f);

    // So fine a step that the bounded simulation cannot reach rest: the
    // rest is estimated rather than the game ended.
    clock.setStep(0.0005);
    _Helicopter fine = make(qvVector(0, 100, 0));
    // Damping is a factor for each step, so it is set again for the shorter one: 0.99 to the power
    // 0.005 is about 0.99995.
    fine.dampForward = std::pow(0.99f, 10 * 0.0005f);
    const float estimated = copter::run(fine, qvVector(0, 1, 0));
    EXPECT_TRUE(std::isfinite(estimated));
    // The estimate must not fall below what the steepest braking alone would need, 10000 / 22.96
    // or about 436.
    EXPECT_GT(estimated, 100 * 100 / (2 * steepest));
}

TEST(CopterCrossing, TurningCircleAgainstPlanes) {
    const qvVector Z(0, 0, 1);
    const qvVector s(0, 0, 0), heading(0, 1, 0);
    struct Case {
        const char* name;
        qvVector point, normal;
        float yawRate;
        int count;
        qvVector crossing;
        float arc;
        qvVector tangent;
    };
    // The sine of 60 degrees. In the first case the helicopter starts at angle 0 of the circle and
    // meets the plane at 60 degrees: at -10 + 5 = -5 and 10 * r3, after an arc of 10 * pi / 3,
    // heading along (-r3, 0.5). The plane cuts the circle again at 120 degrees, hence the count of
    // 2; the crossing returned is the first one met.
    const float r3 = std::sqrt(3.0f) / 2;
    // Speed 10: radius 10 about (-10, 0) for a left turn, (10, 0) for a
    // right one.
    const Case cases[] = {
        {"a sixth left", {0, 10 * r3, 0}, {0, -1, 0}, 1, 2, {-5, 10 * r3, 0}, 10 * kPi / 3, {-r3, 0.5f, 0}},
        {"a twelfth left", {0, 5, 0}, {0, -1, 0}, 1, 2, {-10 + 10 * r3, 5, 0}, 10 * kPi / 6, {-0.5f, r3, 0}},
        {"a twelfth right", {0, 5, 0}, {0, -1, 0}, -1, 2, {10 - 10 * r3, 5, 0}, 10 * kPi / 6, {0.5f, r3, 0}},
        {"beyond the circle", {-25, 0, 0}, {1, 0, 0}, 1, 0, {}, 0, {}},
        {"no yaw", {0, 5, 0}, {0, -1, 0}, 0, 0, {}, 0, {}},
        {"below the smallest yaw", {0, 5, 0}, {0, -1, 0}, 0.00005f, 0, {}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qvVector X, T;
        float arc = -1;
        const int n = get_cross_plane_circle_Nw(c.point, c.normal, s, heading, 10, Z, c.yawRate, X, arc, T);
        EXPECT_EQ(n, c.count);
        // Without a crossing there is no point, arc or tangent to compare.
        if (!n) continue;
        EXPECT_NEAR(length(X - c.crossing), 0, 1e-3f);
        EXPECT_NEAR(arc, c.arc, 1e-3f);
        EXPECT_NEAR(length(T - c.tangent), 0, 1e-3f);
    }
    qvVector X, T;
    float arc;
    // The radius is the speed over the yaw rate, here 0 / 1.
    EXPECT_EQ(get_cross_plane_circle_Nw({0, 5, 0}, {0, -1, 0}, s, heading, 0, Z, 1, X, arc, T), 0)
        << "a radius of nothing is no circle";
}

TEST(CopterCrossingDeathTest, AxisMustBeVertical) {
    qvVector X, T;
    float arc;
    // The axis leans by 0.1 in x; such a call ends the program with exit code 1, so it runs in a
    // child process.
    EXPECT_EXIT(
        get_cross_plane_circle_Nw({0, 5, 0}, {0, -1, 0}, {}, {0, 1, 0}, 10, {0.1f, 0, 1}, 1, X, arc, T),
        testing::ExitedWithCode(1), "");
}

}  // namespace
