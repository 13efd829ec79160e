// The game's answers to the moving bodies about spike strips: the strips
// near a point by node, and each strip's points, spheres and event as the
// bodies' contact check reads them; and the roadside objects' model
// clusters by name.
#include "game/world/game_moving_world.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/matrix.h"
#include "engine/name_table.h"
#include "engine/warning_log.h"
#include "game/world/sharp_objects.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/overlay.h"
#include "render/world_module.h"
#include "testkit/temp_dir.h"
#include "testkit/vehicle_model_writer.h"

namespace {

// A strip with two zone points from `at`, event type and value, its reach
// and further data words.
ShapeNode* strip(const char* name, qvVector at, int type, int value, std::vector<uint32_t> more = {}) {
    auto* node = new ShapeNode(name, skPolyline);
    node->shape.count = 2;
    node->shape.points = std::make_unique<qvVector[]>(2);
    node->shape.points[0] = at;
    node->shape.points[1] = at + qvVector{0, 1, 0};
    node->tag.code = type;
    node->tag.value = value;
    node->tag.wordCount = static_cast<int32_t>(1 + more.size());
    node->tag.words = std::make_unique<uint32_t[]>(1 + more.size());
    node->tag.words[0] = std::bit_cast<uint32_t>(1.0f);
    for (size_t i = 0; i < more.size(); ++i) node->tag.words[1 + i] = more[i];
    return node;
}

class GameMovingWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        setWarningLogName(dir.file("warn.log").c_str());
        resetSharpObjectWarnings();
        space.setMatrix(translationMatrix(100, 0, 0), qvSpace::kAbsolute);
        auto* group = new SpaceGroupNode("group");
        group->space = &space;
        // Spheres of radius 0.5 with an event (type 32, subtype 2) and two
        // data words; plain points without an event.
        group->pushChild(0, strip("sharp_spheres", {0, 0, 0}, 1, 50, {32u | 2u << 16, 7, 9}));
        root.pushChild(0, group);
        root.pushChild(0, strip("sharp_points", {10, 0, 0}, 0, 0));
    }
    void TearDown() override { setWarningLogName("warn.log"); }

    testkit::TempDir dir;
    qvSpace space{"place"};
    qvGroupNode root{"root"};
    GameMovingWorld world;
};

TEST_F(GameMovingWorldTest, StripsNearAPointComeWithTheirPointsAndEvents) {
    qvNode* found[MovingWorld::kMaxSharpObjects];
    ASSERT_EQ(world.collectSharpObjects(&root, {100, 0.5f, 0}, 2, found, MovingWorld::kMaxSharpObjects), 1);
    SharpObjectInfo info;
    ASSERT_EQ(world.getSharpObjectInfo(found[0], info), 2);
    // The points stay in the frame of the space that places the strip.
    EXPECT_EQ(info.node, &space);
    EXPECT_FLOAT_EQ(info.points[1].y, 1.0f);
    EXPECT_EQ(info.spheres, 1);
    EXPECT_FLOAT_EQ(info.radius, 0.5f);
    ASSERT_EQ(info.hasEvent, 1);
    EXPECT_EQ(info.eventWord & 0xFFFF, 32u);
    EXPECT_EQ(info.eventWord >> 16, 2u);
    ASSERT_EQ(info.eventDataSize, 8u);
    uint32_t data[2];
    std::memcpy(data, info.eventData, sizeof data);
    EXPECT_EQ(data[0], 7u);
    EXPECT_EQ(data[1], 9u);

    ASSERT_EQ(world.collectSharpObjects(&root, {10, 0, 0}, 2, found, MovingWorld::kMaxSharpObjects), 1);
    ASSERT_EQ(world.getSharpObjectInfo(found[0], info), 2);
    EXPECT_EQ(info.node, nullptr);
    EXPECT_EQ(info.spheres, 0);
    EXPECT_EQ(info.hasEvent, 0);
}

TEST_F(GameMovingWorldTest, OnlyTheLastQuerysStripsAnswer) {
    qvNode* found[MovingWorld::kMaxSharpObjects];
    ASSERT_EQ(world.collectSharpObjects(&root, {10, 0, 0}, 2, found, MovingWorld::kMaxSharpObjects), 1);
    qvNode* earlier = found[0];
    ASSERT_EQ(world.collectSharpObjects(&root, {100, 0, 0}, 2, found, MovingWorld::kMaxSharpObjects), 1);
    SharpObjectInfo info;
    EXPECT_EQ(world.getSharpObjectInfo(earlier, info), -1);
    EXPECT_EQ(world.getSharpObjectInfo(nullptr, info), -1);
    // A caller with less room gets what fits.
    EXPECT_EQ(world.collectSharpObjects(&root, {50, 0, 0}, 100, found, 1), 1);
    EXPECT_EQ(world.collectSharpObjects(&root, {50, 0, 0}, 100, found, 0), 0);
}

// A roadside object's cluster is found by its name in the overlays and is
// loaded while it is active; a name without a cluster gives none.
TEST_F(GameMovingWorldTest, RoadsideClustersAreFoundByNameAndLoadedWhileActive) {
    qvModule module("trucks");
    const auto clusters = testkit::defineClusters(&module, {"barrel_car_cl"});
    void* barrel = world.findClusterObject("barrel_car_cl");
    ASSERT_EQ(barrel, static_cast<OverlayItem*>(clusters[0].get()));
    EXPECT_EQ(world.findClusterObject("barrel1_car_cl"), nullptr);
    EXPECT_FALSE(clusters[0]->loaded());
    world.activateCluster(barrel);
    EXPECT_TRUE(clusters[0]->loaded());
    world.deactivateCluster(barrel);
    EXPECT_FALSE(clusters[0]->loaded());
    // The kinds without a cluster pass null.
    world.activateCluster(nullptr);
    world.deactivateCluster(nullptr);
    NameTable::clear();
}

}  // namespace
