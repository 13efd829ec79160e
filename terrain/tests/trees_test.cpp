// The tree generator: a loaded tree's first draw (materials, shadow,
// collision node), the trunks by distance and kind, the cards, fixed trees,
// kinds out of range, impulses and a hit tree settling again.
#include "terrain/trees.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/warning_log.h"
#include "platform/clock.h"
#include "render/group_nodes.h"
#include "render/material.h"
#include "render/render_context.h"
#include "render/world_module.h"
#include "terrain/landscape_inputs.h"
#include "terrain/tree_geometry.h"
#include "terrain/tree_shadows.h"
#include "testkit/recording_view.h"
#include "testkit/temp_dir.h"
#include "testkit/tree_nodes.h"

namespace {

// One call of recordShadow. The material's name is copied as text, so a test can compare it
// without holding the record; the tree pointer is borrowed.
struct MadeShadow {
    qvNode* tree;
    std::string material;
    qvVector centre;
    float size;
};
// Filled by recordShadow and shared by the tests in this process, so the fixture's constructor
// empties it before each test.
std::vector<MadeShadow> madeShadows;
// The one node handed out for each shadow, so tests can compare its address. Its hidden state
// outlives a test: whoever gets it hidden has to show it again.
qvGroupNode shadowStandIn("TreeShadow");

// Takes the place of the real shadow maker through setTreeShadowCallbacks. It builds nothing and
// notes its arguments, so the tests can check size and material.
qvNode* recordShadow(qvNode* tree, MaterialRecord* material, const qvVector& centre, float size) {
    madeShadows.push_back({tree, material->name, centre, size});
    return &shadowStandIn;
}

// Gives the node its own copy of the words, so the spec may be a temporary. The count is taken
// from the same vector as the copy, which keeps the two in step.
void setTag(CallbackNode& node, const testkit::TagSpec& spec) {
    node.tag.code = spec.code;
    node.tag.value = spec.value;
    node.tag.wordCount = static_cast<int32_t>(spec.words.size());
    node.tag.words = std::make_unique<uint32_t[]>(spec.words.size());
    std::copy(spec.words.begin(), spec.words.end(), node.tag.words.get());
}

// Drives the tree callback directly with a recording device in place of a real one. The tree
// settings, callbacks and landscape inputs are process-wide, so the constructor sets them and the
// destructor puts them back.
class TreesTest : public ::testing::Test {
protected:
    TreesTest() : dir(testkit::TempDir::Enter::Yes) {
        platform::setVirtualClock(true);
        // A fixed step makes the sway repeatable: the settling test counts draws instead of
        // measuring time.
        context->frameStep = 0.04;
        // The order matters: the shadow materials are picked below by index, 4 for "shadtree1" and
        // 5 for "shadtree0". Names put in front of them would shift those indices.
        woods.setMaterialNames({"tree23", "tree3", "tree01", "tree0", "shadtree1", "shadtree0"});
        root = new qvGroupNode("woods");
        woods.addTopLevelNode(root);
        initTreeShadows(&woods.materials()[4], &woods.materials()[5]);
        setTreeShadowsEnabled(1);
        setTreeShadowCallbacks(&recordShadow, nullptr);
        madeShadows.clear();
        landscapeInputs = LandscapeInputs{};
        landscapeInputs.weatherPresent = true;
        seeFrom(qvVector(0, -50, 5));
    }
    // The body of a destructor runs before the members are destroyed, so the records and shadows
    // are let go while the module, its materials and the context still exist.
    ~TreesTest() override {
        releaseTreeRecords();
        releaseTreeShadows();
        setTreeShadowCallbacks(nullptr, nullptr);
        setTreeShadowsEnabled(0);
        landscapeInputs = LandscapeInputs{};
        platform::setVirtualClock(false);
    }
    // A tree in the woods' group at the origin.
    CallbackNode* plant(const testkit::TagSpec& tag, float size = 30, const char* name = "tree") {
        // The tag is set before the node joins list 0 of the root. The first draw reads it to find
        // the tree's form, so a test that wants another tag or centre has to change it before
        // drawing.
        auto* tree = new CallbackNode(name);
        tree->centre = qvVector(0, 0, 0);
        tree->radius = size;
        setTag(*tree, tag);
        root->pushChild(0, tree);
        return tree;
    }
    // The camera at p looking along +y.
    void seeFrom(const qvVector& p) { context->setCamera(translationMatrix(-p), qvMatrix()); }
    int draw(CallbackNode* tree) {
        // Drops the lines of earlier draws, so the counts in a test cover the latest draw alone.
        gfx.clearLines();
        return drawTreesCallback(1, context.get(), tree);
    }

    testkit::TempDir dir;
    testkit::RecordingView view;
    // This reference and the next bind to members of view, so view has to stay declared above
    // them.
    testkit::RecordingGfx& gfx = view.gfx;
    std::unique_ptr<RenderContext>& context = view.context;
    qvModule woods{"woods"};
    qvGroupNode* root = nullptr;
};

TEST_F(TreesTest, FirstDrawMakesAWorkingTreeWithMaterialsShadowAndCollisionNode) {
    CallbackNode* tree = plant(testkit::loadedTreeTag({true, true, 3, 1}, {0.5f, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(treeDataForm(tree), kTreeLoadedForm);
    EXPECT_EQ(draw(tree), 1);
    EXPECT_EQ(treeDataForm(tree), kTreeWorkingForm);
    const TreeWork* work = treeWork(tree);
    ASSERT_NE(work, nullptr);
    // Tree 3: the right half of "tree23", its leaves "tree3".
    EXPECT_STREQ(work->crown->name, "tree23");
    EXPECT_STREQ(work->leaf->name, "tree3");
    // The loaded sway state carries on.
    EXPECT_NEAR(work->sway.along[0].x, 0.5f, 0.1f);
    // The shadow of kind 1: "shadtree1" at 0.75 of the size, not tiled.
    ASSERT_EQ(madeShadows.size(), 1u);
    EXPECT_EQ(madeShadows[0].material, "shadtree1");
    EXPECT_FLOAT_EQ(madeShadows[0].size, 22.5f);
    // Masking first means that each of the shadow bits must be set, while other flags of the
    // material are left out of the comparison.
    EXPECT_EQ(woods.materials()[4].flags & kTreeShadowMaterialFlags, kTreeShadowMaterialFlags);
    EXPECT_EQ(work->shadow, &shadowStandIn);
    // The sharp object heads the root's first list, shown.
    auto* sharp = dynamic_cast<SharpTreeNode*>(root->childList(0));
    ASSERT_NE(sharp, nullptr);
    EXPECT_EQ(work->collision, sharp);
    EXPECT_STREQ(sharp->getName(), "sharpTerrainTree");
    EXPECT_EQ(sharp->getType(), ntShape);
    EXPECT_EQ(sharp->shape.kind, skPolyline);
    EXPECT_FALSE(sharp->hidden());
    EXPECT_EQ(sharp->tag.code, 0);
    EXPECT_EQ(sharp->tag.value, 50);
    EXPECT_EQ(sharp->tag.words[0], 3u);
    EXPECT_EQ(sharp->shape.radius, 5.0f);
    EXPECT_EQ(sharp->shape.points[0].z, 0.75f);
    EXPECT_EQ(sharp->shape.points[1].z, 1.5f);
    EXPECT_EQ(sharp->tree, tree);
    EXPECT_EQ(sharp->eventKind, 2);
    // A second draw keeps the one shadow and collision node.
    draw(tree);
    EXPECT_EQ(madeShadows.size(), 1u);
}

TEST_F(TreesTest, WithoutShadowsOrCollisionBitNoneAreMade) {
    // Overrides the fixture, which turned shadows on. The second flag of the tag is false here, so
    // no collision node is due either.
    setTreeShadowsEnabled(0);
    CallbackNode* tree = plant(testkit::loadedTreeTag({false, false, 2, 0}));
    draw(tree);
    EXPECT_TRUE(madeShadows.empty());
    EXPECT_EQ(treeWork(tree)->collision, nullptr);
    EXPECT_EQ(treeWork(tree)->leaf, nullptr);
    // Trees 2 and 3 share the crown material "tree23", but tree 2 has no leaf material, as the
    // null above shows.
    EXPECT_STREQ(treeWork(tree)->crown->name, "tree23");
}

TEST_F(TreesTest, AMissingCrownMaterialIsFatal) {
    CallbackNode* tree = plant(testkit::loadedTreeTag({false, false, 9, 0}));
    // The draw runs in a child process that is expected to exit, and the empty pattern accepts
    // whatever it prints. The log file lies in the shared directory, so the parent can read it
    // afterwards. Tree 9 asks for the pair "tree89", which the fixture's module lacks.
    EXPECT_EXIT(draw(tree), ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_NE(dir.read("warn.log").find("Tree material tree89 not found in module woods"), std::string::npos)
        << dir.read("warn.log");
}

TEST_F(TreesTest, TrunksOfKindsOneToThreeShowOnlyNearby) {
    for (int kind = 0; kind < 7; ++kind) {
        SCOPED_TRACE(kind);
        // Clears the record of the tree deleted in the last round, since a new node may be given
        // the same address.
        releaseTreeRecords();
        CallbackNode* tree = plant(testkit::loadedTreeTag({false, false, 2, kind}), 30, "k");
        // Kinds 1, 2, 3, 5 and 6 have a trunk, kinds 0 and 4 have none. From 79 away all five
        // trunks show; from 85 only those of kinds 5 and 6 are left.
        const bool hasTrunk = kind >= 1 && kind != 4;
        const bool nearOnly = kind >= 1 && kind <= 3;
        seeFrom(qvVector(0, -79, 0));
        draw(tree);
        EXPECT_EQ(gfx.count("drawIndexedPrimitive TriangleList 0x142"), hasTrunk ? 1 : 0) << gfx.text();
        // The card: two fans of six.
        EXPECT_EQ(gfx.count("drawPrimitive TriangleFan 0x142 6"), 2);
        seeFrom(qvVector(0, -85, 0));
        draw(tree);
        EXPECT_EQ(gfx.count("drawIndexedPrimitive TriangleList 0x142"), hasTrunk && !nearOnly ? 1 : 0);
        // Without a collision node the tree itself heads the list. It is detached before the
        // delete, or the root would keep a pointer to freed memory.
        root->childList(0)->detach();
        delete tree;
    }
}

TEST_F(TreesTest, FixedTreesStandWithFourCrossedCardsAndNoCulling) {
    CallbackNode* tree = plant(testkit::twoWordTreeTag({false, false, 2, 2}, 1));
    seeFrom(qvVector(0, -500, 0));  // far: fixed trees still show their trunks
    EXPECT_EQ(draw(tree), 1);
    // Unlike a loaded tree, a fixed one keeps its form through the draw, although it does get a
    // work record.
    EXPECT_EQ(treeDataForm(tree), kTreeTwoWordForm);
    // Four cards at two fans each make 8, against the 2 fans of a swaying tree's single card.
    EXPECT_EQ(gfx.count("drawPrimitive TriangleFan 0x142 6"), 8);
    EXPECT_EQ(gfx.count("drawIndexedPrimitive TriangleList 0x142"), 1);
    std::vector<std::string> culls;
    for (const std::string& l : gfx.lines())
        if (l.rfind("setRenderState CullMode", 0) == 0) culls.push_back(l);
    // Two changes with different values: the cull mode is switched for the cards and then switched
    // again, so the setting does not leak into later drawing.
    ASSERT_EQ(culls.size(), 2u);
    EXPECT_NE(culls[0], culls[1]);
    // Nothing sways, nothing can be pushed.
    treeCollision(qvVector(5, 0, 0), tree, nullptr);
    EXPECT_EQ(treeWork(tree)->sway.along[0].v, 0.0f);
}

TEST_F(TreesTest, OtherFormsAndKindsDrawNothing) {
    CallbackNode* odd = plant(testkit::twoWordTreeTag({false, false, 2, 0}, 0));
    // Changes only the count, which leaves a tag whose length fits none of the known forms.
    odd->tag.wordCount = 5;
    EXPECT_EQ(draw(odd), 0);
    EXPECT_EQ(drawTreesCallback(1, context.get(), nullptr), 0);
    // A kind above 6 draws nothing and warns once.
    CallbackNode* strange = plant(testkit::loadedTreeTag({false, false, 2, 9}), 30, "strange");
    // Each draw clears the recorded lines, so the primitive count below covers the second draw,
    // while the log covers both and must still hold a single warning.
    draw(strange);
    draw(strange);
    EXPECT_EQ(gfx.count("drawPrimitive"), 0);
    const std::string log = dir.read("warn.log");
    const size_t first = log.find("Tree kind out of range");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(log.find("Tree kind out of range", first + 1), std::string::npos);
}

TEST_F(TreesTest, AHitTreeSwaysAndSettles) {
    // With no wind, the push is the only thing that sets the tree moving, so it can be measured
    // and must die away.
    landscapeInputs.wind = 0;
    CallbackNode* tree = plant(testkit::loadedTreeTag({false, false, 2, 1}));
    draw(tree);
    // Unknown nodes and loaded trees take no push.
    treeCollision(qvVector(4, 0, 0), root, nullptr);
    treeCollision(qvVector(4, 0, 0), tree, nullptr);
    // The push becomes speed, not displacement: an impulse of 4 along x gives 0.9 * 4 = 3.6.
    EXPECT_NEAR(treeWork(tree)->sway.along[0].v, 0.9f * 4, 1e-5);
    float widest = 0;
    for (int k = 0; k < 25; ++k) {
        draw(tree);
        // Keeps the peak, since a swaying tree may be near its rest position at the last draw. At
        // 0.04 a step, these 25 draws cover a time of 1 and the 2000 below one of 80.
        widest = std::max(widest, std::fabs(treeWork(tree)->sway.along[0].x));
    }
    EXPECT_GT(widest, 0.05f);
    for (int k = 0; k < 2000; ++k) draw(tree);
    EXPECT_LT(std::fabs(treeWork(tree)->sway.along[0].x), 0.01f);
}

// What the tree-hit callback was handed, and what it answers.
std::vector<FellingTree> fellings;
// Kept between tests, like fellings, so each test that installs recordFelling sets both before the
// first hit.
bool fellAnswer = true;
bool recordFelling(const FellingTree& tree, qvNode*) {
    fellings.push_back(tree);
    return fellAnswer;
}

TEST_F(TreesTest, AHardHitFellsAStandingTreeOnce) {
    fellings.clear();
    fellAnswer = false;
    // The fixture does not reset this callback, so the test removes it itself at the end.
    setTreeHitCallback(&recordFelling);
    CallbackNode* tree = plant(testkit::loadedTreeTag({false, true, 3, 1}), 9);
    // Moved off the origin before the first draw, so that the base handed to the callback can be
    // told apart from a zero default.
    tree->centre = qvVector(4, 5, 1);
    draw(tree);
    qvNode* sharp = treeWork(tree)->collision;
    ASSERT_NE(sharp, nullptr);
    // Below the threshold the tree only sways.
    treeCollision(qvVector(kTreeFellImpulse - 1, 0, 0), tree, nullptr);
    EXPECT_TRUE(fellings.empty());
    // A callback that makes nothing leaves the tree standing, and no copy.
    treeCollision(qvVector(0, kTreeFellImpulse, 0), tree, nullptr);
    ASSERT_EQ(fellings.size(), 1u);
    EXPECT_EQ(fallingTreeCount(), 0);
    EXPECT_EQ(treeWork(tree)->collision, sharp);
    // A refused copy leaves no work record behind under the pointer the callback was given.
    EXPECT_EQ(treeWork(fellings[0].falling), nullptr);

    fellAnswer = true;
    treeCollision(qvVector(6000, 0, 0), tree, nullptr);
    ASSERT_EQ(fellings.size(), 2u);
    const FellingTree& felled = fellings[1];
    EXPECT_EQ(felled.standing, tree);
    EXPECT_EQ(felled.collision, sharp);
    EXPECT_EQ(felled.base.x, 4.0f);
    EXPECT_EQ(felled.base.y, 5.0f);
    EXPECT_EQ(felled.base.z, 1.0f);
    EXPECT_EQ(fallingTreeCount(), 1);
    // The collision node has passed to the callback as felled.collision, so the standing tree no
    // longer refers to it.
    EXPECT_EQ(treeWork(tree)->collision, nullptr);
    EXPECT_TRUE(shadowStandIn.hidden());
    shadowStandIn.setShown(true);
    // The copy: a working tree of the same look around its own base, with
    // a trunk that other bodies meet.
    auto* copy = dynamic_cast<CallbackNode*>(felled.falling);
    ASSERT_NE(copy, nullptr);
    const TreeWork* work = treeWork(copy);
    ASSERT_NE(work, nullptr);
    EXPECT_TRUE(work->falling);
    EXPECT_EQ(work->collision, nullptr);
    EXPECT_STREQ(work->crown->name, "tree23");
    // The original stands at x = 4 but the copy is centred on 0: its geometry is relative to its
    // own base, and the matrix current at the draw places it.
    EXPECT_EQ(copy->centre.x, 0.0f);
    EXPECT_EQ(copy->radius, 9.0f);
    ASSERT_NE(copy->proxy, nullptr);
    // A felled tree falls no second time, nor does its copy.
    treeCollision(qvVector(9000, 0, 0), tree, nullptr);
    treeCollision(qvVector(9000, 0, 0), copy, nullptr);
    EXPECT_EQ(fellings.size(), 2u);
    setTreeHitCallback(nullptr);
}

TEST_F(TreesTest, AFallingTreeIsDrawnAsItsFrameLaysIt) {
    setTreeHitCallback(&recordFelling);
    fellAnswer = true;
    fellings.clear();
    CallbackNode* tree = plant(testkit::loadedTreeTag({false, true, 3, 1}), 9);
    draw(tree);
    treeCollision(qvVector(6000, 0, 0), tree, nullptr);
    ASSERT_EQ(fellings.size(), 1u);
    auto* copy = static_cast<CallbackNode*>(fellings[0].falling);
    // Laid on its side along x, 20 units along y: it reaches far along x
    // and rises no higher than half its card's width.
    gfx.keepVertices(true);
    // A quarter turn about y lays the tree's height along x. The shift runs along the axis of that
    // turn, so it stays 20 whichever is applied first.
    context->pushMatrix(multiplyMatrix(rotationY(static_cast<float>(M_PI / 2)), translationMatrix(0, 20, 0)),
                        0);
    EXPECT_EQ(draw(copy), 1);
    context->popMatrix();
    gfx.keepVertices(false);
    ASSERT_FALSE(gfx.keptVertices().empty());
    float reach = 0;
    for (const std::vector<uint8_t>& block : gfx.keptVertices()) {
        for (size_t at = 0; at + sizeof(TreeVertex) <= block.size(); at += sizeof(TreeVertex)) {
            TreeVertex v;
            // The block is plain bytes, so each vertex is copied out rather than read through a
            // cast pointer. The loop's bound leaves out an incomplete vertex at the end.
            std::memcpy(&v, block.data() + at, sizeof v);
            EXPECT_LT(std::fabs(v.z), 2.5f);
            EXPECT_NEAR(v.y, 20.0f, 2.5f);
            // The absolute value lets the tree lie towards either side of x.
            reach = std::max(reach, std::fabs(v.x));
        }
    }
    EXPECT_GT(reach, 6.0f);
    setTreeHitCallback(nullptr);
}

}  // namespace
