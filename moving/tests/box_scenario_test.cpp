// Crates on the fixture road: dropped, released on an edge, set on a steep
// ramp, and one dropped on another.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "moving/moving_box.h"
#include "moving/tests/moving_test_support.h"

namespace {

using testkit::FixtureRoad;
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

// The contacts of a box grip a slope: the friction of a sliding contact is
// twice its normal speed change, and a contact on ground less steep than
// 53 degrees may stick. A crate on the 25-degree ramp, however it arrives,
// comes to rest on it with a face on the slope, never in it.
TEST_F(BoxScenarioTest, ACrateOnTheSteepRampComesToRestOnAFaceOnTheSlope) {
    const float slope = FixtureRoad::kSteepRampDegrees * 0.017453292f;
    const qvVector n(0, -std::sin(slope), std::cos(slope)), down(0, -std::cos(slope), -std::sin(slope));
    qvMatrix alongSlope = rotationX(slope);
    if (dot(alongSlope.row[2], n) < 0) alongSlope = rotationX(-slope);
    struct Case {
        const char* how;
        qvMatrix placed;
        qvVector V;
    } cases[] = {
        {"dropped level from 1 m",
         translationMatrix(FixtureRoad::steepRampPoint(5) + qvVector(0, 0, 1.74f)),
         {}},
        {"dropped on an edge",
         multiplyMatrix(rotationX(-0.8f),
                        translationMatrix(FixtureRoad::steepRampPoint(5) + qvVector(0, 0, 1.5f))),
         {}},
        {"sliding down at 4 m/s",
         multiplyMatrix(alongSlope, translationMatrix(FixtureRoad::steepRampPoint(3) + n * 0.51f)),
         down * 4.0f},
    };
    for (const Case& k : cases) {
        auto* c = new TestCrate(scene, k.placed);
        c->V = k.V;
        c->start();
        float lowest = 10;
        for (int i = 0; i < 250 && !c->restFlag; ++i) {
            scene.frame();
            // The corners' least height above the ground below them.
            for (int p = 0; p < c->nBoxPoints; ++p) {
                const qvVector w = c->M.transformPoint(c->boxPoints[p]);
                const float ground = std::max(0.0f, w.y * std::tan(slope));
                lowest = std::min(lowest, w.z - ground);
            }
        }
        EXPECT_EQ(c->restFlag, 1) << k.how;
        EXPECT_GT(lowest, -0.05f) << k.how;
        // A face on the slope, the centre half a side above it.
        float onSlope = 0;
        for (int r = 0; r < 3; ++r) onSlope = std::max(onSlope, std::fabs(dot(c->M.row[r], n)));
        EXPECT_GT(onSlope, 0.999f) << k.how;
        const qvVector centre = c->M.row[3];
        EXPECT_GT(centre.y, FixtureRoad::steepRampFoot.y) << k.how;
        EXPECT_NEAR(dot(centre - FixtureRoad::steepRampFoot, n), 0.5f, 0.02f) << k.how;
        delete c;
    }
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
