// Contact tests between bodies: a point in a box, a segment into a box,
// box against box, sphere and box, and the neighbour a box overlaps.
#include "moving/body_contact.h"

#include <gtest/gtest.h>

#include "moving/moving_box.h"
#include "moving/tests/moving_test_support.h"

namespace {

using movingtest::expectNear;
using testkit::MovingScene;
using testkit::TestBall;
using testkit::TestCrate;

// Unit crates: planes at ±0.5, inner radius 0.5, outer 0.866.
class BodyContactTest : public ::testing::Test {
protected:
    // The default height of 5 matches the z used in the points and positions below. The caller
    // owns the crate, and each test deletes it before the fixture tears the scene down.
    TestCrate* crate(float x, float y, float z = 5) { return new TestCrate(scene, qvVector(x, y, z)); }

    // Declared before the scene, so it is constructed first and destroyed last, and outlives the
    // scene.
    movingtest::FakeMovingWorld fake;
    MovingScene scene{0.02};
};

TEST_F(BodyContactTest, APointWithinTheToleranceTouchesTheFaceItIsNearestToLeave) {
    TestCrate* c = crate(10, 0);
    NodeQuery q;
    // The face stands at x = 10.5, so the point is 0.005 outside, within the 0.01 tolerance. The
    // reported contact is moved out to face plus tolerance, 10.51, and keeps the point's y and z.
    ASSERT_EQ(checkPMBintersection(qvVector(10.505f, 0.1f, 5), c, q, 0.01f), 1);
    expectNear(q.hitPoint, qvVector(10.51f, 0.1f, 5));
    expectNear(q.hitNormal, qvVector(1, 0, 0));
    EXPECT_EQ(q.hitOwner, c->queryOwner());
    // The query carries the box's inverse matrix, not its placement.
    movingtest::expectSameMatrix(q.matrix, c->getInvM());
    // Here the point is 0.02 beyond the face, twice the tolerance.
    EXPECT_EQ(checkPMBintersection(qvVector(10.52f, 0, 5), c, q, 0.01f), 0);
    // Deep inside, no face is nearer than the inner sphere: the first plane.
    ASSERT_EQ(checkPMBintersection(qvVector(10, 0, 5), c, q, 0.01f), 1);
    expectNear(q.hitNormal, qvVector(1, 0, 0));
    delete c;
}

TEST_F(BodyContactTest, ASegmentEntersABoxFromOutsideOrGoesFurtherInFromInside) {
    TestCrate* c = crate(0, 0);
    NodeQuery q;
    struct Case {
        qvVector a, b;
        int result;
        qvVector contact;
    } cases[] = {
        {{0.3f, 0, 5}, {2, 0, 5}, 0, {0.3f, 0, 5}},      // inside, on its way out
        {{0.3f, 0, 5}, {0, 0, 5}, 1, {0.3f, 0, 5}},      // inside, further in
        {{-2, 0, 5}, {-0.2f, 0, 5}, 1, {-0.51f, 0, 5}},  // from outside in
        {{-2, 0, 5}, {-2, 3, 5}, 0, {}},                 // beside it
    };
    for (const Case& k : cases) {
        // A start point already inside is itself the contact. From outside, the contact lies one
        // tolerance before the face: -0.5 - 0.01 = -0.51.
        EXPECT_EQ(segmentBoxContact(k.a, k.b, c, q, 0.01f), k.result) << k.a.x << " " << k.b.x;
        // The contact column counts only for rows that hit; in the others it is never compared.
        if (k.result) expectNear(q.hitPoint, k.contact);
    }
    delete c;
}

TEST_F(BodyContactTest, TwoBoxesTouchBySpheresOrPointsAndOtherwiseSayHowFarApart) {
    TestCrate* a = crate(0, 0);
    struct Case {
        qvVector b;
        int result;
        float s;
    } cases[] = {
        {{3, 0, 5}, 0, 0},         // the bounding spheres are apart
        {{0.9f, 0, 5}, 1, -0.5f},  // the inner spheres overlap
        {{1.2f, 0, 5}, 0, 0.2f},   // every point 0.2 or more outside
    };
    for (const Case& k : cases) {
        TestCrate* b = new TestCrate(scene, k.b);
        // No row expects 99, so a match shows that the call wrote s, even when the bounding
        // spheres already rule out contact.
        float s = 99;
        EXPECT_EQ(boxBoxContactNow(a, b, &s), k.result) << k.b.x;
        // At 1.2 the outer spheres still overlap (2 × 0.866 = 1.73), so the points decide, and the
        // nearest stands 1.2 - 0.5 - 0.5 = 0.2 outside.
        EXPECT_NEAR(s, k.s, 1e-5f) << k.b.x;
        EXPECT_EQ(collideBodiesNow(a, a->getM(), a->getInvM(), b, &s), k.result) << k.b.x;
        // The arguments are swapped here, so the answer must not depend on which box comes first.
        EXPECT_EQ(boxesOverlap(b, a), k.result) << k.b.x;
        delete b;
    }
    // A corner of one inside the other, the centres apart.
    TestCrate* b = crate(0.8f, 0.8f);
    float s = 0;
    EXPECT_EQ(boxBoxContactNow(a, b, &s), 1);
    // The centres are 1.13 apart, more than the inner radii's sum of 1. The corner of b at (0.3,
    // 0.3) is 0.2 inside in x and y, but level with a's top or bottom face because both centres
    // have z = 5, so a depth of exactly 0 must pass too.
    EXPECT_LE(s, 0);
    EXPECT_EQ(boxesOverlap(a, b), 1);
    // A null body counts as no contact.
    EXPECT_EQ(collideBodiesNow(a, a->getM(), a->getInvM(), nullptr, &s), 0);
    EXPECT_EQ(boxesOverlap(a, nullptr), 0);
    EXPECT_EQ(boxesOverlap(nullptr, a), 0);
    delete b;
    delete a;
}

TEST_F(BodyContactTest, SpheresAndBoxesTouchInEitherOrder) {
    TestCrate* c = crate(0, 0);
    struct Case {
        qvVector ball;
        float radius;
        int result;
    } cases[] = {
        {{3, 0, 5}, 0.5f, 0},           // apart
        {{0.9f, 0, 5}, 0.5f, 1},        // inner spheres overlap
        {{0.7f, 0.7f, 5.7f}, 0.4f, 1},  // a corner within the ball
        {{0, 0.9f, 5}, 0.45f, 1},       // centre within its radius of a face
        {{0.95f, 0.95f, 5}, 0.43f, 0},  // near an edge, no corner within
    };
    for (const Case& k : cases) {
        auto* ball = new TestBall(scene, k.ball, k.radius);
        float s = 7;
        EXPECT_EQ(collideBodies(c, c->getM(), c->getInvM(), ball, ball->getM(), ball->getInvM(), &s),
                  k.result)
            << k.ball.x << " " << k.ball.y;
        // The same pair with box and ball exchanged must give the same result.
        EXPECT_EQ(collideBodies(ball, ball->getM(), ball->getInvM(), c, c->getM(), c->getInvM(), &s),
                  k.result);
        delete ball;
    }
    auto* b1 = new TestBall(scene, qvVector(0, 10, 5), 0.5f);
    auto* b2 = new TestBall(scene, qvVector(0, 10.9f, 5), 0.5f);
    auto* b3 = new TestBall(scene, qvVector(0, 12, 5), 0.5f);
    float s = 7;
    // The centres are 0.9 apart, under the radii's sum of 1; b3 is 2 away from b1 and misses.
    EXPECT_EQ(collideBodiesNow(b1, b1->getM(), b1->getInvM(), b2, &s), 1);
    EXPECT_EQ(collideBodiesNow(b1, b1->getM(), b1->getInvM(), b3, &s), 0);
    EXPECT_EQ(s, 7);  // spheres leave it alone
    delete b3;
    delete b2;
    delete b1;
    delete c;
}

TEST_F(BodyContactTest, ABoxWithoutPlanesHasNoInsideForPointsButHoldsEveryPointAndSphere) {
    // Entered before the box is queried, because the warning is read back from this directory's
    // log.
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    TestCrate* c = crate(0, 0);
    c->nColPlanes = 0;
    // The count was changed by hand, so the planes are brought up to date before the first query.
    c->updateCollisionPlanes();
    NodeQuery q;
    EXPECT_EQ(checkPMBintersection(qvVector(0, 0, 5), c, q, 0.01f), 0);
    // A second query of the same box, to show that the warning is not repeated.
    EXPECT_EQ(checkPMBintersection(qvVector(0.1f, 0, 5), c, q, 0.01f), 0);
    const std::string log = dir.read("warn.log");
    const size_t first = log.find("checkPMBintersection: the box \"crate\" has no collision planes");
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(log.find("checkPMBintersection", first + 1), std::string::npos);  // once
    // A point is rejected only by a plane it lies outside of; with no planes, even one 50 away is
    // held.
    EXPECT_EQ(containsPoint(c, qvVector(50, 0, 0)), 1);
    // The ball clears the box's usual shape: its centre is 1.2 away against 0.5 + 0.4 for the
    // inner spheres, and the nearest corner is about 0.99 from it. The contact therefore comes
    // from having no plane to keep the ball out.
    auto* ball = new TestBall(scene, qvVector(0, 1.2f, 5), 0.4f);  // no corner within
    float s = 0;
    EXPECT_EQ(boxSphereContact(c, c->getM(), c->getInvM(), ball, ball->getM(), ball->getInvM(), &s), 1);
    delete ball;
    delete c;
}

TEST_F(BodyContactTest, TheOverlappedNeighbourDependsOnItsShapeAndDetail) {
    TestCrate* c = crate(0, 0);
    struct Case {
        int detail;  // -1: a ball
        qvVector at;
        bool overlaps;
    } cases[] = {
        {3, {0.8f, 0.8f, 5}, true},  {3, {1.1f, 0, 5}, false},    {2, {0.8f, 0.8f, 5}, true},
        {1, {0.8f, 0.8f, 5}, false}, {0, {0.8f, 0.8f, 5}, false}, {-1, {0.7f, 0.7f, 5.3f}, true},
        {-1, {1.5f, 0, 5}, false},
    };
    // The same place, (0.8, 0.8), is tried at details 3, 2, 1 and 0, so the differing answers come
    // from the neighbour's detail alone; at 1 and 0 it is passed over.
    for (const Case& k : cases) {
        _MovingItem* other = nullptr;
        if (k.detail < 0) {
            other = new TestBall(scene, k.at, 0.4f);
        } else {
            auto* box = new TestCrate(scene, k.at);
            box->reset_Box_Collision_Detail(k.detail);
            other = box;
        }
        // The list has to be rebuilt once this row's body exists, since the overlap query is given
        // only the box and looks among its neighbours.
        c->findNeighbours();
        EXPECT_EQ(findOverlappingNeighbour(c), k.overlaps ? other : nullptr) << k.detail << " " << k.at.x;
        EXPECT_EQ(containsPoint(c, qvVector(0.49f, -0.49f, 5.49f)), 1);
        // The half side is 0.5 and containsPoint allows no 0.01 margin: 0.49 is inside, 0.51 is
        // not.
        EXPECT_EQ(containsPoint(c, qvVector(0.51f, 0, 5)), 0);
        // Removed before the next row, so that c has just one candidate neighbour at a time.
        delete other;
    }
    delete c;
}

}  // namespace
