// The point sweep of a moving box: from the centre to the points, from the
// current pose to a tried one, the vehicles' plane that spares the object
// test, a full contact array, and the deepest penetration.
#include "moving/box_sweep.h"

#include <gtest/gtest.h>

#include "moving/col_node_arr.h"
#include "moving/moving_box.h"
#include "moving/tests/moving_test_support.h"
#include "testkit/fixture_road.h"

namespace {

using movingtest::expectNear;
using testkit::FixtureRoad;
using testkit::MovingScene;
using testkit::TestCrate;

class BoxSweepTest : public ::testing::Test {
protected:
    movingtest::FakeMovingWorld fake;
    MovingScene scene{0.02};
};

TEST_F(BoxSweepTest, PointsBelowTheRoadAreFoundFromTheCentre) {
    TestCrate* c = new TestCrate(scene, qvVector(0, 0, 0.2f));  // bottom 0.3 deep
    ColNodeArr arr;
    EXPECT_EQ(sweepBoxPointsFromCentre(c, arr, 0), 4);
    ASSERT_EQ(arr.cnt, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(arr.hit[i], 1);
        EXPECT_EQ(arr.word5[i], i);  // the bottom corners come first
        EXPECT_NEAR(arr.depth[i], 0.3f, 1e-4f);
        EXPECT_NEAR(arr.fraction[i], 0.4f, 1e-4f);
        EXPECT_NEAR(arr.point[i].z, 0, 1e-4f);
        expectNear(arr.normal[i], qvVector(0, 0, 1));
        EXPECT_EQ(c->pointContactFlags[i], _MovingBox::kPointTouching);
        EXPECT_NEAR(c->pointContacts[i].hitPoint.z, 0, 1e-4f);
    }
    EXPECT_EQ(c->pointContactFlags[4], 0);
    expectNear(c->pointContacts[4].hitPoint, qvVector(0, 0, -1000));

    NodeQuery q;
    float depth = -1;
    ASSERT_EQ(findDeepestPenetration(c, q, &depth), 1);
    EXPECT_NEAR(depth, 0.3f, 1e-4f);
    expectNear(q.hitNormal, qvVector(0, 0, 1));
    c->M.row[3].z = 3;
    c->invM = inverse(c->M);
    EXPECT_EQ(findDeepestPenetration(c, q, &depth), 0);
    delete c;
}

TEST_F(BoxSweepTest, CornersJustOnTheRoadAreFoundAtNoDepthTheFirstOneReported) {
    TestCrate* c = new TestCrate(scene, qvVector(0, 0, 0.5f));
    NodeQuery q;
    float depth = -1;
    ASSERT_EQ(findDeepestPenetration(c, q, &depth), 1);
    EXPECT_EQ(depth, 0);
    expectNear(q.hitPoint, qvVector(-0.5f, -0.5f, 0));
    expectNear(q.hitNormal, qvVector(0, 0, 1));
    delete c;
}

TEST_F(BoxSweepTest, PointsThatCrossTheRoadOnTheirWayToTheTriedPose) {
    TestCrate* c = new TestCrate(scene, qvVector(0, 0, 0.6f));
    ColNodeArr arr;
    EXPECT_EQ(sweepBoxPointsToNewPose(c, translationMatrix(0, 0, 0.4f), arr, kSweepFromCentre), 4);
    ASSERT_EQ(arr.cnt, 4);
    EXPECT_NEAR(arr.fraction[0], 0.5f, 1e-4f);
    EXPECT_NEAR(arr.depth[0], 0.1f, 1e-4f);
    // Free motion records nothing (an unused entry stays to be overwritten).
    ColNodeArr free;
    EXPECT_EQ(sweepBoxPoints(c, translationMatrix(0, 0, 0.7f), free, 0), 0);
    EXPECT_EQ(free.cnt, 0);

    // No points: nothing at all.
    c->nBoxPoints = 0;
    ColNodeArr untouched;
    EXPECT_EQ(sweepBoxPoints(c, translationMatrix(0, 0, 0.4f), untouched, 0), 0);
    EXPECT_EQ(untouched.cnt, 0);
    EXPECT_EQ(untouched.fraction[0], 0);
    delete c;
}

TEST_F(BoxSweepTest, TheVehiclesPlaneSparesTheObjectTestButNotTheRoad) {
    // Four corners cross the wall on the way to the tried pose.
    const float x = FixtureRoad::wallX - 0.7f;
    TestCrate* c = new TestCrate(scene, qvVector(x, 0, 1));
    const qvMatrix tried = translationMatrix(x + 0.6f, 0, 1);
    struct Case {
        int flags;
        BoxAuxPlane plane;
        int hits;
    } cases[] = {
        {0, {}, 4},
        // A one-sided slab 20 thick, both ends more than 0.5 in front.
        {kSweepAuxPlane, {20, 0, {100, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0}, 0},
        // Too thin a slab: the objects are tested.
        {kSweepAuxPlane, {5, 0, {100, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0}, 4},
        // The height test: above 0.2 m along N × W, spared; below 10 m, not.
        {kSweepAuxPlane | kSweepAuxPlaneHeight, {5, 0.2f, {100, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0}, 0},
        {kSweepAuxPlane | kSweepAuxPlaneHeight, {5, 10, {100, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0}, 4},
        // N × W points down here: turned up, the same answer.
        {kSweepAuxPlane | kSweepAuxPlaneHeight, {5, 0.2f, {100, 0, 0}, {0, 1, 0}, {1, 0, 0}, 0}, 0},
        // Two-sided: the distances count on either side.
        {kSweepAuxPlane, {20, 0, {120, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1}, 0},
    };
    for (const Case& k : cases) {
        c->auxPlane = k.plane;
        ColNodeArr arr;
        EXPECT_EQ(sweepBoxPoints(c, tried, arr, k.flags), k.hits) << k.flags << " " << k.plane.halfThickness;
    }
    // The road is asked before the plane: a point below it still hits.
    TestCrate* low = new TestCrate(scene, qvVector(0, 0, 0.6f));
    low->auxPlane = cases[1].plane;
    low->auxPlane.point = qvVector(-20, 0, 0);
    ColNodeArr arr;
    EXPECT_EQ(sweepBoxPoints(low, translationMatrix(0, 0, 0.4f), arr, kSweepAuxPlane), 4);
    delete low;
    delete c;
}

TEST_F(BoxSweepTest, AFullArrayStopsTheSweepAndTheNextOneStartsAtTheFirstPoint) {
    TestCrate* c = new TestCrate(scene, qvVector(0, 0, 0.2f));
    ColNodeArr arr;
    arr.cnt = 62;
    EXPECT_EQ(sweepBoxPointsFromCentre(c, arr, 0), 1);
    EXPECT_EQ(arr.cnt, 63);
    EXPECT_EQ(arr.word5[62], 0);
    EXPECT_EQ(c->boxPointCursor, 0);
    EXPECT_EQ(sweepBoxPointsFromCentre(c, arr, 0), 0);
    EXPECT_EQ(arr.cnt, 63);
    ColNodeArr fresh;
    EXPECT_EQ(sweepBoxPointsFromCentre(c, fresh, 0), 4);
    EXPECT_EQ(fresh.word5[0], 0);
    delete c;
}

}  // namespace
