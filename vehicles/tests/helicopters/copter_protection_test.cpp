// The helicopter's steering over test planes: the hover height, the turn
// toward the goal, braking and turning at a wall, the corner lock, climbing
// a gentle slope, what manual control skips, and the seeded wander.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/pos_angles.h"
#include "platform/crt.h"
#include "render/group_nodes.h"
#include "testkit/copter_planes.h"
#include "testkit/manual_physics_clock.h"
#include "vehicles/helicopters/helicopter.h"

namespace copter_protection_test {

// Flies a helicopter among test planes in steps of 0.02 s and checks what its steering puts into
// the control channels. A simulated step clears the channels, lets collision_protection fill them,
// has fly move the craft by them and then ticks the clock. Some tests make a single steering call
// and read the channels; others repeat the step and judge the path flown. The helicopter finds the
// planes through the world set by setCopterWorld, so that must be in place before the steering
// runs.
constexpr float kPi = 3.14159265358979f;
constexpr float kDt = 0.02f;

class CopterProtection : public testing::Test {
protected:
    void SetUp() override {
        world.addStraightRoad("room_a", &roomNode, qvVector(0, -2000, 0), qvVector(0, 2000, 0));
        world.addGround();
        setCopterWorld(&world);
    }
    // The world is a member of the fixture; without this the global pointer would outlive it.
    void TearDown() override { setCopterWorld(nullptr); }

    // Level in its hover attitude at p, heading along the yaw, moving
    // forward at `speed`, in state `state`.
    _Helicopter make(const qvVector& p, float speed, int state = kHeliApproach, float yaw = 0) {
        _Helicopter h(&roomNode, matrixFromPosAngles(p, yaw, -kPi / 36, 0), 600);
        // Assigned directly, so the resets that setState makes do not run.
        h.state = state;
        // The heading comes from the matrix given to the constructor, so the speed follows the yaw
        // that was asked for.
        h.V = h.heading() * speed;
        return h;
    }
    // What the decision leaves before the steering: zero channels.
    static void clearChannels(_Helicopter& h) {
        for (int c = 0; c < kHeliChannels; ++c) {
            // An enabled channel is free for the steering to fill. The wall test sets a channel's
            // flag to 0 to keep its own value there.
            h.controls.enabled[c] = 1;
            h.controls.direction[c] = 0;
            h.controls.output[c] = 0;
        }
    }
    void steerAndFly(_Helicopter& h) {
        h.collision_protection();
        h.fly();
        clock.tick();
    }
    // The settled damping of a step of kDt, for distances computed here.
    static void settleDamping(_Helicopter& h) {
        // With kDt at 0.02 the exponent is 0.2, which gives about 0.998 forward and 0.979 for the
        // pitch. Tests set these before calling copter::run, because no steering call has worked
        // them out yet.
        h.dampForward = std::pow(0.99f, 10 * kDt);
        h.dampPitch = std::pow(0.9f, 10 * kDt);
    }
    void addWall(const qvVector& point, const qvVector& normal) { world.addPlane(point, normal, false); }

    testkit::ManualPhysicsClock clock{kDt};
    testkit::CopterPlanes world;
    qvGroupNode roomNode{"room_a"};
};

TEST_F(CopterProtection, SettlesAtTheHoverHeight) {
    // One start above the hover height of 12 and one below it, so both the descent and the climb
    // are covered. 1500 steps are 30 s.
    for (float start : {30.0f, 4.0f}) {
        SCOPED_TRACE(start);
        _Helicopter h = make(qvVector(0, 0, start), 0);
        for (int i = 0; i < 1500; ++i) {
            clearChannels(h);
            steerAndFly(h);
        }
        EXPECT_NEAR(h.M.row[3].z, 12.0f, 0.3f);
        EXPECT_NEAR(h.groundPoint.z, 0, 1e-4f);
        EXPECT_LT(std::fabs(h.V.z), 0.2f);
    }
}

TEST_F(CopterProtection, TurnsTowardTheGoalWithoutOvershooting) {
    _Helicopter h = make(qvVector(0, 0, 12), 0);
    h.controls.goalValid = 1;
    h.controls.goal = qvVector(-500, 0, 12);  // 90° to the left
    float most = 0;
    for (int i = 0; i < 500; ++i) {
        clearChannels(h);
        steerAndFly(h);
        const qvVector F = h.heading();
        // The yaw is 0 along +y and grows to the left: a heading of (-1, 0) gives pi/2, the goal's
        // bearing. The largest value is kept, because the final heading alone would not show an
        // overshoot.
        most = std::max(most, std::atan2(-F.x, F.y));
    }
    const qvVector F = h.heading();
    EXPECT_NEAR(std::atan2(-F.x, F.y), kPi / 2, 0.02f);
    // The yaw coasts on from where the steering lets go (at 0.4 of the
    // coast): the overshoot stays within that.
    EXPECT_LT(most, kPi / 2 + 0.5f);
}

TEST_F(CopterProtection, BrakesAndTurnsAwayFromAWall) {
    _Helicopter h = make(qvVector(0, 0, 12), 20);
    settleDamping(h);
    h.W.z = 0.01f;
    // The distance is derived from the craft's own run at this speed, so the wall at 1.1 times it
    // stays just beyond d1 if the damping or the speed is changed.
    const float d1 = copter::run(h, h.heading()) + 5;
    addWall(qvVector(0, 1.1f * d1, 0), qvVector(0, -1, 0));
    h.collision_protection();
    EXPECT_EQ(h.controls.direction[kHeliTurn], -1) << "a wall square ahead: to the right";
    EXPECT_LT(h.controls.output[kHeliTurn], 0);
    EXPECT_LT(h.controls.output[kHeliPitch], 0) << "braking";
    EXPECT_EQ(h.lastDecision, -1);
    // The normal kept is the wall's own, pointing back at the craft.
    EXPECT_NEAR(h.collisionNormal.y, -1, 1e-5f);
}

TEST_F(CopterProtection, TurnsAwayBeforeAWallWhileDrivenAtIt) {
    _Helicopter h = make(qvVector(0, 0, 12), 20);
    const float wall = 80;
    addWall(qvVector(0, wall, 0), qvVector(0, -1, 0));
    h.W.z = 0.01f;
    for (int i = 0; i < 400; ++i) {
        clearChannels(h);
        // The pitch is taken from the steering and held at half forward, so braking is not
        // available and the turn has to keep the craft off the wall.
        h.controls.enabled[kHeliPitch] = 0;
        h.controls.direction[kHeliPitch] = 1;
        h.controls.output[kHeliPitch] = 0.5f;
        steerAndFly(h);
        // Checked at each of the 400 steps, because a craft that went through the plane and came
        // back would pass a check at the end.
        ASSERT_LT(h.M.row[3].y, wall - 3) << "step " << i;
    }
    EXPECT_LT(h.V.y, 0) << "flying away from it";
}

TEST_F(CopterProtection, CornerLocksTheTurnUntilItLiesBehind) {
    _Helicopter h = make(qvVector(0, 0, 12), 20);
    settleDamping(h);
    h.W.z = 0.01f;
    // Two walls meeting ahead at a right angle, within reach of the
    // braking probe.
    const float d1 = copter::run(h, h.heading()) + 5;
    const qvVector corner(0, 1.1f * d1, 0);
    // The normals (-1, -1) and (1, -1) have a dot product of 0, so the walls stand at a right
    // angle and both face the approaching craft.
    addWall(corner, qvVector(-1, -1, 0));
    addWall(corner, qvVector(1, -1, 0));
    h.collision_protection();
    // The remaining checks mean nothing without a lock: with none, a turn direction of 0 would
    // equal the locked 0.
    ASSERT_NE(h.controls.lockedDirection, 0);
    // Where the probe's sphere touched the walls.
    EXPECT_LT(length(h.controls.lockPoint - (corner + qvVector(0, 0, 12))), 2);
    EXPECT_EQ(h.controls.direction[kHeliTurn], h.controls.lockedDirection);
}

TEST_F(CopterProtection, LockHoldsInACorridorAndEndsBehind) {
    // A narrow corridor along y with nothing ahead.
    addWall(qvVector(5, 0, 0), qvVector(-1, 0, 0));
    addWall(qvVector(-5, 0, 0), qvVector(1, 0, 0));
    _Helicopter h = make(qvVector(0, 0, 12), 1);
    // The lock is set by hand, since nothing ahead would cause one. Its point at y = 10 is ahead
    // of the craft at y = 0, so the lock must hold and give full turn.
    h.controls.lockedDirection = -1;
    h.controls.lockPoint = qvVector(-4, 10, 12);
    h.collision_protection();
    EXPECT_EQ(h.controls.lockedDirection, -1);
    EXPECT_EQ(h.controls.direction[kHeliTurn], -1);
    EXPECT_EQ(h.controls.output[kHeliTurn], -1);

    // The same point moved to y = -10 is behind the craft, and that alone releases the lock.
    h.controls.lockPoint = qvVector(-4, -10, 12);
    clearChannels(h);
    h.collision_protection();
    EXPECT_EQ(h.controls.lockedDirection, 0) << "the corner lies behind";
}

TEST_F(CopterProtection, ClimbsAGentleSlopeButNotASteepOne) {
    struct Case {
        float gradient;
        int climbs;
    };
    // The slope's height is the gradient times (y - 10). At the craft's 12 m, the gentle one is
    // met at y = 50 and the steep one at y = 14.
    for (const Case c : {Case{0.3f, 1}, Case{3.0f, 0}}) {
        SCOPED_TRACE(c.gradient);
        // Removes the slope of the previous round along with the ground, which is why the ground
        // is added again.
        world.planes.clear();
        world.addGround();
        // Rising ahead from y = 10.
        world.addPlane(qvVector(0, 10, 0), qvVector(0, -c.gradient, 1));
        _Helicopter h = make(qvVector(0, 0, 12), 30);
        settleDamping(h);
        h.collision_protection();
        EXPECT_EQ(h.controls.direction[kHeliLift], c.climbs);
        if (c.climbs) {
            EXPECT_EQ(h.controls.output[kHeliLift], 1.0f);
        }
    }
}

TEST_F(CopterProtection, ManualControlSkipsTheSideProbes) {
    for (int state : {kHeliManual, kHeliHover}) {
        SCOPED_TRACE(state);
        _Helicopter h = make(qvVector(0, 0, 12), 10, state);
        world.nodeSweeps = 0;
        h.collision_protection();
        // Manual control makes one sweep and hovering three, so the two skipped are the side
        // probes.
        EXPECT_EQ(world.nodeSweeps, state == kHeliManual ? 1 : 3);
        EXPECT_NEAR(h.dampSide, std::pow(0.9f, 10 * kDt), 1e-6f) << "the damping still runs";
    }
}

TEST_F(CopterProtection, HoverWandersByASeededDrift) {
    auto run = [&](unsigned seed) {
        // Seeded again at the start of each run, so equal seeds draw equal numbers.
        platform::crtSrand(seed);
        _Helicopter h = make(qvVector(0, 0, 12), 0, kHeliHover);
        std::vector<float> turns;
        for (int i = 0; i < 300; ++i) {
            clearChannels(h);
            h.controls.goalValid = 1;
            // The goal is placed anew from the craft's own frame at each step, so it asks for no
            // turn and the channel shows the drift alone.
            h.controls.goal = h.M.transformPoint(qvVector(0, 1000, 0));  // dead ahead
            h.collision_protection();
            turns.push_back(h.controls.output[kHeliTurn]);
            h.fly();
            clock.tick();
        }
        return turns;
    };
    const std::vector<float> a = run(7), b = run(7), c = run(8);
    // Compared exactly, not within a tolerance. The clock is not set back between runs, so the
    // second starts 6 s later and the drift must not depend on absolute time.
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    float most = 0;
    for (float t : a) most = std::max(most, std::fabs(t));
    // Shows that there is a drift at all; a turn that stayed at 0 would meet the upper bound too.
    EXPECT_GT(most, 0);
    EXPECT_LE(most, 0.2f + 1e-3f);
}

}  // namespace copter_protection_test
