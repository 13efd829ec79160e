// Leaf clusters: the shared branches, the records of five clusters, the
// quads that appear one after another as the camera nears, their kite shape
// and light, and the one indexed draw.
#include "terrain/leaf_clusters.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/clock.h"
#include "platform/crt.h"
#include "render/material.h"
#include "render/render_context.h"
#include "testkit/recording_view.h"

namespace {

class LeafClustersTest : public ::testing::Test {
protected:
    LeafClustersTest() {
        platform::setVirtualClock(true);
        platform::crtSrand(7);
        branches = std::make_unique<BranchTree>();
        for (int j = 0; j < 4; ++j) axis[j] = qvVector(0, 0, 5 + 5.0f * j);
        request.axis = axis;
        request.segment = 5;
        request.kind = 1;
        request.sizeDivisor = 2;
        request.lightSplit = 0.2f;
        request.litColour = lit;
    }
    ~LeafClustersTest() override { platform::setVirtualClock(false); }
    testkit::RecordingView view;
    testkit::RecordingGfx& gfx = view.gfx;
    std::unique_ptr<RenderContext>& context = view.context;
    std::unique_ptr<BranchTree> branches;
    qvVector axis[4];
    float lit[3] = {1, 0.5f, 0};
    LeafClusterRequest request;
};

TEST_F(LeafClustersTest, FadeRunsFromTwentyFiveToOneHundredUnits) {
    EXPECT_EQ(leafFade(0), 1.0f);
    EXPECT_EQ(leafFade(25), 1.0f);
    EXPECT_FLOAT_EQ(leafFade(30), 0.95f);
    EXPECT_FLOAT_EQ(leafFade(100), 0.25f);
    EXPECT_LT(leafFade(101), 0.0f);
}

TEST_F(LeafClustersTest, NearbyEveryQuadShowsInOneIndexedDraw) {
    request.camera = axis[0] + qvVector(10, 0, 0);
    const int quads = drawLeafClusters(*context, *branches, request);
    const int records = branches->recordCount();
    ASSERT_GE(records, 20);
    EXPECT_LE(records, kLeafRecordCapacity);
    EXPECT_EQ(quads, std::min(records / 20 * 20, kLeafQuadCapacity));
    EXPECT_EQ(gfx.count("drawIndexedPrimitive TriangleList 0x142 " + std::to_string(4 * quads) + " " +
                        std::to_string(6 * quads)),
              1)
        << gfx.text();
    // The same shape each time: the branches are shared and kept.
    const LeafRecord first = branches->record(0);
    drawLeafClusters(*context, *branches, request);
    EXPECT_EQ(branches->recordCount(), records);
    EXPECT_FLOAT_EQ(branches->record(0).size, first.size);
}

TEST_F(LeafClustersTest, ThirtyUnitsAwayTheLastQuadOfEachGroupStaysOut) {
    request.camera = axis[0] + qvVector(30, 0, 0);
    const int quads = drawLeafClusters(*context, *branches, request);
    EXPECT_EQ(quads, branches->recordCount() / 20 * 19);
    // The second quad of a group (n = 2, threshold 28/30) grows to half size.
    const LeafRecord& full = branches->record(18);
    const LeafVertex* v = leafVertices();
    const qvVector o(v[4 * 18].x, v[4 * 18].y, v[4 * 18].z);
    const qvVector top(v[4 * 18 + 2].x, v[4 * 18 + 2].y, v[4 * 18 + 2].z);
    EXPECT_NEAR(length(top - o), full.size * 0.5f, 1e-3);
    // Beyond 100 units nothing is drawn; a fixed tree does not fade.
    request.camera = axis[0] + qvVector(150, 0, 0);
    EXPECT_EQ(drawLeafClusters(*context, *branches, request), 0);
    request.fixed = true;
    EXPECT_GT(drawLeafClusters(*context, *branches, request), 0);
}

TEST_F(LeafClustersTest, KiteCornersAndTheirLight) {
    request.camera = axis[0];
    drawLeafClusters(*context, *branches, request);
    const LeafRecord& rec = branches->record(0);
    const LeafVertex* v = leafVertices();
    const qvVector& o = rec.frame.row[3];
    EXPECT_FLOAT_EQ(v[0].x, o.x);
    EXPECT_FLOAT_EQ(v[0].u, 1.0f);
    EXPECT_FLOAT_EQ(v[2].z, o.z + rec.size * rec.frame.row[2].z);
    EXPECT_FLOAT_EQ(v[2].v, 1.0f);
    for (int k = 0; k < 4; ++k) {
        // Blue has no light in the tree's colour; green is at most half red.
        EXPECT_EQ(v[k].colour >> 24, 0xFFu);
        const uint32_t red = (v[k].colour >> 16) & 0xFF, green = (v[k].colour >> 8) & 0xFF;
        EXPECT_GE(red, green);
        EXPECT_GE(red, static_cast<uint32_t>(0.35f * 255));
    }
}

TEST_F(LeafClustersTest, KindsAboveSixDrawNothing) {
    request.kind = 9;
    request.camera = axis[0];
    EXPECT_EQ(drawLeafClusters(*context, *branches, request), 0);
    EXPECT_EQ(branches->recordCount(), 0);
    EXPECT_EQ(gfx.count("drawIndexedPrimitive"), 0);
}

}  // namespace
