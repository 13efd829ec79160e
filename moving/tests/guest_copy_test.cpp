// Guest copies: when a new pose counts as an update, direct placement,
// smoothing and the collision-aware move near an active body, replay, and
// slowing down without updates.
#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/pos_angles.h"
#include "moving/moving_item.h"
#include "moving/tests/moving_test_support.h"

namespace {

using movingtest::expectNear;
using movingtest::FakeMovingWorld;
using testkit::MovingScene;
using testkit::TestBall;

constexpr float kPi = 3.14159265f;

// A guest copy (net id 7000) that runs as guest copies do.
class GuestBall : public TestBall {
public:
    GuestBall(MovingScene& scene, const qvVector& at) : TestBall(scene, 7000, at, 0.5f) {}
    void run() override { slave_run(); }
    // What replication writes: the host's node matrix and velocities.
    void receive(const qvMatrix& node, const qvVector& v = qvVector(), const qvVector& w = qvVector()) {
        ownSpace->setMatrix(node, qvSpace::kAbsolute);
        V = v;
        iW = w;
    }
};

// A body hosted here that stands still: it runs once and rests.
class StillBall : public TestBall {
public:
    StillBall(MovingScene& scene, const qvVector& at, int active) : TestBall(scene, at, 0.5f, 1, "still") {
        setActiveFlag(active);
    }
    void run() override {}
};

class GuestCopyTest : public ::testing::Test {
protected:
    FakeMovingWorld fake;
    MovingScene scene;
};

}  // namespace

TEST_F(GuestCopyTest, OnlyAPoseFartherThanOneCentimetreIsANewUpdate) {
    GuestBall copy(scene, qvVector(0, 0, 3));
    fake.clock = 4;
    copy.receive(translationMatrix(0.009f, 0, 3));
    runGuestCopyUpdates();
    EXPECT_EQ(copy.lastUpdateTime, 0);
    copy.receive(translationMatrix(0.011f, 0, 3));
    runGuestCopyUpdates();
    EXPECT_EQ(copy.lastUpdateTime, 4);
    expectNear(copy.receivedNodeMatrix.row[3], qvVector(0.011f, 0, 3));
}

TEST_F(GuestCopyTest, WithoutAnActiveBodyNearTheCopySnapsToTheReceivedPose) {
    GuestBall copy(scene, qvVector(0, 0, 3));
    StillBall idle(scene, qvVector(1.2f, 0, 3), 0);  // near, but not active
    const qvMatrix far = matrixFromPosAngles(40, 0, 3, 1.0, 0, 0);
    copy.receive(far, qvVector(1, 0, 0));
    runGuestCopyUpdates();
    scene.frame();
    movingtest::expectSameMatrix(copy.M, far);
    expectNear(copy.getNodeMatrix().row[3], qvVector(40, 0, 3));
    EXPECT_EQ(copy.collisionFlags, 0);
}

TEST_F(GuestCopyTest, ASmallOffsetNearAnActiveBodyMovesByTheVelocityAlone) {
    GuestBall copy(scene, qvVector(0, 0, 3));
    StillBall active(scene, qvVector(5, 0, 3), 1);  // within 100, out of reach
    // The host is 0.005 ahead and turned a little; its velocity leads.
    const qvMatrix received = matrixFromPosAngles(0.005, 0, 3, 0.2, 0, 0);
    copy.receive(received, qvVector(1, 0, 0));
    copy.receivedNodeMatrix = received;
    scene.frame();
    const float dt = static_cast<float>(scene.step);
    expectNear(copy.M.row[3], qvVector(dt, 0, 3), 1e-5f);
    // The heading moved part of the way: 0.6 left after a tenth of a second.
    double x, y, z, a, b, c;
    matrixToPosAngles(copy.M, x, y, z, a, b, c);
    EXPECT_NEAR(a, 0.2 * (1 - std::pow(0.6, 10 * dt)), 1e-4);
}

// A station whose frames come slowly (a busy machine: steps of up to the
// physics clock's largest, a quarter second) still brings the copy onto
// the pose it got, closer each frame, never past it.
TEST(GuestCopySlowFramesTest, LongStepsNearAnActiveBodyBringTheCopyOntoItsPoseWithoutOvershooting) {
    for (const double step : {0.02, 0.1, 0.2, 0.25}) {
        SCOPED_TRACE(step);
        FakeMovingWorld fake;
        MovingScene scene(step);
        GuestBall copy(scene, qvVector(0, 0, 3));
        StillBall active(scene, qvVector(0, 30, 3), 1);  // within 100, out of reach
        const qvMatrix received = translationMatrix(3, 0, 3);
        copy.receive(received);
        copy.receivedNodeMatrix = received;
        float before = 3;
        for (int frame = 0; frame < 40; ++frame) {
            scene.frame();
            const float left = copy.M.row[3].x < 3 ? 3 - copy.M.row[3].x : -(copy.M.row[3].x - 3);
            EXPECT_GE(left, -1e-4f) << "frame " << frame << ": past the pose";
            EXPECT_LE(std::fabs(left), before + 1e-4f) << "frame " << frame;
            before = std::fabs(left);
        }
        EXPECT_LT(before, 0.05f);
    }
}

TEST_F(GuestCopyTest, AnglesBlendTheShortWayThroughHalfATurn) {
    struct Case {
        const char* what;
        double fromA, fromC, toA, toC;
    } const cases[] = {
        {"heading", -179.0, 0, 179.0, 0},
        {"roll", 0, -179.0, 0, 179.0},
        {"roll back", 0, 179.0, 0, -179.0},
    };
    StillBall active(scene, qvVector(5, 0, 3), 1);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto copy = std::make_unique<GuestBall>(scene, qvVector(0, 0, 3));
        const double deg = kPi / 180.0;
        copy->setM(scene.room, matrixFromPosAngles(0, 0, 3, k.fromA * deg, 0, k.fromC * deg));
        copy->savePrevState();
        const qvMatrix received = matrixFromPosAngles(0, 0, 3, k.toA * deg, 0, k.toC * deg);
        copy->receive(received);
        copy->receivedNodeMatrix = received;
        scene.frame();
        if (k.fromA != 0) {
            // Still facing back (−x), not turned through forward.
            EXPECT_LT(copy->M.row[0].x, -0.999f);
        } else {
            // Still upside down, not rolled back through upright.
            EXPECT_LT(copy->M.row[2].z, -0.999f);
        }
    }
}

TEST_F(GuestCopyTest, NearAnActiveBodyTheCopyMovesWithCollisions) {
    GuestBall copy(scene, qvVector(0, 0, 3));
    StillBall active(scene, qvVector(1.2f, 0, 3), 1);  // within 1.5 × reach
    // A turn of 0.3 about the vertical and a step aside: moved, not placed.
    const qvMatrix received = matrixFromPosAngles(0, 0.1, 3, 0.3, 0, 0);
    copy.receive(received);
    copy.receivedNodeMatrix = received;
    copy.stepDisplacement = qvVector(99, 99, 99);
    scene.frame();
    EXPECT_LT(copy.stepDisplacement.x, 1);
    // The smoothed target is part of the way; the move reaches it, turned
    // about the same axis.
    EXPECT_GT(copy.M.row[3].y, 0);
    EXPECT_LT(copy.M.row[3].y, 0.1f);
    double x, y, z, a, b, c;
    matrixToPosAngles(copy.M, x, y, z, a, b, c);
    EXPECT_GT(a, 0.0);
    EXPECT_LT(a, 0.3);
    EXPECT_NEAR(b, 0, 1e-4);
    EXPECT_NEAR(c, 0, 1e-4);
}

TEST_F(GuestCopyTest, ACopyMovedIntoABodyHostedHereStopsAtIt) {
    GuestBall pushed(scene, qvVector(0, 0, 3));
    StillBall wall(scene, qvVector(1.2f, 0, 3), 1);
    const qvMatrix inside = translationMatrix(0.6f, 0, 3);
    pushed.receive(inside, qvVector(20, 0, 0));
    runGuestCopyUpdates();
    scene.frame();
    EXPECT_GE(length(wall.M.row[3] - pushed.M.row[3]), 0.95f);
}

// The copy's host hears of that push as of a hit by the body here: the
// message names the copy and the body, and its velocity takes the copy
// away from the body. (Pushed only here, the copy would fall back to the
// host's pose and a truck that keeps pushing would pass through it.)
TEST(GuestCopyPushTest, ACopyThatRunsIntoABodyHostedHereIsReportedToItsHostAsHit) {
    FakeMovingWorld fake;
    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    movingtest::RecordedScene recorded;
    GuestBall pushed(recorded.scene, qvVector(0, 0, 3));
    StillBall wall(recorded.scene, qvVector(1.2f, 0, 3), 1);
    ASSERT_NE(wall.netId, 0);
    pushed.receive(translationMatrix(0.6f, 0, 3), qvVector(20, 0, 0));
    runGuestCopyUpdates();
    recorded.scene.frame();
    int hits = 0;
    for (const std::vector<uint8_t>& m : recorded.messages()) {
        if (movingtest::wordAt(m, 4) != item_message::kHit) continue;
        ++hits;
        EXPECT_EQ(movingtest::wordAt(m, 0), pushed.netId);
        EXPECT_EQ(movingtest::wordAt(m, 8), wall.netId);
    }
    EXPECT_EQ(hits, 1);
    EXPECT_LT(pushed.V.x, 20);
}

// A copy that runs into another station's copy tells no one: the hitter
// is not this station's, and its host sees its own body do the push.
TEST(GuestCopyPushTest, ACopyThatRunsIntoAnotherCopyIsNotReported) {
    FakeMovingWorld fake;
    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    movingtest::RecordedScene recorded;
    GuestBall pushed(recorded.scene, qvVector(0, 0, 3));
    struct OtherCopy : TestBall {
        OtherCopy(MovingScene& scene, const qvVector& at) : TestBall(scene, 7010, at, 0.5f) {}
        void run() override { slave_run(); }
    } other(recorded.scene, qvVector(1.2f, 0, 3));
    StillBall active(recorded.scene, qvVector(0, 1.5f, 3), 1);  // the copies move with collisions
    pushed.receive(translationMatrix(0.6f, 0, 3), qvVector(20, 0, 0));
    runGuestCopyUpdates();
    recorded.scene.frame();
    // They met: the pushed copy stopped at the other.
    EXPECT_GE(length(other.M.row[3] - pushed.M.row[3]), 0.95f);
    for (const std::vector<uint8_t>& m : recorded.messages())
        EXPECT_NE(movingtest::wordAt(m, 4), item_message::kHit) << "a hit of " << movingtest::wordAt(m, 8);
}

// The frame's exchange brings the host's pose of the ball from before it
// heard of a push here: inside the body hosted here that pushes it. Near an
// active body the copy is smoothed toward such a pose, not put there, and
// until its own run it stays where it is for the bodies that meet it. (Put
// at the pose for the rest of the frame, it stood inside the pusher, which
// meeting it from inside passed through it.)
TEST_F(GuestCopyTest, NearAnActiveBodyTheCopyStaysWhereItIsUntilItsOwnRun) {
    GuestBall copy(scene, qvVector(1.3f, 0, 3));
    StillBall pusher(scene, qvVector(0.2f, 0, 3), 1);
    scene.frame();
    const qvMatrix here = copy.M;
    const qvMatrix late = translationMatrix(1.0f, 0, 3);  // 0.2 inside the pusher
    copy.receive(late);
    runGuestCopyUpdates();
    expectNear(copy.receivedNodeMatrix.row[3], late.row[3]);
    EXPECT_EQ(copy.lastUpdateTime, fake.clock);
    expectNear(copy.getNodeMatrix().row[3], here.row[3]);
    // A replay shows the recorded pose as it comes.
    fake.record = MovingWorld::kReplay;
    const qvMatrix recorded = translationMatrix(1.1f, 0, 3);
    copy.receive(recorded);
    runGuestCopyUpdates();
    expectNear(copy.getNodeMatrix().row[3], recorded.row[3]);
    fake.record = MovingWorld::kRecordNone;
    // With no active body within 100 the copy is put at its host's pose as
    // it comes.
    StillBall idle(scene, qvVector(300, 0, 3), 0);
    GuestBall alone(scene, qvVector(300, 5, 3));
    scene.frame();
    alone.receive(translationMatrix(300, 6, 3));
    runGuestCopyUpdates();
    expectNear(alone.getNodeMatrix().row[3], qvVector(300, 6, 3));
}

TEST_F(GuestCopyTest, AJumpOfMoreThanTenIsPlacedDirectlyEvenNextToAnActiveBody) {
    GuestBall copy(scene, qvVector(0, 0, 3));
    StillBall active(scene, qvVector(1.2f, 0, 3), 1);
    // Smoothing takes it a fifth of the way in a frame of 0.02 s: 12.
    const qvMatrix jump = translationMatrix(0, 60, 3);
    copy.receive(jump);
    copy.receivedNodeMatrix = jump;
    copy.stepDisplacement = qvVector(99, 99, 99);
    scene.frame();
    EXPECT_EQ(copy.stepDisplacement.x, 99);
    EXPECT_NEAR(copy.M.row[3].y, 12, 1e-3);
}

TEST_F(GuestCopyTest, AReplayShowsTheRecordedPose) {
    GuestBall copy(scene, qvVector(0, 0, 3));
    StillBall active(scene, qvVector(1.2f, 0, 3), 1);
    fake.record = MovingWorld::kReplay;
    const qvMatrix recorded = matrixFromPosAngles(0.3, 0.2, 3, 0.5, 0, 0);
    copy.receive(recorded, qvVector(2, 0, 0));
    copy.receivedNodeMatrix = recorded;
    scene.frame();
    movingtest::expectSameMatrix(copy.M, recorded);
}

TEST_F(GuestCopyTest, WithoutUpdatesForASecondTheCopySlowsAndStops) {
    GuestBall copy(scene, qvVector(0, 0, 3));
    copy.receive(translationMatrix(0, 0, 3), qvVector(0.5f, 0, 0), qvVector(0, 0, 0.5f));
    runGuestCopyUpdates();
    const float dt = static_cast<float>(scene.step);
    fake.clock = 0.9;
    scene.frame();
    EXPECT_FLOAT_EQ(copy.V.x, 0.5f);
    fake.clock = 1.1;
    scene.frame();
    EXPECT_NEAR(copy.V.x, 0.5f - 3 * dt, 1e-5);
    EXPECT_NEAR(copy.iW.z, 0.5f - dt, 1e-5);
    for (int i = 0; i < 10; ++i) scene.frame();
    EXPECT_EQ(copy.V.x, 0);
    EXPECT_NEAR(copy.iW.z, 0.5f - 11 * dt, 1e-4);
    expectNear(copy.wMP, qvVector(0, 0, copy.iW.z * copy.inertia.z), 1e-5f);
}

TEST_F(GuestCopyTest, TheDynamicsTraceNamesTheCopy) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    fake.trace = true;
    GuestBall copy(scene, qvVector(0, 0, 3));
    scene.frame();
    copy.receive(translationMatrix(1, 0, 3));
    runGuestCopyUpdates();
    const std::string log = dir.read("warn.log");
    EXPECT_NE(log.find("slave_run#1\n  copy_M0"), std::string::npos) << log;
    EXPECT_NE(log.find("run_after_ZephEvents\n  copy_time"), std::string::npos) << log;
    EXPECT_NE(log.find("  copy_slaveM  1.000  0.000  3.000"), std::string::npos) << log;
}
