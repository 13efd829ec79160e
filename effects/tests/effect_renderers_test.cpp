// The weather's drawing nodes: the vertex capacity from the particle count,
// batches of 900 (snow) and 1023 (rain), the material's flags given back,
// one draw of each frame's vertices, and the sound-node ring of the drops.
#include "effects/effect_renderers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/material.h"
#include "testkit/recording_view.h"

namespace {

// The unique_ptr frees the node when attach fails. After a successful attach the parent's child
// list 0 holds the node, so it is released and the caller gets a plain pointer it must not delete.
template <class Node>
Node* attached(qvGroup& parent, MaterialRecord* material, int particles) {
    auto node = std::make_unique<Node>();
    if (node->attach(&parent, material, particles, 0) != 0) return nullptr;
    return node.release();
}

void fill(CRenderer& node, int count) {
    // The index goes into x, so a test can tell from a vertex which call added it.
    for (int i = 0; i < count; ++i) node.addVertex(qvVector(static_cast<float>(i), 0, 0), 0xFFFFFFFF, 0, 0);
}

TEST(EffectRenderersTest, ANodeTakesThreeVerticesPerParticleAndIgnoresTheRest) {
    qvGroupNode parent("parent");
    MaterialRecord material;
    SnowRenderer* node = attached<SnowRenderer>(parent, &material, 2000);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(parent.childList(0), node);
    EXPECT_STREQ(node->getName(), "CRenderer");
    EXPECT_EQ(node->capacity(), 6000);
    // 2000 particles give room for 3 * 2000 = 6000 vertices, and this offers one more. Vertex 5999
    // below is the last one accepted, and it keeps its own value.
    fill(*node, 6001);
    EXPECT_EQ(node->count(), 6000);
    EXPECT_EQ(node->vertices()[5999].x, 5999);
    node->reset();
    EXPECT_EQ(node->count(), 0);
}

TEST(EffectRenderersTest, AttachingToAMissingListAttachesNothing) {
    qvGroupNode parent("parent");
    MaterialRecord material;
    // A local object works here because the attach to list 1 fails and leaves the node without a
    // parent.
    RainRenderer node;
    EXPECT_NE(node.attach(&parent, &material, 10, 1), 0);
    EXPECT_EQ(parent.childList(0), nullptr);
    EXPECT_EQ(node.under(), nullptr);
    RainRenderer* rain = attached<RainRenderer>(parent, &material, 10);
    ASSERT_NE(rain, nullptr);
    EXPECT_EQ(rain->under(), &parent);
}

TEST(EffectRenderersTest, VerticesAreDrawnInBatchesOncePerFrame) {
    // The batch list is the full batches followed by the remainder: 3000 rain vertices are 1023 +
    // 1023 + 954. No vertices means no draw call at all.
    struct Case {
        bool rain;
        int vertices;
        std::vector<int> batches;
    } cases[] = {{false, 2700, {900, 900, 900}},
                 {false, 901, {900, 1}},
                 {true, 2046, {1023, 1023}},
                 {true, 3000, {1023, 1023, 954}},
                 {true, 0, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.rain ? "rain " : "snow ") << c.vertices);
        testkit::RecordingView view;
        qvGroupNode parent("parent");
        MaterialRecord material;
        // Starting values that differ from the expected ones, so the checks after render prove
        // that both were changed, even in the case without vertices.
        material.flags = 0x1;
        material.transparency = 0.3f;
        // Both arms are cast to CRenderer because the conditional operator needs one common type,
        // and pointers to two sibling classes have none.
        CRenderer* node = c.rain ? static_cast<CRenderer*>(attached<RainRenderer>(parent, &material, 2000))
                                 : static_cast<CRenderer*>(attached<SnowRenderer>(parent, &material, 2000));
        fill(*node, c.vertices);
        node->render(0, view.context.get());
        const std::vector<std::string> draws = view.linesOf({"drawPrimitive"});
        // Must hold before the loop, which indexes c.batches by the number of draws.
        ASSERT_EQ(draws.size(), c.batches.size()) << view.gfx.text();
        for (size_t i = 0; i < draws.size(); ++i)
            EXPECT_EQ(draws[i], "drawPrimitive TriangleList 0x142 " + std::to_string(c.batches[i]));
        // The clipping state is set once per render however many batches follow, and not at all
        // when there is nothing to draw.
        EXPECT_EQ(view.gfx.count("setRenderState Clipping 1"), c.vertices ? 1 : 0);
        // Drawing empties the node, which is why the second render below has nothing left to draw.
        EXPECT_EQ(node->count(), 0);
        EXPECT_EQ(material.flags, 0x40003u);
        EXPECT_FLOAT_EQ(material.transparency, 1.0f);
        // Nothing again until new vertices come.
        view.gfx.clearLines();
        node->render(0, view.context.get());
        EXPECT_EQ(view.gfx.count("drawPrimitive"), 0);
    }
}

TEST(EffectRenderersTest, ANodeWithoutVerticesStillDrawsItsChildren) {
    struct Child : qvNode {
        Child() : qvNode("child", ntGroupNode) {}
        int render(int, RenderContext*) override { return ++renders; }
        int renders = 0;
    };
    qvGroupNode parent("parent");
    MaterialRecord material;
    SnowRenderer* node = attached<SnowRenderer>(parent, &material, 1);
    auto* child = new Child();
    node->pushChild(0, child);
    testkit::RecordingView view;
    // No vertex was ever added, so a render that returned early on an empty node would leave the
    // child's counter at 0.
    node->render(0, view.context.get());
    EXPECT_EQ(child->renders, 1);
    EXPECT_EQ(view.gfx.count("drawPrimitive"), 0);
}

TEST(EffectRenderersTest, TheCollectorKeepsARingOfFiftySoundNodes) {
    qvGroupNode root("root");
    // The modes tell the nodes apart. Children pushed later are visited earlier, so one traversal
    // meets 9, 3, 2, 1.
    for (int i = 0; i < 3; ++i) {
        auto* sound = new SoundNode("sound");
        sound->mode = i + 1;
        root.pushChild(0, sound);
    }
    auto* inner = new qvGroupNode("inner");
    auto* deep = new SoundNode("deep");
    deep->mode = 9;
    inner->pushChild(0, deep);
    root.pushChild(0, inner);
    SurfaceRing ring;
    SurfaceCollector collector{&ring, 11, 22};
    root.traverse(collectSurfaceNode, &collector);
    ASSERT_EQ(ring.count, 4);
    EXPECT_EQ(ring.entries[0].first, 11);
    EXPECT_EQ(ring.entries[0].second, 22);
    EXPECT_EQ(ring.entries[0].mode, 9);  // the inner group came first
    // Twenty more rounds of four nodes make 4 + 80 = 84. The count runs on past the ring's size
    // and only the slot wraps: entry 83 goes to slot 83 % 50 = 33, and the last node of a round
    // has mode 1.
    for (int i = 0; i < 20; ++i) root.traverse(collectSurfaceNode, &collector);
    EXPECT_EQ(ring.count, 84);
    EXPECT_EQ(ring.entries[83 % kSurfaceRingEntries].mode, 1);
}

}  // namespace
