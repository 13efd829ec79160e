// Dynamic glows: the generator hands out glow nodes by the block's type,
// only in the room view; each glow is sized by its distance, turned by the
// camera heading, faded into the fog, drawn once and hidden again.
#include "effects/glows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "effect_world_link.h"
#include "effects/sort_node.h"
#include "engine/matrix.h"
#include "engine/warning_log.h"
#include "render/material.h"
#include "render/render_context.h"
#include "render/world_module.h"
#include "testkit/effect_world.h"
#include "testkit/glow_block_writer.h"
#include "testkit/recording_effects_link.h"
#include "testkit/recording_view.h"
#include "testkit/temp_dir.h"

namespace {

// Sets up a small effect world with a sort node, a pool of glow nodes below it and a view that
// records its draw calls. A test either feeds a block through the generator or adds a glow
// directly, then looks at the pool's nodes in the order they were handed out. Rendering a glow
// sizes, turns and draws its sprite and hides the node again, so a glow has to be added anew for
// another frame. The count of glows handed out is shared state outside the fixture, and
// resetGlowCount() makes the next glow start at node 0 again.
class GlowsTest : public ::testing::Test {
protected:
    GlowsTest() : dir(testkit::TempDir::Enter::Yes) {
        effects_test::showEffectWorld(link, world);
        // The sort node must hang in the foreground before makeGlowPool() runs, because the pool's
        // nodes become its children.
        world.foreground->pushChild(0, sort);
        // The generator compares the context it is called with against this one and makes nothing
        // for another.
        link.roomContext = view.context.get();
        view.context->setHardwareMode(kDeviceMode);
        seeFrom(qvVector());
        makeGlowPool(nullptr);
    }
    // Runs before the members are destroyed, so the pool leaves the sort node while the world that
    // owns it still exists.
    ~GlowsTest() override { releaseGlows(); }

    // A camera at `eye` looking along +y.
    void seeFrom(const qvVector& eye) { view.context->setCamera(translationMatrix(-eye), qvMatrix()); }
    // The default place is 50 ahead on the camera's axis, in view and between the near and far
    // distances of 5 and 100.
    std::unique_ptr<CallbackNode> node(int type, const testkit::GlowBlock& block = {},
                                       const qvVector& at = qvVector(0, 50, 0)) {
        return testkit::dynamicGlowNode(type, block, at, world.common.get());
    }
    int generate(qvNode* n) { return dynamicGlowGenerator(0, view.context.get(), n); }
    MaterialRecord* glowMaterial() {
        int index = 0;
        return findMaterial("glow", world.common.get(), index);
    }
    int sortChildren() const {
        int n = 0;
        for (qvNode* c = sort->childList(0); c; c = c->nextSibling()) ++n;
        return n;
    }

    // Declared first and so destroyed last: the directory with warn.log outlasts the world and the
    // view.
    testkit::TempDir dir;
    testkit::EffectWorld world;
    testkit::RecordingEffectsLink link;
    testkit::RecordingView view;
    SortNode* sort = new SortNode();  // owned by the foreground
};

TEST_F(GlowsTest, TheHundredNodesHangHiddenUnderTheSortNodeUntilReleased) {
    EXPECT_EQ(sortChildren(), kGlowNodes);
    for (int i = 0; i < kGlowNodes; ++i) {
        GlowNode* g = glowNode(i);
        ASSERT_NE(g, nullptr);
        EXPECT_TRUE(g->hidden());
        EXPECT_STREQ(g->getName(), "GlowNode");
        EXPECT_EQ(g->sprite().materialOverride, nullptr);
    }
    const Sprite& s = glowNode(0)->sprite();
    EXPECT_EQ(s.cornerCount, 4);
    EXPECT_EQ(s.threshold, 4095);
    // Corners and uvs are stored as x, y pairs, so [0] is the first corner's x and [5] the third
    // corner's y.
    EXPECT_EQ(s.corners[0], -5.5f);
    EXPECT_EQ(s.corners[5], 5.5f);
    EXPECT_EQ(s.uvs[1], 1.0f);
    // Made again: still a hundred, not two hundred.
    makeGlowPool(nullptr);
    EXPECT_EQ(sortChildren(), kGlowNodes);
    releaseGlows();
    EXPECT_EQ(sortChildren(), 0);
    EXPECT_EQ(glowNode(0), nullptr);
}

TEST_F(GlowsTest, EachTypeMakesItsGlows) {
    struct Case {
        int type;
        int glows;
        int streaks;
    };
    // Types 5 to 9 make the same glows as 0 to 4 and differ by also taking the two shifts from the
    // block.
    for (const Case& c : {Case{0, 8, 1}, Case{1, 1, 0}, Case{2, 7, 0}, Case{3, 1, 1}, Case{4, 2, 1},
                          Case{5, 8, 1}, Case{6, 1, 0}, Case{7, 7, 0}, Case{8, 1, 1}, Case{9, 2, 1}}) {
        SCOPED_TRACE(c.type);
        // Without the reset this type's glows would follow the previous type's, and glowNode(0)
        // would show an old one.
        resetGlowCount();
        testkit::GlowBlock block;
        block.nearShift = 2;
        block.farShift = 3;
        auto n = node(c.type, block);
        EXPECT_EQ(generate(n.get()), 0);
        ASSERT_EQ(glowCount(), c.glows);
        int streaks = 0;
        for (int i = 0; i < c.glows; ++i) {
            const GlowNode& g = *glowNode(i);
            EXPECT_FALSE(g.hidden());
            EXPECT_EQ(g.sprite().materialOverride, glowMaterial());
            // The distances are kept squared: the block's near 5 becomes 25 and its far 100
            // becomes 10000.
            EXPECT_EQ(g.nearSquared, 25.0f);
            EXPECT_EQ(g.farSquared, 10000.0f);
            EXPECT_EQ(g.nearShift, c.type >= 5 ? 2.0f : 0.0f);
            EXPECT_EQ(g.farShift, c.type >= 5 ? 3.0f : 0.0f);
            if (g.kind != kGlowStreak) continue;
            ++streaks;
            EXPECT_EQ(g.phase, 0);
            // A streak's turn factor of 1 does not come from the block: for type 8
            // readGlowParameters() gives 0, and the streak still has 1.
            EXPECT_EQ(g.turnFactor, 1.0f);
            // The streak of types 3 and 8 stands alone and keeps the block's sizes 1 and 4; beside
            // halos it is twice as large, 2 and 8.
            const float factor = c.type % 5 == 3 ? 1.0f : 2.0f;
            EXPECT_EQ(g.nearSize, factor * 1.0f);
            EXPECT_EQ(g.farSize, factor * 4.0f);
        }
        EXPECT_EQ(streaks, c.streaks);
    }
}

TEST_F(GlowsTest, AChainLiesAlongTheLineOfSight) {
    testkit::GlowBlock block;
    block.phase = 0.1f;
    block.turnFactor = 2;
    auto n = node(2, block, qvVector(0, 10, 0));
    generate(n.get());
    struct Link {
        float y, phase, turn;
    };
    // With the camera at the origin and the node at y = 10, the offsets along the line of sight
    // are 0, 0.5, 1.5, 2, -0.5, -1.5 and -2. The phases add 3.14 divided by 4, 2, 8, 3, 6 and 7 to
    // the block's 0.1, for example 0.1 + 0.785 = 0.885. The tolerance is tight enough that a more
    // exact pi would fail. The turns are the block's 2 times 1, -1, 0.5, 0.25, -0.5, -1.5 and
    // -1.25.
    const Link expected[7] = {{10, 0.1f, 2},          {10.5f, 0.885f, -2},    {11.5f, 1.67f, 1},
                              {12, 0.4925f, 0.5f},    {9.5f, 1.1466667f, -1}, {8.5f, 0.6233334f, -3},
                              {8, 0.54857144f, -2.5f}};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const GlowNode& g = *glowNode(i);
        EXPECT_EQ(g.kind, kGlowHalo);
        EXPECT_NEAR(g.basePosition.y, expected[i].y, 1e-5);
        EXPECT_NEAR(g.basePosition.x, 0, 1e-6);
        EXPECT_NEAR(g.phase, expected[i].phase, 1e-6);
        EXPECT_NEAR(g.turnFactor, expected[i].turn, 1e-6);
    }
}

TEST_F(GlowsTest, TheHundredAndFirstGlowIsRefusedWithTheWarning) {
    std::vector<std::unique_ptr<CallbackNode>> nodes;
    // Thirteen nodes of eight glows ask for 104: twelve take 96, and the last gets four before the
    // pool is used up.
    for (int i = 0; i < 13; ++i) nodes.push_back(node(0, {}, qvVector(static_cast<float>(i), 50, 0)));
    for (auto& n : nodes) generate(n.get());
    EXPECT_EQ(glowCount(), kGlowNodes);
    const std::string log = dir.read("warn.log");
    EXPECT_NE(log.find("Invalid number of static glow in module common, viewer (0.000000,0.000000,0.000000)"),
              std::string::npos)
        << log;
    // The collector's end of frame hands them out again.
    resetGlowCount();
    generate(nodes[0].get());
    EXPECT_EQ(glowCount(), 8);
    // Without a module no warning is written for the refused glows.
    for (int i = 0; i < 100; ++i) addGlow(kGlowHalo, qvVector(), 0, 1, 2, 1, 1, nullptr, 0);
    EXPECT_EQ(addGlow(kGlowHalo, qvVector(), 0, 1, 2, 1, 1, nullptr, 0), 0);
}

TEST_F(GlowsTest, BadBlocksAreWarnedAboutAndMakeNothing) {
    // The name holds format specifiers, so the log matches only if it is written as plain text and
    // not used as a format.
    qvModule odd("odd%s%n");
    auto unknown = testkit::dynamicGlowNode(12, testkit::dynamicGlowWords(0, {}), qvVector(), &odd);
    // Type 3 is given the words of a type 0 block, which do not pass as its own parameters.
    auto cut = testkit::dynamicGlowNode(3, testkit::dynamicGlowWords(0, {}), qvVector(), &odd);
    // An empty block without a module: the message has to do without the module's name.
    auto none = testkit::dynamicGlowNode(5, std::vector<uint32_t>{}, qvVector(), nullptr);
    for (auto* n : {unknown.get(), cut.get(), none.get()}) generate(n);
    EXPECT_EQ(glowCount(), 0);
    const std::string log = dir.read("warn.log");
    EXPECT_NE(log.find("Unknown glow type 12 in module (odd%s%n)"), std::string::npos) << log;
    EXPECT_NE(log.find("Glow type 3 param2 error (module odd%s%n)"), std::string::npos) << log;
    EXPECT_NE(log.find("Glow type 5 param2 error "), std::string::npos) << log;
}

TEST_F(GlowsTest, OnlyTheRoomViewsOwnContextMakesGlows) {
    testkit::RecordingView other;
    auto n = node(1);
    // Calls the generator directly, since generate() would pass the room view's context.
    dynamicGlowGenerator(0, other.context.get(), n.get());
    EXPECT_EQ(glowCount(), 0);
    link.roomContext = nullptr;
    generate(n.get());
    EXPECT_EQ(glowCount(), 0);
}

TEST_F(GlowsTest, TheMaterialIsFoundOnceAndMarked) {
    MaterialRecord* m = glowMaterial();
    // Cleared first, so the flags found afterwards can only have been set by the generator.
    m->flags = 0;
    auto n = node(1);
    generate(n.get());
    EXPECT_EQ(m->flags & kGlowMaterialFlags, kGlowMaterialFlags);
    // The loaded words stay as they were read.
    EXPECT_EQ(n->tag.words[7] >> 16, 0u);
    EXPECT_EQ(n->tag.words[8], 0u);
}

TEST_F(GlowsTest, AMissingMaterialIsFatal) {
    testkit::GlowBlock block;
    block.material = "nope";
    auto n = node(1, block);
    // The exit happens in a child process, so the test run itself goes on; the empty pattern
    // accepts whatever is printed.
    EXPECT_EXIT(generate(n.get()), ::testing::ExitedWithCode(kFatalExitCode), "");
}

TEST(GlowBlocks, NamesAreReadWithinSixBytesAndAlwaysTerminated) {
    testkit::GlowBlock block;
    block.material = "abcdefgh";
    for (int type : {0, 3, 5, 8}) {
        GlowParameters p;
        const std::vector<uint32_t> w = testkit::dynamicGlowWords(type, block);
        ASSERT_TRUE(readGlowParameters(type, w.data(), static_cast<int>(w.size()), p));
        EXPECT_STREQ(p.material, "abcdef");
        // One word less than the type needs is refused, so a short block is not read past its end.
        EXPECT_FALSE(readGlowParameters(type, w.data(), static_cast<int>(w.size()) - 1, p));
    }
    block.material = "glow";
    block.nearShift = 1.5f;
    block.farShift = -2;
    GlowParameters p;
    const std::vector<uint32_t> w = testkit::dynamicGlowWords(8, block);
    ASSERT_TRUE(readGlowParameters(8, w.data(), 9, p));
    EXPECT_EQ(p.nearShift, 1.5f);
    EXPECT_EQ(p.farShift, -2.0f);
    EXPECT_EQ(p.farSize, 4.0f);
    EXPECT_EQ(p.turnFactor, 0.0f);
    // The type is checked as well as the length: these nine words were enough for type 8.
    EXPECT_FALSE(readGlowParameters(10, w.data(), 9, p));
    EXPECT_FALSE(readGlowParameters(-1, w.data(), 9, p));
}

TEST_F(GlowsTest, TheSizeFollowsTheSquaredDistanceBetweenNearAndFar) {
    struct Case {
        float distance;
        float width;
    };
    // Near 5, far 100: sizes 1 and 4.
    for (const Case& c :
         {Case{5, 1}, Case{2, 1}, Case{100, 4}, Case{150, 4}, Case{std::sqrt(25 + 0.5f * 9975), 2.5f}}) {
        SCOPED_TRACE(c.distance);
        resetGlowCount();
        addGlow(kGlowHalo, qvVector(0, c.distance, 0), 0, 5, 100, 1, 4, glowMaterial(), 0);
        GlowNode& g = *glowNode(0);
        EXPECT_EQ(g.render(0, view.context.get()), 1);
        EXPECT_NEAR(g.sprite().corners[2] - g.sprite().corners[0], c.width, 1e-4);
        EXPECT_TRUE(g.hidden());
    }
}

TEST_F(GlowsTest, AHaloTurnsWithTheCameraHeading) {
    const float phase = 0.3f, turn = 0.5f;
    std::vector<float> u;
    for (double heading : {0.0, 0.8}) {
        link.heading = heading;
        resetGlowCount();
        addGlow(kGlowHalo, qvVector(0, 20, 0), phase, 5, 100, 1, 4, glowMaterial(), turn);
        GlowNode& g = *glowNode(0);
        g.render(0, view.context.get());
        // The heading is scaled by the turn factor and the phase added: at heading 0.8 that is 0.8
        // * 0.5 + 0.3 = 0.7 radians.
        const float d = static_cast<float>(heading) * turn + phase;
        for (int k = 0; k < 4; ++k) {
            // The turn is made in the texture coordinates, so each corner's angle is measured
            // around the texture's centre at (0.5, 0.5).
            const float a = std::atan2(g.sprite().uvs[2 * k + 1] - 0.5f, g.sprite().uvs[2 * k] - 0.5f);
            const float expected = d + (k == 0   ? 1.25f
                                        : k == 1 ? 1.75f
                                        : k == 2 ? 0.25f
                                                 : 0.75f) *
                                           3.14159265f;
            // atan2 gives angles between -pi and pi while the expected ones run past that, so they
            // are compared modulo a full turn.
            EXPECT_NEAR(std::remainder(a - expected, 2 * 3.14159265f), 0, 1e-4);
        }
    }
}

TEST_F(GlowsTest, AStreakLeansWithTheViewingAngle) {
    // Near and far size are both 1, which keeps the distance out of the widths checked here.
    addGlow(kGlowStreak, qvVector(0, 20, 0), 0, 5, 100, 1, 1, glowMaterial(), 1);
    GlowNode& g = *glowNode(0);
    g.render(0, view.context.get());
    // Straight ahead: no lean, the thin streak's width only.
    EXPECT_NEAR(g.sprite().corners[2] - g.sprite().corners[0], 0.031f, 1e-5);
    EXPECT_EQ(g.sprite().uvs[0], 0.45f);
    resetGlowCount();
    addGlow(kGlowStreak, qvVector(20, 20, 0), 0, 5, 100, 1, 1, glowMaterial(), 1);
    // The reference still fits: after the reset the new streak took node 0 again.
    g.render(0, view.context.get());
    // Off to the right of the view: leaning the other way.
    const float lean = -std::sqrt(0.5f);
    // The glow stands 45 degrees to the right, so the lean is about -0.707. The corners land at
    // (-0.707 - 0.031) / 2 = -0.369 and (-0.707 + 0.031) / 2 = -0.338, still 0.031 apart.
    EXPECT_NEAR(g.sprite().corners[0], (lean - 0.031f) * 0.5f, 1e-4);
    EXPECT_NEAR(g.sprite().corners[2], (lean + 0.031f) * 0.5f, 1e-4);
}

TEST_F(GlowsTest, AShiftMovesTheGlowTowardsTheCamera) {
    addShiftedGlow(kGlowHalo, qvVector(0, 100, 0), 0, 10, 100, 1, 1, glowMaterial(), 0, 6, 0);
    GlowNode& g = *glowNode(0);
    g.render(0, view.context.get());
    // Drawing writes the shifted place, 100 - 6 = 94, to position and leaves basePosition where
    // the glow was added.
    EXPECT_NEAR(g.position.y, 94, 1e-4);
    EXPECT_EQ(g.basePosition.y, 100);
}

TEST_F(GlowsTest, FogMakesDistantGlowsTransparent) {
    struct Case {
        float distance, fogNear, fogFar, transparency;
    };
    // The fade starts at 50, before the fog's near edge at 100: (275 - 50) / (500 - 50) = 0.5.
    // Counted from 100 it would be 0.4375.
    for (const Case& c : {Case{30, 100, 500, 0}, Case{50, 100, 500, 0}, Case{275, 100, 500, 0.5f},
                          Case{500, 100, 500, 1}, Case{900, 100, 500, 1}})
        EXPECT_NEAR(glowFogTransparency(c.distance, c.fogNear, c.fogFar), c.transparency, 1e-6) << c.distance;
    view.context->fogStart = 100;
    view.context->fogEnd = 500;
    MaterialRecord* m = glowMaterial();
    m->flags = 0;
    addGlow(kGlowHalo, qvVector(0, 275, 0), 0, 5, 100, 1, 4, m, 0);
    view.gfx.clearLines();
    EXPECT_EQ(glowNode(0)->render(0, view.context.get()), 1);
    EXPECT_NEAR(m->transparency, 0.5f, 1e-5);
    // The fade goes into the material's transparency, but its transparent flag must not be left
    // set after the draw.
    EXPECT_EQ(m->flags & kMaterialTransparent, 0u);
    EXPECT_EQ(view.gfx.count("drawPrimitive"), 1) << view.gfx.text();
}

TEST_F(GlowsTest, HiddenOrOutOfViewGlowsDrawNothing) {
    // This glow lies behind the camera, which looks along +y; it is not drawn, yet its node is
    // hidden like a drawn one.
    addGlow(kGlowHalo, qvVector(0, -50, 0), 0, 5, 100, 1, 4, glowMaterial(), 0);
    view.gfx.clearLines();
    EXPECT_EQ(glowNode(0)->render(0, view.context.get()), 0);
    EXPECT_TRUE(glowNode(0)->hidden());
    // Node 1 has not been handed out yet, so it is still hidden and render() returns 0.
    EXPECT_EQ(glowNode(1)->render(0, view.context.get()), 0);
    EXPECT_EQ(view.gfx.count("drawPrimitive"), 0);
    addGlow(kGlowHalo, qvVector(0, 50, 0), 0, 5, 100, 1, 4, glowMaterial(), 0);
    hideAllGlows();
    EXPECT_EQ(glowNode(1)->render(0, view.context.get()), 0);
}

TEST_F(GlowsTest, TheSortNodeDrawsTheFramesGlowsAndTheCollectorHandsThemOutAgain) {
    NetSystemBase room;
    makeTwinsCollector(&room);
    auto a = node(4, {}, qvVector(0, 30, 0));
    generate(a.get());
    EXPECT_EQ(glowCount(), 2);
    view.gfx.clearLines();
    sort->render(0, view.context.get());
    EXPECT_EQ(view.gfx.count("drawPrimitive"), 2);
    // Two frames are needed because a task's first run comes a frame after it is made; that run
    // resets the count.
    room.runFrame(0.1);
    room.runFrame(0.1);
    EXPECT_EQ(glowCount(), 0);
}

TEST_F(GlowsTest, ThirteenLampsInViewDrawAHundredGlowsNearestFirstAndWarnAboutTheRest) {
    // A module's lamps: "$$DynamicGlow" nodes of type 0 bound to the
    // generator as the loader binds them, drawn with the scene.
    qvGroupNode street("street");
    // The warning about refused glows names the module, so the lamps need one.
    street.module = world.common.get();
    for (int i = 0; i < 13; ++i) {
        auto lamp = testkit::dynamicGlowNode(0, testkit::GlowBlock{}, qvVector(0, 20.0f + 10 * i, 3),
                                             world.common.get());
        lamp->drawCallback = reinterpret_cast<void*>(&dynamicGlowGenerator);
        // The group takes over the lamp, hence the release().
        street.pushChild(0, lamp.release());
    }
    street.render(0, view.context.get());
    EXPECT_EQ(glowCount(), kGlowNodes);
    EXPECT_NE(dir.read("warn.log").find("Invalid number of static glow in module common"), std::string::npos);
    view.gfx.clearLines();
    // Switched on before the sort node draws, as the order is read from the vertices of those
    // calls.
    view.gfx.keepVertices(true);
    sort->render(0, view.context.get());
    ASSERT_EQ(view.gfx.count("drawPrimitive"), kGlowNodes);
    // Nearest first: the depth of each sprite's first corner never falls.
    float last = -1;
    for (const std::vector<uint8_t>& sprite : view.gfx.keptVertices()) {
        float y;
        // A vertex begins with its position as floats, so y, the depth for this camera, is four
        // bytes in; the copy avoids reading a float from a byte buffer in place.
        std::memcpy(&y, sprite.data() + 4, sizeof y);
        // The slack of 1 lets a corner lie slightly nearer than the farthest one so far; it is
        // well below the 10 between two lamps, so lamps drawn in the wrong order still fail.
        EXPECT_GE(y, last - 1.0f);
        last = std::max(last, y);
    }
    for (int i = 0; i < kGlowNodes; ++i) EXPECT_TRUE(glowNode(i)->hidden());
}

}  // namespace
