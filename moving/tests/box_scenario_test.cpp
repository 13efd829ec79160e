// Crates on the fixture road: dropped, released on an edge, and one dropped
// on another.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "moving/moving_box.h"
#include "moving/tests/moving_test_support.h"

namespace {

using testkit::MovingScene;
using testkit::TestCrate;

// The axis of the crate that stands most nearly upright: 1 when a face
// lies flat.
float flatness(const _MovingItem* c) {
    return std::max({std::fabs(c->M.row[0].z), std::fabs(c->M.row[1].z), std::fabs(c->M.row[2].z)});
}

class BoxScenarioTest : public ::testing::Test {
protected:
    movingtest::FakeMovingWorld fake;
    MovingScene scene{0.02};
};

TEST_F(BoxScenarioTest, ACrateDroppedOntoTheRoadLandsFlatAndRests) {
    auto* c = new TestCrate(scene, qvVector(0, 0, 1.5f));  // its bottom 1 m up
    c->start();
    scene.frames(150);  // 3 s
    EXPECT_EQ(c->restFlag, 1);
    EXPECT_NEAR(c->M.row[3].z, 0.5f, 0.01f + 1e-4f);
    EXPECT_GT(flatness(c), 0.999f);
    delete c;
}

TEST_F(BoxScenarioTest, ACrateReleasedOnAnEdgeTipsOntoAFace) {
    const qvMatrix onEdge = multiplyMatrix(rotationY(0.6f), translationMatrix(0, 0, 0.72f));
    auto* c = new TestCrate(scene, onEdge);
    c->start();
    scene.frames(250);
    EXPECT_GT(flatness(c), 0.999f);
    EXPECT_NEAR(c->M.row[3].z, 0.5f, 0.02f);
    delete c;
}

TEST_F(BoxScenarioTest, ACrateDroppedOnAnotherRestsOnTopOfIt) {
    auto* lower = new TestCrate(scene, qvVector(0, 0, 0.51f), 1, 100, "lower");
    // Off the lower one's faces: side faces in one plane give a sinking
    // corner no face to come in through.
    auto* upper = new TestCrate(scene, qvVector(0.1f, 0.05f, 2.5f), 1, 100, "upper");
    lower->start();
    upper->start();
    float lowest = 10;
    for (int i = 0; i < 200; ++i) {
        scene.frame();
        lowest = std::min(lowest, upper->M.row[3].z);
    }
    EXPECT_GT(lowest, 1.0f - 0.05f);  // never through the lower one
    EXPECT_NEAR(upper->M.row[3].z, 1.5f, 0.06f);
    EXPECT_NEAR(lower->M.row[3].z, 0.5f, 0.02f);
    delete upper;
    delete lower;
}

}  // namespace
