// The neighbour list and the sphere collision of a moving item: the order
// of the six nearest, what is asked first, the free share of a try, and
// the sharp objects with their contact array.
#include "moving/sphere_collision.h"

#include <gtest/gtest.h>

#include "moving/col_node_arr.h"
#include "moving/tests/moving_test_support.h"
#include "render/group_nodes.h"
#include "render/node_query.h"

namespace {

using movingtest::expectNear;
using testkit::MovingScene;
using testkit::TestBall;

class SphereCollisionTest : public ::testing::Test {
protected:
    // The default radius of 0.5 enters most of the distances below: two such balls touch when
    // their centres are 1 apart.
    TestBall* ball(float x, float y, float z, float radius = 0.5f, const char* name = "ball") {
        return new TestBall(scene, qvVector(x, y, z), radius, 1, name);
    }

    movingtest::FakeMovingWorld fake;
    MovingScene scene{0.02};
    qvSpace post{"post"};
};

TEST_F(SphereCollisionTest, TheSixNearestAreSortedAndEqualDistancesKeepListOrder) {
    TestBall* centre = ball(0, 0, 50);
    // The squared distances are 9, 1, 4, 4, 25, 16, 36 and 49. The six smallest are kept, so the
    // balls at 6 and 7 drop out.
    const float xs[] = {3, 1, 2, -2, 5, 4, 6, 7};
    TestBall* at[8];
    for (int i = 0; i < 8; ++i) at[i] = ball(xs[i], 0, 50);
    centre->findNeighbours();
    // The list is walked newest first: -2 is met before 2.
    const TestBall* expected[] = {at[1], at[3], at[2], at[0], at[5], at[4]};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(centre->neighbours[i], expected[i]) << i;
    EXPECT_FLOAT_EQ(centre->neighbourDist2[0], 1);
    EXPECT_FLOAT_EQ(centre->neighbourDist2[5], 25);

    // With fewer than six others the rest stay empty.
    TestBall* lone = ball(0, 0, 50);
    // Deleted bodies leave the list of moving items, so `lone` can find only `centre`, which lies
    // at the same place.
    for (TestBall* b : at) delete b;
    lone->findNeighbours();
    EXPECT_EQ(lone->neighbours[0], centre);
    for (int i = 1; i < 6; ++i) {
        EXPECT_EQ(lone->neighbours[i], nullptr);
        // An empty slot has a null pointer and the distance 100000, larger than any real entry
        // here.
        EXPECT_EQ(lone->neighbourDist2[i], 100000);
    }
}

TEST_F(SphereCollisionTest, ARoadIsReportedBeforeANearerBody) {
    TestBall* a = ball(0, 0, 2);
    TestBall* b = ball(0, 0, 1.2f, 0.2f, "b");
    a->findNeighbours();
    a->out.V = qvVector(0, 0, -100);  // within reach of its neighbours
    NodeQuery q;
    float ts = 1, depth = 0;
    // The ball would meet b after 0.1 of its way, but the road is asked first and its answer ends
    // the search. The centre may fall from 2 to 0.5, which is 1.5 of the 4 tried; at -2 the ball
    // is 2.5 too deep.
    EXPECT_EQ(sphereCollision(a, translationMatrix(0, 0, -2), &ts, &depth, q, 0), kSphereRoad);
    expectNear(q.hitPoint, qvVector(0, 0, 0));
    EXPECT_NEAR(ts, 1.5f / 4, 1e-3f);
    EXPECT_NEAR(depth, 2.5f, 1e-3f);

    // Short of the road the body is what it hits.
    ts = 1;
    // At 0.8 the centre stays above 0.5, so the road is clear. The gap to b is 0.8 - (0.5 + 0.2) =
    // 0.1 of a way of 1.2.
    EXPECT_EQ(sphereCollision(a, translationMatrix(0, 0, 0.8f), &ts, &depth, q, 0), kSphereItem);
    EXPECT_EQ(validMovingItem(q.hitOwner), b);
    EXPECT_NEAR(ts, 0.1f / 1.2f, 1e-3f);
}

TEST_F(SphereCollisionTest, ATryWithoutLengthHasNoFreeShare) {
    TestBall* a = ball(0, 0, 5);
    ball(0, 0, 5.8f, 0.5f, "overlapping");
    a->findNeighbours();
    NodeQuery q;
    float ts = 1, depth = 0;
    // The centres are 0.8 apart and the radii add up to 1, so the balls already overlap. Start and
    // end of the try are the same, and the share must come out as 0 and not as a division by zero
    // length.
    EXPECT_EQ(sphereCollision(a, a->M, &ts, &depth, q, 0), kSphereItem);
    EXPECT_EQ(ts, 0);
}

TEST_F(SphereCollisionTest, NeighboursAreNotLookedForPastAnEmptySlot) {
    TestBall* a = ball(0, 0, 5);
    TestBall* far = ball(30, 0, 5, 0.5f, "far");
    TestBall* b = ball(1.2f, 0, 5, 0.5f, "b");
    a->findNeighbours();
    a->out.V = qvVector(50, 0, 0);
    a->neighbours[0] = far;
    a->neighbourDist2[0] = 900;
    // The walk over the slots ends at the first null one, so b in slot 2 is not seen. Code that
    // fills the list must leave no gaps.
    a->neighbours[1] = nullptr;
    a->neighbours[2] = b;
    a->neighbourDist2[2] = 1.44f;
    NodeQuery q;
    // The gap to b is 1.2 - 1 = 0.2, so a step of 0.3 would reach it; only the empty slot prevents
    // the hit.
    const qvVector from = a->M.row[3], to = from + qvVector(0.3f, 0, 0);
    EXPECT_EQ(collideNeighbours(a, from, to, translationMatrix(to), q), 0);
    // The same body in slot 1 is found, which shows that the gap alone made the difference.
    a->neighbours[1] = b;
    a->neighbourDist2[1] = 1.44f;
    EXPECT_NE(collideNeighbours(a, from, to, translationMatrix(to), q) & kCollideHit, 0);
    EXPECT_EQ(validMovingItem(q.hitOwner), b);
}

TEST_F(SphereCollisionTest, ASharpPointOnTheWayIsAContactUnlessLeftOut) {
    TestBall* a = ball(0, 0, 5);
    fake.addSharp(&post, nullptr, {qvVector(0.6f, 0, 5)});
    NodeQuery q;
    float ts = 1, depth = 0;
    const qvMatrix tried = translationMatrix(0.5f, 0, 5);
    // The flag skips the sharp objects entirely: the search count stays 0, so this is more than a
    // contact being dropped afterwards.
    EXPECT_EQ(a->pointCollision(tried, &ts, &depth, &q, _MovingItem::kMoveNoSharp), kSphereFree);
    EXPECT_EQ(fake.sharpSearches, 0);

    EXPECT_EQ(a->pointCollision(tried, &ts, &depth, &q, 0), kSphereSharp);
    EXPECT_EQ(fake.sharpSearches, 1);
    EXPECT_NE(a->collisionFlags & _MovingItem::kSharpContact, 0);
    expectNear(q.hitPoint, qvVector(0.5f, 0, 5));
    expectNear(q.hitNormal, qvVector(-1, 0, 0));
    EXPECT_EQ(q.hitOwner, nullptr);
    // Tried at x = 0.5, the ball reaches to 1.0, which is 0.4 past the point at 0.6.
    EXPECT_NEAR(depth, 0.4f, 1e-4f);
    EXPECT_EQ(ts, 0);  // the contact lies behind the start along the normal
}

TEST_F(SphereCollisionTest, TheContactArrayRecordsEveryPathTested) {
    TestBall* a = ball(0, 0, 5);
    fake.addSharp(&post, nullptr, {qvVector(0.6f, 0, 5), qvVector(0.6f, 1.5f, 5), qvVector(0.6f, 3, 5)});
    ColNodeArr arr;
    EXPECT_EQ(arr.cnt, 0);
    EXPECT_EQ(collideSharpObjects(a, translationMatrix(0.5f, 0, 5), arr), 1);
    // The second point passes 1.5 from the centre and misses, yet it is recorded with hit 0 and
    // fraction 1. Callers must therefore look at `hit` and not only at the count.
    ASSERT_EQ(arr.cnt, 2);
    EXPECT_EQ(arr.hit[0], 1);
    // Seen from the ball, the point moves from 0.6 to 0.1 and meets the surface at 0.5: 0.1 of a
    // way of 0.5.
    EXPECT_NEAR(arr.fraction[0], 0.2f, 1e-4f);
    expectNear(arr.point[0], qvVector(0.5f, 0, 5));
    expectNear(arr.normal[0], qvVector(-1, 0, 0));
    EXPECT_NEAR(arr.depth[0], 0.4f, 1e-4f);
    expectNear(arr.matrix[0].row[0], unitX);
    EXPECT_EQ(arr.hit[1], 0);
    EXPECT_EQ(arr.fraction[1], 1);  // the third point lies beyond the reach

    // A sharp sphere: its contact is taken at the sphere's centre.
    ColNodeArr spheres;
    // The two positions are the sharp sphere's path relative to the body. Contact comes when the
    // centres are 0.5 + 0.1 = 0.6 apart, again 0.1 of 0.5.
    EXPECT_EQ(try_SharpSphere_col_Node_arr(qvVector(0.7f, 0, 5), qvVector(0.2f, 0, 5), 0.1f, spheres, a), 1);
    EXPECT_NEAR(spheres.fraction[0], 0.2f, 1e-4f);
    expectNear(spheres.point[0], qvVector(0.5f, 0, 5));
    EXPECT_NEAR(spheres.depth[0], 0.4f, 1e-4f);

    // A body that is neither a ball nor a box moving as a box stands for a
    // sphere of its third clearance around its collision centre.
    a->shape = _MovingItem::kShapeBox;
    a->out.clearance3 = 0.3f;
    ColNodeArr other;
    EXPECT_EQ(try_SharpPoint_col_Node_arr(qvVector(0.6f, 0, 5), qvVector(0.1f, 0, 5), other, a), 1);
    expectNear(other.point[0], qvVector(0.3f, 0, 5));
    // With a radius of 0.3 the point travels from 0.6 to 0.3 before it touches, 0.3 of a way of
    // 0.5.
    EXPECT_NEAR(other.fraction[0], 0.6f, 1e-4f);
}

TEST_F(SphereCollisionTest, ASharpObjectWithAnEventHandsItToTheBody) {
    TestBall* a = ball(0, 0, 5);
    fake.addSharp(&post, &post, {qvVector(0.6f, 0, 0)});
    fake.setEvent(4, {});
    // The sharp point is given in the node's own frame, so this matrix places it at (0.6, 0, 5),
    // where the earlier tests have it.
    post.setMatrix(translationMatrix(0, 0, 5), qvSpace::kAbsolute);
    ColNodeArr arr;
    // An event is told apart from a plain contact by -1 instead of 1. The body keeps the event's
    // subtype, node, parameter and point for whoever handles it later.
    EXPECT_EQ(collideSharpObjects(a, translationMatrix(0.5f, 0, 5), arr), -1);
    EXPECT_EQ(a->eventSubtype, 4);
    EXPECT_EQ(a->eventNode, &post);
    EXPECT_EQ(a->eventParam, &post);
    expectNear(a->eventPoint, qvVector(0.5f, 0, 5));
    EXPECT_NE(a->collisionFlags & _MovingItem::kSharpContact, 0);
}

TEST(SphereCollisionDeathTest, AFullContactArrayStopsTheProgram) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    movingtest::FakeMovingWorld fake;
    MovingScene scene;
    auto* a = new TestBall(scene, qvVector(0, 0, 5), 0.5f);
    ColNodeArr arr;
    // One free entry is left. The path from 3 to 2 never touches the ball, but a tested path takes
    // an entry whether it hits or not.
    arr.cnt = 62;
    try_SharpPoint_col_Node_arr(qvVector(3, 0, 5), qvVector(2, 0, 5), arr, a);
    EXPECT_EQ(arr.cnt, 63);
    // The call runs in a child process, so the count here stays 63 and the sphere variant below
    // meets the same full array.
    EXPECT_EXIT(try_SharpPoint_col_Node_arr(qvVector(3, 0, 5), qvVector(2, 0, 5), arr, a),
                testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("warn.log").find("try_SharpPoint_col_Node_arr(): arr.cnt>=ARRCNT-1"),
              std::string::npos);
    EXPECT_EXIT(try_SharpSphere_col_Node_arr(qvVector(3, 0, 5), qvVector(2, 0, 5), 0.1f, arr, a),
                testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("warn.log").find("try_SharpSphere_col_Node_arr(): arr.cnt>=ARRCNT-1"),
              std::string::npos);
}

}  // namespace
