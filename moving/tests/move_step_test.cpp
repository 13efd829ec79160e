// The move step: tries and their budget, the fall back, the commit with its
// resting rule and spin limit, the ground cache, and a ball dropped onto
// the road that bounces and comes to rest.
#include "moving/move_step.h"

#include <gtest/gtest.h>

#include <cmath>

#include "moving/tests/moving_test_support.h"
#include "physics/collision_query.h"
#include "render/group_nodes.h"
#include "render/node_query.h"

namespace {

using movingtest::expectNear;
using movingtest::expectSameMatrix;
using testkit::MovingScene;
using testkit::TestBall;

// A ball that counts its tries and can be made to collide in every one.
class ProbeBall : public TestBall {
public:
    using TestBall::TestBall;
    // Each call counts as one try. With alwaysHit off, the real test of TestBall decides; with it
    // on, a hit is made up here, so the number of tries depends on Move alone and not on the
    // scene.
    int pointCollision(const qvMatrix& tried, float* ts, float* depth, NodeQuery* query, int flags) override {
        ++tries;
        if (!alwaysHit) return TestBall::pointCollision(tried, ts, depth, query, flags);
        *ts *= 0.5f;
        // The made-up contact lies one radius straight below the tried position, with an upward
        // normal and no owner, so the ball seems to stand on something that is not another body.
        query->hitPoint = tried.row[3] - unitZ * radius;
        query->hitNormal = unitZ;
        query->hitOwner = nullptr;
        return 1;
    }
    int tries = 0;
    bool alwaysHit = false;
};

// Members are built in this order and destroyed in reverse, so the fake world is there before the
// scene and outlives it. The 0.02 is the same step that the tests hand to Move.
class MoveStepTest : public ::testing::Test {
protected:
    movingtest::FakeMovingWorld fake;
    MovingScene scene{0.02};
};

TEST_F(MoveStepTest, AFreeFallIsOneTryOfTheWholeStep) {
    auto* ball = new ProbeBall(scene, qvVector(5, 0, 50), 0.5f);
    // wMP holds inertia times spin, component by component, rotated by M. Setting it this way
    // gives the ball a spin of (0, 2, 1) about its own axes.
    ball->set_wMP(rotate(mulComponents(ball->inertia, qvVector(0, 2, 1)), ball->M), nullptr);
    ball->V = qvVector(1, 0, 0);
    ball->savePrevState();
    ball->make_new_Pos();
    // Copied before Move runs, so the expected pose rests on the step that make_new_Pos planned
    // and not on what Move leaves in these fields.
    const qvVector d = ball->stepDisplacement, w = ball->stepRotation;
    EXPECT_EQ(ball->Move(0.02f, 0), 0);
    EXPECT_EQ(ball->tries, 1);
    // Positions are in row 3, so the leftmost factor acts first: the ball turns about its own
    // origin by length(w), takes its old pose, and is then shifted by d. In another order the turn
    // would also swing its position.
    const qvMatrix expected = multiplyMatrix(
        multiplyMatrix(rotationAboutLine(zeroVector, w, length(w)), ball->prevM), translationMatrix(d));
    expectSameMatrix(ball->M, expected);
    EXPECT_EQ(ball->collisionFlags & _MovingItem::kContact, 0);
}

TEST_F(MoveStepTest, ABodyThatCollidesInEveryTryFallsBack) {
    // In all three cases Move returns 1 and the pose falls back; only the number of tries differs.
    // It depends on the lock flag and on whether the ball is a replica, which the constructor
    // taking an object number makes.
    struct Case {
        const char* what;
        bool replica;
        int flags;
        int tries;
    };
    const Case cases[] = {
        {"an owner's step has five tries", false, 0, 5},
        {"a locked step of an owner answers one contact and tries once more", false, _MovingItem::kMoveLocked,
         2},
        {"a locked step of a guest copy tries once", true, _MovingItem::kMoveLocked, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeBall* ball = c.replica ? new ProbeBall(scene, 5003, qvVector(0, 0, 10), 0.5f)
                                    : new ProbeBall(scene, qvVector(0, 0, 10), 0.5f);
        ball->alwaysHit = true;
        ball->V = qvVector(0, 0, -3);
        ball->savePrevState();
        ball->make_new_Pos();
        EXPECT_EQ(ball->Move(0.02f, c.flags), 1);
        EXPECT_EQ(ball->tries, c.tries);
        // No try was free, so the pose must be the one savePrevState stored, and both step marks
        // must be cleared or the body would still count as inside a step.
        expectSameMatrix(ball->M, ball->prevM);
        EXPECT_EQ(ball->MI.locked, 0);
        EXPECT_EQ(ball->MI.moving, 0);
        // The next case puts its ball at the same point, so this one has to be gone first.
        delete ball;
    }
}

TEST_F(MoveStepTest, ABodyInsideItsStepIsNotMovedAgain) {
    // A hit that the body's own step caused may come back to it from the
    // body it hit; the step in progress is left alone.
    auto* ball = new ProbeBall(scene, qvVector(0, 0, 10), 0.5f);
    ball->savePrevState();
    ball->make_new_Pos();
    int result = 0;
    // Opens a step by hand, which puts the ball in the state it has while its own Move is still
    // running.
    ASSERT_EQ(ball->MoveItem_1(0, &result), 1);
    // A count set by hand shows whether the inner Move touches the bookkeeping of the open step:
    // it must still be 2 afterwards.
    ball->MI.count = 2;
    const qvMatrix before = ball->M;
    EXPECT_EQ(ball->Move(0.02f, _MovingItem::kMoveLocked), 0);
    EXPECT_EQ(ball->tries, 0);
    EXPECT_EQ(ball->MI.count, 2);
    EXPECT_EQ(ball->MI.locked, 0);
    expectSameMatrix(ball->M, before);
}

TEST_F(MoveStepTest, AStepWithoutTimeLeavesTheBodyWhereItIs) {
    auto* ball = new ProbeBall(scene, qvVector(0, 0, 0.5f), 0.5f);
    ball->V = qvVector(2, 0, -1);
    const qvMatrix before = ball->M;
    // The step is zeroed before make_new_Pos, so no displacement is planned either.
    scene.world.frameStep = 0;
    ball->savePrevState();
    ball->make_new_Pos();
    EXPECT_EQ(ball->Move(0, 0), 0);
    // The ball touches the road and its velocity points into it, yet no collision is asked for, so
    // there is no bounce and V stays as it was.
    EXPECT_EQ(ball->tries, 0);
    expectSameMatrix(ball->M, before);
    expectNear(ball->V, qvVector(2, 0, -1));
}

TEST_F(MoveStepTest, ABodyRestsOnTheFloorButNotOnAnotherBody) {
    // With radius 0.5 the ball starts 0.0005 above the road, close enough for a single frame to
    // put it to rest.
    auto* lower = new TestBall(scene, qvVector(0, 0, 0.5005f), 0.5f, 1, "lower");
    scene.frame();
    EXPECT_EQ(lower->restFlag, 1);
    EXPECT_EQ(lower->scheduled, 0);
    expectSameMatrix(lower->M, lower->prevM);
    EXPECT_EQ(lower->pendingActivations(), 0);

    // A ball dropped onto it touches a moving body: it does not rest there.
    auto* upper = new TestBall(scene, qvVector(0, 0, 1.56f), 0.5f, 1, "upper");
    // The gap to close is small: the lower ball's top is at 1.0005 and the upper one's underside
    // at 1.06, about 0.06 apart.
    int frames = 0;
    while (frames++ < 50 && !(upper->out.stepContacts & _MovingItem::kStepItem)) scene.frame();
    // The counter goes up before the contact is looked at, so on a contact it is one more than the
    // frames run, and without one it ends at 51.
    ASSERT_LT(frames, 50);
    EXPECT_EQ(upper->contactPartner(upper->contactRecord), lower);
    EXPECT_EQ(upper->restFlag, 0);
    EXPECT_EQ(upper->scheduled, 1);
    // The hit woke the lower ball.
    EXPECT_EQ(lower->scheduled, 1);
    EXPECT_EQ(lower->pendingActivations(), 1);
}

TEST_F(MoveStepTest, TheSpinIsSoftlyLimitedAtTheEndOfAStep) {
    // Each pair is the spin about z before the step and the one expected after it. The loss grows
    // with the spin: 4 loses nothing, 15 loses 5 and 40 loses 20.
    const float cases[][2] = {{40, 20}, {15, 10}, {4, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        auto* ball = new ProbeBall(scene, qvVector(0, 0, 80), 0.5f);
        ball->set_wMP(rotate(mulComponents(ball->inertia, qvVector(0, 0, c[0])), ball->M), nullptr);
        ball->savePrevState();
        ball->make_new_Pos();
        ball->Move(0.02f, 0);
        expectNear(ball->iW, qvVector(0, 0, c[1]), 1e-3f);
        // The limit has to change iW and wMP together; if only one were cut, the next step would
        // start from a spin that does not fit its momentum.
        expectNear(ball->wMP, rotate(mulComponents(ball->inertia, ball->iW), ball->M), 1e-4f);
        delete ball;
    }
}

TEST_F(MoveStepTest, TheGroundIsAskedAgainOnlyAwayFromItsCachedPoint) {
    auto* ball = new ProbeBall(scene, qvVector(0, 0, 3), 0.5f);
    // Nothing has asked for the ground yet in this test: construction alone has already filled the
    // cache.
    expectNear(ball->groundPoint, qvVector(0, 0, 0));
    expectNear(ball->groundNormal, unitZ);
    // Within the cache distance (squared distance below 1.5 radius) the
    // cached normal is answered, whatever it is.
    ball->groundNormal = qvVector(0, 1, 0);
    // The limit is 1.5 × 0.5 = 0.75 on the squared distance. 0.8 squared is 0.64, so the planted
    // normal comes back; 0.9 squared is 0.81, so the ground is looked up again and the cache is
    // overwritten.
    ball->groundPoint = ball->M.row[3] - qvVector(0, 0, 0.8f);
    expectNear(ball->findGroundPoint(), qvVector(0, 1, 0));
    ball->groundPoint = ball->M.row[3] - qvVector(0, 0, 0.9f);
    expectNear(ball->findGroundPoint(), unitZ);
    expectNear(ball->groundPoint, qvVector(0, 0, 0));
    // Beyond ten radii the second, longer probe finds it.
    ball->setM(scene.room, translationMatrix(0, 0, 40));
    // A cached point this far off cannot be used, and the zeroed normal makes sure that a right
    // answer comes from the new probe. Ten radii are 5 here, while the road is 40 below.
    ball->groundPoint = qvVector(0, 0, 1000);
    ball->groundNormal = qvVector();
    expectNear(ball->findGroundPoint(), unitZ);
}

TEST_F(MoveStepTest, SegmentStepQueryMeasuresTheFreeShare) {
    auto* ball = new ProbeBall(scene, qvVector(0, 0, 1), 0.5f);
    NodeQuery q;
    float ts = 1, depth = 0;
    EXPECT_EQ(segmentStepQuery(ball, translationMatrix(0, 0, -3), &ts, &depth, q), 1);
    // The segment runs from z = 1 down to -3, a length of 4, and meets the road after 1: the free
    // share is 1 / 4 = 0.25 and the depth is the remaining 3.
    EXPECT_NEAR(ts, 0.25f, 1e-4f);
    EXPECT_NEAR(depth, 3, 1e-4f);
    // ts is both input and output, and the hit above has shortened it, so it goes back to 1 before
    // each new query.
    ts = 1;
    EXPECT_EQ(segmentStepQuery(ball, translationMatrix(0, 0, 3), &ts, &depth, q), 0);
    EXPECT_EQ(ts, 1);
    // Starting on the road: the hit has no length to measure.
    ball->setM(scene.room, translationMatrix(0, 0, 0));
    ts = 1;
    // A start on the surface has its own answer, 2 instead of 1, and leaves no free share of the
    // step.
    EXPECT_EQ(segmentStepQuery(ball, translationMatrix(0, 0, -1), &ts, &depth, q), 2);
    EXPECT_EQ(ts, 0);
}

TEST_F(MoveStepTest, ABodyCarriedThroughAPortalChangesRoom) {
    RoomNode* next = scene.road.scene.cluster("room0002");
    scene.road.scene.addSquare(scene.road.scene.road(next), 30, 0, 0, 20);
    scene.road.scene.addPortal(scene.room, next, {10, 10, -5}, {10, -10, 5});
    auto* ball = new ProbeBall(scene, qvVector(9.5f, 0, 3), 0.25f);
    ball->set_V(qvVector(20, 0, 0), "test");
    // At 20 per second and 0.02 a frame the ball gains 0.4 each time: 9.5, 9.9, 10.3, 10.7. It
    // crosses the portal plane x = 10 in the second frame.
    for (int i = 0; i < 3; ++i) scene.frame();
    EXPECT_GT(ball->M.row[3].x, 10);
    EXPECT_EQ(ball->room, next);
    EXPECT_EQ(ball->refNode.parent, next);
    EXPECT_EQ(ball->roomName[0], 0);
}

// A body with four collision points at the corners of a square below it.
class Cornered : public TestBall {
public:
    using TestBall::TestBall;
    // The heights differ on purpose, -0.5 twice, then -0.4 and -0.2, so that one plane can touch
    // some of the points and miss the others.
    int activeCollisionPoints(qvVector* out) const override {
        const qvVector corners[] = {{1, 1, -0.5f}, {-1, 1, -0.5f}, {-1, -1, -0.4f}, {1, -1, -0.2f}};
        for (int i = 0; i < 4; ++i) out[i] = corners[i];
        return 4;
    }
};

TEST_F(MoveStepTest, CollisionPointsOnAContactPlaneAreCounted) {
    auto* body = new Cornered(scene, qvVector(0, 0, 3), 0.5f);
    float minDist = 0;
    int flags[_MovingItem::kMaxCollisionPoints];
    float dists[_MovingItem::kMaxCollisionPoints];
    const qvMatrix at = translationMatrix(0, 0, 0.5f);
    // Raised by 0.5 the points are at heights 0, 0, 0.1 and 0.3 over the plane through the origin.
    // Only the first two count; the third shows its 0.1 in dists.
    EXPECT_EQ(countPointsBelow(body, at, qvVector(), unitZ, &minDist, flags, dists), 2);
    EXPECT_EQ(flags[0] + flags[1], 2);
    EXPECT_EQ(flags[2] + flags[3], 0);
    EXPECT_NEAR(dists[2], 0.1f, 1e-5f);
    EXPECT_NEAR(minDist, 0, 1e-5f);
    // The body has four points, so slot 4 belongs to none and holds the default of 1.
    EXPECT_EQ(dists[4], 1);
    EXPECT_EQ(countPointsBelow(body, translationMatrix(0, 0, 5), qvVector(), unitZ, &minDist, flags, dists),
              0);
    EXPECT_EQ(minDist, 1);  // never more than 1
    // Only a box counts its points against its last contact.
    body->contactRecord.hitNormal = unitZ;
    EXPECT_EQ(countBoxPointsBelowContact(body, at, &minDist, dists), 0);
    body->shape = _MovingItem::kShapeBox;
    EXPECT_EQ(countBoxPointsBelowContact(body, at, &minDist, dists), 2);
}

TEST(RelativeMotion, GivesTheStepsDisplacementAndRotationVector) {
    const qvMatrix old = multiplyMatrix(rotationZ(0.7f), translationMatrix(3, 4, 5));
    const qvVector axes[] = {{0.02f, 0, 0}, {0, -0.03f, 0}, {0, 0, 0.05f}, {0.01f, 0.02f, -0.015f}};
    for (const qvVector& w : axes) {
        // The pose is built as a body step is: turn about the body's own origin, old pose, then a
        // shift of 1 along x. relativeMotion has to recover both w and that shift from the two
        // poses.
        const qvMatrix moved = multiplyMatrix(
            multiplyMatrix(rotationAboutLine(zeroVector, w, length(w)), old), translationMatrix(1, 0, 0));
        qvVector d, angles;
        relativeMotion(moved, old, inverse(old), &d, &angles);
        expectNear(d, qvVector(1, 0, 0));
        expectNear(angles, w, 2e-4f);
    }
}

TEST(BallScenario, ADroppedBallBouncesToHalfItsHeightAndRests) {
    movingtest::FakeMovingWorld fake;
    MovingScene scene(0.01);
    const float r = 0.2f;
    // The centre starts at 2 + r, so the underside falls exactly 2.
    auto* ball = new TestBall(scene, qvVector(0, 0, 2 + r), r);
    ASSERT_EQ(ball->wallRestitution, 0.5f);
    float peak = 0;
    bool bounced = false;
    int frames = 0;
    for (; frames < 1000 && ball->scheduled; ++frames) {
        const float before = ball->V.z;
        scene.frame();
        // A bounce shows as V.z turning from negative to positive within one frame. The top of the
        // flight is the opposite change, and peak == 0 lets only the first one be recorded,
        // measured under the ball.
        if (!bounced && before < 0 && ball->V.z > 0) bounced = true;
        if (bounced && peak == 0 && before > 0 && ball->V.z <= 0) peak = ball->M.row[3].z - r;
    }
    // Half the speed is left after the hit, and height goes with the square of speed: 0.5 × 0.5 ×
    // 2 = 0.5, the middle of these bounds.
    EXPECT_GT(peak, 0.45f);
    EXPECT_LT(peak, 0.55f);
    // At rest on the road: asleep, no longer scheduled, lying on it.
    EXPECT_LT(frames, 1000);
    EXPECT_EQ(ball->restFlag, 1);
    EXPECT_EQ(ball->pendingActivations(), 0);
    EXPECT_NEAR(ball->M.row[3].z, r, 0.02f);
    // A sleeping ball must not be run at all, so ten more frames may not raise its run counter.
    const int runs = ball->runs;
    scene.frames(10);
    EXPECT_EQ(ball->runs, runs);
}

}  // namespace
