// The collision of a moving box in a try: the quick bounds test, the
// earliest contact with the road and its coplanar mean, two boxes against
// each other in both directions, and the far-contact report.
#include "moving/box_collision.h"

#include <gtest/gtest.h>

#include <cmath>

#include "moving/col_node_arr.h"
#include "moving/moving_box.h"
#include "moving/tests/moving_test_support.h"

namespace {

using movingtest::expectNear;
using testkit::MovingScene;
using testkit::TestCrate;

class BoxCollisionTest : public ::testing::Test {
protected:
    movingtest::FakeMovingWorld fake;
    MovingScene scene{0.02};
};

TEST_F(BoxCollisionTest, TheBoundsRejectOnlySegmentsWhollyBesideTheBoxInXOrY) {
    TestCrate* c = new TestCrate(scene, qvVector(10, 0, 5));  // bounds ±0.5
    struct Case {
        qvVector a, b;
        int result;
    } cases[] = {
        {{9, 0.52f, 5}, {11, 0.52f, 5}, 0},     // beyond the greatest y
        {{9, -0.52f, 5}, {11, -0.6f, 5}, 0},    // below the least y
        {{9.47f, -2, 5}, {9.48f, 2, 5}, 0},     // below the least x
        {{10.52f, -2, 5}, {10.6f, 2, 5}, 0},    // beyond the greatest x
        {{9, 0.505f, 5}, {11, 0.505f, 5}, 1},   // within the margin
        {{10, 0, 50}, {10, 0, 60}, 1},          // z is not tested
        {{9.2f, 0.3f, 5}, {9.6f, 1.2f, 5}, 1},  // beside a corner, still 1
        {{9, 1, 5}, {11, -1, 5}, 1},
    };
    for (const Case& k : cases) EXPECT_EQ(boundsStraddle(c, k.a, k.b), k.result) << k.a.x << " " << k.a.y;
    delete c;
}

TEST_F(BoxCollisionTest, AFallingBoxMeetsTheRoadAtTheMeanOfItsCorners) {
    TestCrate* c = new TestCrate(scene, qvVector(0, 0, 0.6f));
    c->boxPointKind[1] = 3;  // the chosen corner (the first of the four) reports kind 0
    NodeQuery q;
    float ts = 0.8f, depth = 0;
    const int r = c->pointCollision(translationMatrix(0, 0, 0.4f), &ts, &depth, &q, 0);
    EXPECT_EQ(r, kBoxHitWorld);
    EXPECT_NEAR(ts, 0.8f * 0.5f, 1e-4f);  // the world entries keep no back-off
    expectNear(q.hitPoint, qvVector(0, 0, 0));
    expectNear(q.hitNormal, qvVector(0, 0, 1));
    EXPECT_NEAR(depth, 0.1f, 1e-4f);

    // Tilted about y, the corners meet the road one after the other: the
    // earliest decides the share, the mean leans toward it.
    c->M = multiplyMatrix(rotationY(0.1f), translationMatrix(0, 0, 0.7f));
    c->invM = inverse(c->M);
    const qvMatrix tried = multiplyMatrix(rotationY(0.1f), translationMatrix(0, 0, 0.5f));
    ts = 1;
    ASSERT_NE(c->pointCollision(tried, &ts, &depth, &q, 0) & kBoxHitWorld, 0);
    EXPECT_NEAR(ts, (0.7f - 0.5f * (std::cos(0.1f) + std::sin(0.1f))) / 0.2f, 1e-4f);
    EXPECT_GT(q.hitPoint.x, 0.0f);  // the low corners lie toward +x
    EXPECT_NEAR(q.hitPoint.z, 0, 1e-4f);

    // Free motion: 0 and ts untouched; the ball points were switched on by
    // the contacts before.
    ts = 0.7f;
    EXPECT_EQ(c->pointCollision(translationMatrix(0, 0, 3), &ts, &depth, &q, 0), 0);
    EXPECT_FLOAT_EQ(ts, 0.7f);
    delete c;
}

TEST_F(BoxCollisionTest, TheChosenPointReportsItsKind) {
    TestCrate* c = new TestCrate(scene, qvVector(0, 0, 0.6f));
    c->boxPointKind[0] = 1;
    NodeQuery q;
    float ts = 1, depth = 0;
    // Tilted so that corner 0 (−x, −y, −z) is the lowest.
    c->M = multiplyMatrix(multiplyMatrix(rotationY(-0.1f), rotationX(0.1f)), translationMatrix(0, 0, 0.75f));
    c->invM = inverse(c->M);
    const qvMatrix tried =
        multiplyMatrix(multiplyMatrix(rotationY(-0.1f), rotationX(0.1f)), translationMatrix(0, 0, 0.55f));
    const int r = c->pointCollision(tried, &ts, &depth, &q, 0);
    EXPECT_EQ(r, kBoxHitWorld | kBoxPointKind1);
    c->pointSet = 1;  // on the ball points no kind is reported
    c->nBallPoints = 0;
    ts = 1;
    EXPECT_EQ(c->pointCollision(tried, &ts, &depth, &q, 0), 0);
    delete c;
}

TEST_F(BoxCollisionTest, TwoBoxesMeetFromBothSidesAndTheNeighboursPointWinsATie) {
    TestCrate* a = new TestCrate(scene, qvVector(0, 0, 5));
    // Offset so that one corner of each lies inside the other's face.
    TestCrate* b = new TestCrate(scene, qvVector(1.05f, 0.1f, 5.1f), 1, 100, "other");
    a->findNeighbours();
    const qvMatrix tried = translationMatrix(0.1f, 0, 5);
    ColNodeArr arr;
    const int n = collideBoxNeighbours(a, tried, arr);
    EXPECT_EQ(n, 2);  // a corner each way
    int minus = 0, plus = 0;
    for (int i = 0; i < arr.cnt; ++i) {
        if (arr.hit[i] < 0) {
            ++minus;
            EXPECT_EQ(arr.word0[i], b);
            expectNear(arr.normal[i], qvVector(-1, 0, 0));
            movingtest::expectSameMatrix(arr.matrix[i], translationMatrix(-0.1f, 0, 0));
        } else if (arr.hit[i] > 0) {
            ++plus;
            EXPECT_EQ(arr.word0[i], b);
            EXPECT_NEAR(arr.point[i].x, 0.54f, 1e-4f);
        }
        EXPECT_NEAR(arr.fraction[i], 0.3f, 1e-3f);
    }
    EXPECT_EQ(minus, 1);
    EXPECT_EQ(plus, 1);
    EXPECT_EQ(a->pointContactFlags[7], _MovingBox::kPointTouched);
    EXPECT_EQ(a->pointContactFlags[5], 0);

    NodeQuery q;
    float ts = 1, depth = 0;
    const int r = a->pointCollision(tried, &ts, &depth, &q, 0);
    EXPECT_EQ(r, kBoxHitNeighbour | kBoxHitByNeighbour);
    EXPECT_NEAR(ts, 0.3f, 1e-3f);
    expectNear(q.hitNormal, qvVector(-1, 0, 0));
    EXPECT_EQ(q.hitOwner, b->queryOwner());
    movingtest::expectSameMatrix(q.matrix, translationMatrix(-0.1f, 0, 0));
    // Out of reach the neighbours are not asked.
    b->M.row[3].x = 5;
    b->invM = inverse(b->M);
    a->findNeighbours();
    ColNodeArr none;
    EXPECT_EQ(collideBoxNeighbours(a, tried, none), 0);
    EXPECT_EQ(none.cnt, 0);
    delete b;
    delete a;
}

// A small body just out of reach comes first in the list; a larger one
// beyond it, whose own radius reaches the box, is still asked.
TEST_F(BoxCollisionTest, ALargerNeighbourBeyondOneOutOfReachIsStillMet) {
    TestCrate* a = new TestCrate(scene, qvVector(0, 0, 5));
    TestCrate* small = new TestCrate(scene, qvVector(0, 1.3f, 5), 0.2f, 10, "small");
    TestCrate* large = new TestCrate(scene, qvVector(1.7f, 0, 5), 2, 1000, "large");
    a->findNeighbours();
    ASSERT_EQ(a->neighbours[0], small);
    ASSERT_EQ(a->neighbours[1], large);
    const float smallReach = a->out.collisionRadius + small->out.collisionRadius;
    const float largeReach = a->out.collisionRadius + large->out.collisionRadius;
    ASSERT_GT(a->neighbourDist2[0], smallReach * smallReach);
    ASSERT_LT(a->neighbourDist2[1], largeReach * largeReach);

    // The box moves 0.4 toward the large one, whose face stands 0.2 away.
    const qvMatrix tried = translationMatrix(0.4f, 0, 5);
    ColNodeArr arr;
    EXPECT_GT(collideBoxNeighbours(a, tried, arr), 0);
    for (int i = 0; i < arr.cnt; ++i) {
        if (!arr.hit[i]) continue;
        EXPECT_EQ(arr.word0[i], large);
    }
    NodeQuery q;
    float ts = 1, depth = 0;
    EXPECT_NE(a->pointCollision(tried, &ts, &depth, &q, 0) & kBoxHitNeighbour, 0);
    EXPECT_EQ(q.hitOwner, large->queryOwner());
    EXPECT_LT(ts, 1.0f);
    delete large;
    delete small;
    delete a;
}

TEST(BoxCollisionDeathTest, AContactFarOutStopsTheProgramWithBothBodies) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    movingtest::FakeMovingWorld fake;
    MovingScene scene;
    auto* a = new TestCrate(scene, qvVector(10003, 0, 5));
    auto* b = new TestCrate(scene, qvVector(10005, 0, 5), 1, 100, "far");
    a->add_col_point(0, qvVector(), 0);  // the centre runs into b's node
    ColNodeArr arr;
    EXPECT_EXIT(try_box_node_arr(a, translationMatrix(10004.8f, 0, 5), arr, b, 1), testing::ExitedWithCode(1),
                "");
    const std::string log = dir.read("warn.log");
    EXPECT_NE(log.find("try_box_node_arr \n  col.p=10004.500000"), std::string::npos);
    EXPECT_NE(log.find("\ncrate \n  V1="), std::string::npos);
    EXPECT_NE(log.find("\nfar \n  V2="), std::string::npos);
    EXPECT_NE(log.find("minodeMb3d="), std::string::npos);
    delete b;
    delete a;
}

}  // namespace
