// Tree shadows: placing under the tree through the ground hook, the
// warnings when they cannot be placed, and the quad that follows the sway
// in the weather's light.
#include "terrain/tree_shadow_node.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/clock.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/material.h"
#include "render/render_context.h"
#include "render/world_module.h"
#include "terrain/landscape_inputs.h"
#include "terrain/tree_shadows.h"
#include "terrain/trees.h"
#include "testkit/recording_view.h"
#include "testkit/temp_dir.h"
#include "testkit/tree_nodes.h"

namespace {

// Level ground at height 2 under any point. The trees' centre is at height 0, so a 2 in a result
// can only have come through this hook. Returning 1 means ground was found.
int flatGround(qvNode*, const qvVector& p, qvVector& hit, qvVector& normal) {
    hit = qvVector(p.x, p.y, 2);
    normal = qvVector(0, 0, 1);
    return 1;
}
// Reports no ground and leaves both outputs untouched, so the caller must go by the return value.
int noGround(qvNode*, const qvVector&, qvVector&, qvVector&) {
    return 0;
}

class TreeShadowTest : public ::testing::Test {
protected:
    // The fixture enters a temporary folder, where the tests later read warn.log. The shadow
    // callbacks, the switch and landscapeInputs are shared by the whole program, so they are set
    // here and put back in the destructor.
    TreeShadowTest() : dir(testkit::TempDir::Enter::Yes) {
        platform::setVirtualClock(true);
        context->frameStep = 0.04;
        // The order matters: the tests take shadow materials by index, 1 for shadtree1 and 2 for
        // shadtree0.
        woods.setMaterialNames({"tree23", "shadtree1", "shadtree0"});
        root = new qvGroupNode("woods");
        woods.addTopLevelNode(root);
        tree = new CallbackNode("tree");
        tree->centre = qvVector(10, 20, 0);
        // The size of 30 is behind the 22.5 used below: three quarters of it.
        tree->radius = 30;
        const testkit::TagSpec tag = testkit::loadedTreeTag({false, false, 2, 1});
        tree->tag.code = tag.code;
        tree->tag.wordCount = 10;
        // The array must hold as many words as wordCount says; make_unique sets them all to zero.
        tree->tag.words = std::make_unique<uint32_t[]>(10);
        root->pushChild(0, tree);
        setTreeShadowCallbacks(&makeTreeShadowNode, &flatGround);
        setTreeShadowsEnabled(1);
        landscapeInputs = LandscapeInputs{};
    }
    ~TreeShadowTest() override {
        // The body of the destructor runs before the members go, so the tree and its module still
        // exist while the records and shadows are released.
        releaseTreeRecords();
        releaseTreeShadows();
        setTreeShadowCallbacks(nullptr, nullptr);
        setTreeShadowsEnabled(0);
        landscapeInputs = LandscapeInputs{};
        platform::setVirtualClock(false);
    }
    testkit::TempDir dir;
    testkit::RecordingView view;
    // Both references point into `view`, which therefore has to be declared before them.
    testkit::RecordingGfx& gfx = view.gfx;
    std::unique_ptr<RenderContext>& context = view.context;
    qvModule woods{"woods"};
    qvGroupNode* root = nullptr;
    CallbackNode* tree = nullptr;
};

TEST_F(TreeShadowTest, PlacedUnderTheTreeAtTheHeadOfItsGroup) {
    // Made with new because placing hands the shadow to the tree's group; the test doesn't delete
    // it.
    auto* shadow = new TreeShadow;
    EXPECT_TRUE(shadow->hidden());
    ASSERT_EQ(shadow->place(tree, &woods.materials()[1], tree->centre, 22.5f), 1);
    EXPECT_EQ(root->childList(0), shadow);
    EXPECT_FALSE(shadow->hidden());
    EXPECT_EQ(shadow->radius, 22.5f);
    EXPECT_EQ(shadow->hit.z, 2.0f);
    // On level ground t1 points along -x and t2 along -y, so a sway towards +x moves the quad
    // towards -x.
    EXPECT_EQ(shadow->t1.x, -1.0f);
    EXPECT_EQ(shadow->t2.y, -1.0f);
    EXPECT_STREQ(shadow->getName(), "TreeShadow");
    EXPECT_EQ(shadow->getType(), ntGroupNode);
}

TEST_F(TreeShadowTest, WithoutGroupMaterialOrGroundItIsNotPlaced) {
    // A local object will do here, since both calls are refused before the shadow joins a group.
    // The later case without ground does join it, so that one is made with new.
    TreeShadow loose;
    CallbackNode orphan("orphan");
    EXPECT_EQ(loose.place(&orphan, &woods.materials()[1], orphan.centre, 5), 0);
    EXPECT_EQ(loose.place(tree, nullptr, tree->centre, 5), 0);
    const std::string log = dir.read("warn.log");
    // A node without a group leads to no module, hence "unknown"; the tree's own refusal below
    // names its module and its centre.
    EXPECT_NE(log.find("qvNodeTreeShadow:node == NULL || qvNodeTreeShadow:root == NULL in module unknown"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("qvNodeTreeShadow:mat == NULL in module woods, coord (10.000000,20.000000,0.000000)"),
              std::string::npos);
    setTreeShadowCallbacks(&makeTreeShadowNode, &noGround);
    auto* shadow = new TreeShadow;
    EXPECT_EQ(shadow->place(tree, &woods.materials()[1], tree->centre, 5), 0);
    EXPECT_TRUE(shadow->hidden());
    EXPECT_EQ(root->childList(0), shadow);
}

TEST_F(TreeShadowTest, TheMakerGivesAPlacedShadowOrNull) {
    qvNode* made = makeTreeShadowNode(tree, &woods.materials()[1], tree->centre, 22.5f);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(root->childList(0), made);
    EXPECT_FALSE(made->hidden());
    // Refused before it reached the group: nothing is left behind.
    EXPECT_EQ(makeTreeShadowNode(tree, nullptr, tree->centre, 5), nullptr);
    EXPECT_EQ(root->childList(0), made);
    // No ground: null, the hidden shadow stays with the group.
    setTreeShadowCallbacks(&makeTreeShadowNode, &noGround);
    EXPECT_EQ(makeTreeShadowNode(tree, &woods.materials()[1], tree->centre, 5), nullptr);
    // The head of the list is now a second shadow, which joined the group before the ground was
    // asked for.
    ASSERT_NE(root->childList(0), made);
    EXPECT_TRUE(root->childList(0)->hidden());
}

TEST_F(TreeShadowTest, TheQuadFollowsTheSwayInTheWeathersLight) {
    initTreeShadows(&woods.materials()[1], &woods.materials()[2]);
    landscapeInputs.sceneLight = 0.5f;
    landscapeInputs.ambient[1] = 0.9f;
    // The first draw sets up the tree's working record and makes its shadow through the callback,
    // so neither can be used before it.
    drawTreesCallback(1, context.get(), tree);
    auto* shadow = dynamic_cast<TreeShadow*>(treeWork(tree)->shadow);
    ASSERT_NE(shadow, nullptr);
    TreeWork* work = treeWork(tree);
    // The swing is set by hand after the draw, so the expected corners don't depend on how the
    // sway was integrated.
    work->sway.along[0].x = 0.4f;
    work->sway.along[1].x = 0;
    // Forgets what drawing the tree recorded, so the count below covers the shadow's quad alone.
    gfx.clearLines();
    EXPECT_EQ(shadow->render(0, context.get()), 1);
    EXPECT_EQ(gfx.count("drawPrimitive TriangleStrip 0x142 4"), 1) << gfx.text();
    // Kind 1: 0.75 of the size; the corners 0.7 of that either way round the
    // ground point lifted by 0.1 and moved by 0.75 of the sway along t1.
    const float reach = 0.7f * 22.5f;
    // In numbers, 10 - 0.3 + 15.75 = 25.45; the sway is subtracted because t1.x is -1.
    EXPECT_FLOAT_EQ(shadow->vertices[0].x, 10 - 0.75f * 0.4f + reach);
    EXPECT_FLOAT_EQ(shadow->vertices[0].z, 2.1f);
    // 0.8 · 255 is 204, or 0xCC, and 0.5 · 255 is cut from 127.5 to 127, or 0x7F, in each colour
    // channel.
    EXPECT_EQ(shadow->vertices[0].colour, 0xCC7F7F7Fu);  // alpha 0.8 at most, grey 0.5
    // A shadow whose tree is not a working tree only draws its children.
    TreeShadow idle;
    idle.place(tree, &woods.materials()[1], tree->centre, 5);
    // The group node has no working tree record, which makes this shadow idle although it was
    // placed properly.
    idle.tree = root;
    gfx.clearLines();
    idle.render(0, context.get());
    EXPECT_EQ(gfx.count("drawPrimitive"), 0);
    // Placing put this local object into the group's list, so it must be taken out before it goes
    // out of scope, or the group would keep a pointer to a dead node.
    idle.detach();
}

TEST_F(TreeShadowTest, AMissingShadowMaterialLeavesTheTreeWithoutOneAndWarnsOnce) {
    initTreeShadows(nullptr, &woods.materials()[2]);
    // A missing shadow material doesn't stop the tree: the callback still answers 1.
    EXPECT_EQ(drawTreesCallback(1, context.get(), tree), 1);
    // The second draw meets the same lack again and must stay silent, which the search past the
    // first message confirms.
    drawTreesCallback(1, context.get(), tree);
    EXPECT_EQ(treeWork(tree)->shadow, nullptr);
    const std::string log = dir.read("warn.log");
    const size_t first = log.find("Tree material not found");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(log.find("Tree material not found", first + 1), std::string::npos);
}

}  // namespace
