// Texture sets of a model: a reference node drawn with a variant shows the
// variant's images in place of the model's own, for its subtree only.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/overlay.h"
#include "render/render_context.h"
#include "render/surface.h"
#include "render/texture.h"
#include "render/texture_variants.h"
#include "render/world_module.h"

namespace {

// What the probe saw of materials 0 and 1 when it was drawn.
std::vector<const Texture*> seen;

int recordTextures(int, RenderContext* ctx, qvNode*) {
    for (int i = 0; i < 2; ++i) {
        const MaterialRecord* m = ctx->material(i);
        seen.push_back(m ? m->texture : nullptr);
    }
    return 1;
}

class TextureVariantsTest : public ::testing::Test {
protected:
    TextureVariantsTest() : module(1, 2, 0, 0, 0, 0, 0), target(64, 64, 1, 0), ctx(&target) {
        ctx.farPlane = 1000;
        ctx.setCamera(qvMatrix(), qvMatrix());
        // Material 0 is dressed by the sets; material 1 wears a texture of
        // no set and stays as it is.
        module.materials()[0].texture = &body;
        module.materials()[1].texture = &glass;
        probe = new CallbackNode("probe");
        probe->drawCallback = reinterpret_cast<void*>(&recordTextures);
        object.pushChild(0, probe);
        object.module = &module;
        ref.object = &object;
        ref.module = &module;
        module.bindResources(&ctx);
        seen.clear();
    }

    const Texture* drawnBody(int variant) {
        seen.clear();
        ref.textureVariant = variant;
        ref.render(0, &ctx);
        EXPECT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen.size() > 1 ? seen[1] : nullptr, &glass);
        return seen.empty() ? nullptr : seen[0];
    }

    qvModule module;
    Texture body{"body"}, glass{"glass"}, red{"red"}, blue{"blue"}, spare{"spare"};
    Surface target;
    RenderContext ctx;
    qvGroupNode object{"object"};
    CallbackNode* probe = nullptr;
    qvObjectRef ref{"ref"};
};

TEST_F(TextureVariantsTest, AReferenceShowsItsVariantsImagesWhileItDraws) {
    // Sets 0 to 3: the model's own, red, missing, blue; set 0 holds a
    // second image no material uses.
    TextureVariants variants(module, {{&spare, &body}, {&spare, &red}, {}, {&spare, &blue}});
    ref.textureVariants = &variants;
    EXPECT_EQ(drawnBody(1), &red);
    EXPECT_EQ(drawnBody(3), &blue);
    // Set 0, a missing set and variants outside the sets draw the model's own.
    for (int variant : {0, 2, 4, -1}) EXPECT_EQ(drawnBody(variant), &body) << variant;
    // Without a table the variant means nothing.
    ref.textureVariants = nullptr;
    EXPECT_EQ(drawnBody(1), &body);
    // Outside the drawing the module's own materials are looked up.
    EXPECT_EQ(ctx.material(0)->texture, &body);
    EXPECT_EQ(module.materials()[0].texture, &body);
}

TEST_F(TextureVariantsTest, OnlyTheDressedModulesMaterialsAreReplaced) {
    TextureVariants variants(module, {{&body}, {&red}});
    ref.textureVariants = &variants;
    // A node of another module inside the object binds that module's
    // tables, which the variant leaves alone.
    qvModule other(1, 2, 0, 0, 0, 0, 0);
    other.materials()[0].texture = &body;
    other.materials()[1].texture = &glass;
    auto inner = std::make_unique<CallbackNode>("inner");
    inner->drawCallback = reinterpret_cast<void*>(&recordTextures);
    auto* innerRef = new qvObjectRef("innerRef");
    innerRef->object = inner.get();
    innerRef->module = &module;
    inner->module = &other;
    object.pushChild(0, innerRef);
    seen.clear();
    ref.textureVariant = 1;
    ref.render(0, &ctx);
    ASSERT_EQ(seen.size(), 4u);
    // Drawn first, the inner node (added last, first in the list).
    EXPECT_EQ(seen[0], &body);
    EXPECT_EQ(seen[2], &red);
}

TEST_F(TextureVariantsTest, ATwinDrawsItsReferencesSet) {
    TextureVariants variants(module, {{&body}, {&red}});
    ref.textureVariants = &variants;
    ref.textureVariant = 1;
    qvObjectRef twin("twin");
    twin.object = &ref;
    twin.isTwin = 1;
    twin.module = &module;
    seen.clear();
    twin.render(0, &ctx);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], &red);
}

TEST(TextureVariantSets, ClustersGiveTheirImagesAndMissingOnesNone) {
    qvModule module(1, 1, 0, 0, 0, 0, 0);
    Texture a{"a"}, b{"b"};
    Cluster first(&module, "first_cl", {&a, &b}, {}, {}, 0);
    Overlay notACluster(&module, "overlay", 0);
    OverlayItem* row[] = {&first, nullptr, &notACluster};
    const auto sets = TextureVariants::clusterImages(row, 3);
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(sets[0], (std::vector<Texture*>{&a, &b}));
    EXPECT_TRUE(sets[1].empty());
    EXPECT_TRUE(sets[2].empty());
    // A set that replaces nothing keeps no copy and draws as set 0.
    module.materials()[0].texture = &a;
    TextureVariants same(module, {{&a}, {&a}});
    EXPECT_FALSE(same.dresses(1));
    EXPECT_EQ(same.materials(1), nullptr);
}

}  // namespace
