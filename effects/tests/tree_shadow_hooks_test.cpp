// The tree shadows' hooks: the road found only near the point, trees
// outside a cluster, and a shadow made through the installed hooks lying on
// the road.
#include "effects/tree_shadow_hooks.h"

#include <gtest/gtest.h>

#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/material.h"
#include "terrain/tree_shadow_node.h"
#include "terrain/tree_shadows.h"
#include "testkit/fixture_road.h"

namespace {

// Hangs a tree directly in the room of the fixture road, which is where groundUnderPoint can find
// asphalt for it. The hooks are global, so the destructor takes them out again and later tests
// start without them.
class TreeShadowHooksTest : public ::testing::Test {
protected:
    TreeShadowHooksTest() {
        tree = new CallbackNode("tree");
        road.room->pushChild(0, tree);
    }
    ~TreeShadowHooksTest() override { setTreeShadowCallbacks(nullptr, nullptr); }

    testkit::FixtureRoad road;
    CallbackNode* tree = nullptr;
};

TEST_F(TreeShadowHooksTest, TheRoadIsFoundOnlyWithinFiveUnits) {
    // The asphalt lies at height 0 around the origin.
    struct Case {
        float z;
        int found;
    } cases[] = {{3, 1}, {4.9f, 1}, {-4.9f, 1}, {5.5f, 0}, {-5.5f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        // The nines mark the outputs as untouched: when no road is found, hit.z must still be 9.
        qvVector hit(9, 9, 9), normal(9, 9, 9);
        ASSERT_EQ(groundUnderPoint(tree, qvVector(10, 20, c.z), hit, normal), c.found);
        if (c.found) {
            EXPECT_NEAR(hit.x, 10, 1e-4);
            EXPECT_NEAR(hit.y, 20, 1e-4);
            EXPECT_NEAR(hit.z, 0, 1e-4);
            EXPECT_NEAR(normal.z, 1, 1e-4);
        } else {
            EXPECT_EQ(hit.z, 9.0f);
        }
    }
}

TEST_F(TreeShadowHooksTest, ATreeOutsideAClusterHasNoGround) {
    // The parent here is a plain group instead of a room, so there is no road to search and the
    // answer is 0, as it is for a null tree.
    qvGroupNode woods("aa");
    CallbackNode* lone = new CallbackNode("tree");
    woods.pushChild(0, lone);
    qvVector hit, normal;
    EXPECT_EQ(groundUnderPoint(lone, qvVector(0, 0, 1), hit, normal), 0);
    EXPECT_EQ(groundUnderPoint(nullptr, qvVector(0, 0, 1), hit, normal), 0);
}

TEST_F(TreeShadowHooksTest, AShadowMadeThroughTheHooksLiesOnTheRoad) {
    installTreeShadowHooks();
    EXPECT_EQ(treeGroundHook(), &groundUnderPoint);
    MaterialRecord material;
    // The centre is 1.5 above the asphalt, within the five units searched, so the shadow finds
    // ground and is not hidden.
    tree->centre = qvVector(-30, 40, 1.5f);
    auto* shadow = dynamic_cast<TreeShadow*>(makeTreeShadowNode(tree, &material, tree->centre, 12));
    ASSERT_NE(shadow, nullptr);
    // The shadow becomes a child of the tree's parent, beside the tree and not below it.
    EXPECT_EQ(shadow->parent, road.room);
    EXPECT_FALSE(shadow->hidden());
    // The hit has dropped from 1.5 to the road's height 0, while x stays at the tree's.
    EXPECT_NEAR(shadow->hit.z, 0, 1e-4);
    EXPECT_NEAR(shadow->hit.x, -30, 1e-4);
}

}  // namespace
