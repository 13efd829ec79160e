// Material and texture-stage state, against the recording device.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/display_device.h"
#include "platform/gfx_commands.h"
#include "platform/result_codes.h"
#include "render/material.h"
#include "render/palette.h"
#include "render/render_context.h"
#include "render/render_device.h"
#include "render/render_flags.h"
#include "render/surface.h"
#include "render/texture.h"
#include "testkit/recording_gfx.h"
#include "testkit/temp_dir.h"

namespace {

using platform::GfxRenderState;
using platform::GfxStageState;

// The display's capability words, set for a test and restored after it.
struct Capabilities {
    // The defaults describe a device that can do everything listed except bump mapping. Tests
    // start from this state and clear or set single words.
    int multi = 1, blendCurrentAlpha = 1, modulate = 1, blendFactorAlpha = 1, selectArg2 = 1, bump = 0,
        trilinear = 1;
    // Writes straight to the global capability words, so a change outlives the object; the
    // fixture's destructor puts the earlier values back.
    void apply() const {
        multiTexture = multi;
        texOpBlendCurrentAlpha = blendCurrentAlpha;
        texOpModulate = modulate;
        texOpBlendFactorAlpha = blendFactorAlpha;
        texOpSelectArg2 = selectArg2;
        texOpBumpEnvMap = bump;
        trilinearFilter = trilinear;
    }
    // The values are matched to the members by position. They are all ints, so a swapped pair
    // would still compile and restore the wrong words.
    static Capabilities current() {
        return {multiTexture,    texOpBlendCurrentAlpha, texOpModulate,  texOpBlendFactorAlpha,
                texOpSelectArg2, texOpBumpEnvMap,        trilinearFilter};
    }
};

// Each test gets a recording device, a 64 by 64 device surface with a palette, and a render
// context drawing to it. A test fills the material table, calls the context and then reads back
// the states the device was given. The global flags, capabilities and remembered material are
// shared by the whole program, so the fixture resets them on entry and on exit.
class MaterialState : public ::testing::Test {
protected:
    // The capabilities are saved in the initialiser list, before the body overwrites them with the
    // defaults. Palette entry 3 is the one colour set here, and materials() points its materials
    // at it. Forgetting the remembered material makes the first set of a test reach the device in
    // full.
    MaterialState() : target(64, 64, 2, kSurfaceDevice), saved(Capabilities::current()) {
        installRenderDevice(&gfx);
        savedFlags = globalRenderFlags;
        globalRenderFlags = kRenderZBuffer | kRenderFog;
        Capabilities{}.apply();
        palette.setEntry(3, 128, 64, 32);
        target.setPalette(&palette);
        context = std::make_unique<RenderContext>(&target);
        forgetRememberedMaterial();
    }
    // The device is uninstalled while gfx still exists, because members are destroyed after this
    // body has run. The material is forgotten here too, so that nothing remembered refers to this
    // test's table.
    ~MaterialState() override {
        forgetRememberedMaterial();
        installRenderDevice(nullptr);
        globalRenderFlags = savedFlags;
        saved.apply();
    }
    // A device texture with handle `handle`.
    Texture& texture(uintptr_t handle, int kind = kTextureKind565, uint32_t flags = 0) {
        // Each texture has its own allocation, so the raw pointers kept in the material table stay
        // valid when this vector grows.
        textures.push_back(std::make_unique<Texture>("t" + std::to_string(handle)));
        Texture& t = *textures.back();
        t.setKind(kind);
        t.setFlags(kTextureHasSurface | flags);
        t.setDeviceHandle(handle);
        return t;
    }
    // Materials 0..n−1, material i textured with texture 100 + i.
    void materials(int n) {
        table.assign(static_cast<size_t>(n), MaterialRecord{});
        for (int i = 0; i < n; ++i) {
            MaterialRecord& m = table[i];
            std::snprintf(m.name, sizeof m.name, "m%d", i);
            m.flags = kMaterialTextured;
            m.texture = &texture(static_cast<uintptr_t>(100 + i));
            // Entry 3 is the palette colour set by the constructor, 128, 64, 32.
            m.colourIndex = 3;
        }
        ResourceTables r;
        r.materials = table.data();
        r.materialCount = n;
        context->bindResources(r);
    }
    // Chains materials first..last as layers.
    void chain(int first, int last) {
        for (int i = first; i < last; ++i) table[i].nextLayer = i + 1;
    }

    testkit::RecordingGfx gfx;
    Palette palette;
    Surface target;
    // Declared after the palette and the surface it points to, so it is destroyed before them.
    std::unique_ptr<RenderContext> context;
    std::vector<std::unique_ptr<Texture>> textures;
    std::vector<MaterialRecord> table;
    Capabilities saved;
    uint32_t savedFlags = 0;
};

TEST_F(MaterialState, TheSameMaterialTwiceCostsNothingUnlessItIsTintedByItsColour) {
    materials(2);
    // The arguments are the material's index, whether it is lit, and the colour mode.
    context->setMaterialByIndex(0, 1, 0);
    EXPECT_EQ(gfx.count("setMaterial"), 1);
    gfx.clearLines();
    context->setMaterialByIndex(0, 1, 0);
    EXPECT_TRUE(gfx.lines().empty()) << gfx.text();
    context->setMaterialByIndex(0, 0, 0);  // another lit: set again
    EXPECT_EQ(gfx.count("setMaterial"), 1);

    // Differing only in its texture: the texture changes, not the material.
    gfx.clearLines();
    // Materials 0 and 1 share flags and colour, so the device's material can stay while stage 0
    // moves from texture 100 to 101.
    context->setMaterialByIndex(1, 0, 0);
    EXPECT_EQ(gfx.count("setMaterial"), 0) << gfx.text();
    EXPECT_EQ(gfx.texture(0), 101u);

    table[1].flags |= kMaterialUseColour;
    forgetRememberedMaterial();
    // This first set after forgetting would be sent in any case; the three repeats in the loop are
    // the ones that show a tinted material is not skipped.
    context->setMaterialByIndex(1, 0, 0);
    for (int i = 0; i < 3; ++i) {
        gfx.clearLines();
        context->setMaterialByIndex(1, 0, 0);
        EXPECT_EQ(gfx.count("setMaterial"), 1) << gfx.text();
        EXPECT_EQ(gfx.count("setRenderState AlphaBlendEnable"), 1);
    }
    // Tinted by the palette colour over 256.
    EXPECT_FLOAT_EQ(gfx.material().diffuse.r, 128 / 256.0f);
    EXPECT_FLOAT_EQ(gfx.material().diffuse.g, 64 / 256.0f);

    // A new frame sets its first material in full.
    context->setMaterialByIndex(0, 0, 0);
    // Without the new frame the repeated set below would send nothing, as at the start of this
    // test. The lines are cleared after the call so that its own device calls are not counted.
    context->beginFrame(-1);
    gfx.clearLines();
    context->setMaterialByIndex(0, 0, 0);
    EXPECT_EQ(gfx.count("setMaterial"), 1);
}

TEST_F(MaterialState, DiffuseColourByMaterialKindAndColourMode) {
    materials(1);
    struct Case {
        bool textured;
        uint32_t extraFlags;
        int colourMode;
        float r, g, b;
    };
    // Entry 3 divided by 256 gives 0.5, 0.25 and 0.125.
    const float pr = 128 / 256.0f, pg = 64 / 256.0f, pb = 32 / 256.0f;
    // For textured materials a colour mode of 1, 2 or 3 gives pure red, green or blue and wins
    // over the palette tint, as the row with both shows. Mode 0 leaves white, or the palette
    // colour when the tint flag is set.
    const Case cases[] = {
        {true, 0, 0, 1, 1, 1},
        {true, 0, 1, 1, 0, 0},
        {true, 0, 2, 0, 1, 0},
        {true, 0, 3, 0, 0, 1},
        {true, kMaterialUseColour, 0, pr, pg, pb},
        {true, kMaterialUseColour, 2, 0, 1, 0},
        {false, 0, 2, pr, pg, pb},  // untextured: the mode is ignored
        {false, 0, 0, pr, pg, pb},
    };
    for (const Case& c : cases) {
        // The texture pointer stays set in the untextured rows, so it is the flag that decides the
        // kind.
        table[0].flags = (c.textured ? kMaterialTextured : 0) | c.extraFlags;
        forgetRememberedMaterial();
        context->setMaterialByIndex(0, 1, c.colourMode);
        const platform::GfxMaterial& m = gfx.material();
        EXPECT_FLOAT_EQ(m.diffuse.r, c.r) << c.textured << " " << c.colourMode;
        EXPECT_FLOAT_EQ(m.diffuse.g, c.g) << c.textured << " " << c.colourMode;
        EXPECT_FLOAT_EQ(m.diffuse.b, c.b) << c.textured << " " << c.colourMode;
        EXPECT_FLOAT_EQ(m.ambient.g, c.g);  // lit: ambient follows diffuse
    }
    // Unlit: no ambient, colours from the vertices.
    forgetRememberedMaterial();
    // The last row left the material untextured; unlit, it still loses its ambient colour and
    // takes diffuse and emissive from the vertices.
    context->setMaterialByIndex(0, 0, 0);
    EXPECT_FLOAT_EQ(gfx.material().ambient.r, 0);
    EXPECT_EQ(gfx.renderState(GfxRenderState::DiffuseMaterialSource), platform::kGfxSourceColour1);
    EXPECT_EQ(gfx.renderState(GfxRenderState::EmissiveMaterialSource), platform::kGfxSourceColour1);
    // A colour index outside the palette reads entry 0.
    table[0].colourIndex = 999;
    forgetRememberedMaterial();
    context->setMaterialByIndex(0, 1, 0);
    EXPECT_FLOAT_EQ(gfx.material().diffuse.r, 0);
    EXPECT_EQ(gfx.renderState(GfxRenderState::DiffuseMaterialSource), platform::kGfxSourceMaterial);
}

TEST_F(MaterialState, OpacityDecidesBlending) {
    materials(1);
    struct Case {
        uint32_t flags;
        float transparency;
        uint8_t globalAlpha;
        int textureKind;
        uint32_t blend;
        float alpha;
    };
    // Opacity is 1 minus the transparency: 0.005 gives 0.995, which is over 0.99 and becomes 1.
    // Blending stays on in that row because the transparent flag asks for it. A texture with alpha
    // also turns it on, but not under the alpha-mirror flag.
    const Case cases[] = {
        {0, 0, 255, kTextureKind565, 0, 1.0f},
        {0, 0, 128, kTextureKind565, 1, 128 / 255.0f},  // global alpha alone
        {kMaterialTransparent, 0.5f, 255, kTextureKind565, 1, 0.5f},
        {kMaterialTransparent, 0.005f, 255, kTextureKind565, 1, 1.0f},  // above 0.99: opaque
        {0, 0, 255, kTextureKind4444, 1, 1.0f},                         // a texture with alpha
        {kMaterialAlphaMirror, 0, 255, kTextureKind4444, 0, 1.0f},
    };
    for (const Case& c : cases) {
        table[0].flags = kMaterialTextured | c.flags;
        table[0].transparency = c.transparency;
        // Set in every row, so the alpha format of one row cannot carry over into the next.
        table[0].texture->setKind(c.textureKind);
        context->globalAlpha = c.globalAlpha;
        // All rows reuse material 0; forgetting it makes each row go to the device in full instead
        // of being compared with the one before.
        forgetRememberedMaterial();
        context->setMaterialByIndex(0, 0, 0);
        EXPECT_EQ(gfx.renderState(GfxRenderState::AlphaBlendEnable), c.blend)
            << c.flags << " " << c.transparency;
        EXPECT_NEAR(gfx.material().diffuse.a, c.alpha, 1e-6);
    }
}

TEST_F(MaterialState, FogAndDepthStatesFollowTheFlags) {
    materials(1);
    struct Case {
        uint32_t flags;
        uint32_t fog, zWrite, zFunc;
    };
    // The two depth flags differ in the comparison: kMaterialNoZ stops writing and lets every
    // pixel pass, while kMaterialNoZWrite stops writing but still hides pixels behind nearer ones.
    const Case cases[] = {
        {0, 1, 1, platform::kGfxCmpLessEqual},
        {kMaterialNoFog, 0, 1, platform::kGfxCmpLessEqual},
        {kMaterialNoZ, 1, 0, platform::kGfxCmpAlways},
        {kMaterialNoZWrite, 1, 0, platform::kGfxCmpLessEqual},
    };
    for (const Case& c : cases) {
        table[0].flags = kMaterialTextured | c.flags;
        forgetRememberedMaterial();
        context->setMaterialByIndex(0, 0, 0);
        EXPECT_EQ(gfx.renderState(GfxRenderState::FogEnable), c.fog) << c.flags;
        EXPECT_EQ(gfx.renderState(GfxRenderState::ZWriteEnable), c.zWrite) << c.flags;
        EXPECT_EQ(gfx.renderState(GfxRenderState::ZFunc), c.zFunc) << c.flags;
    }
    // Without those settings neither is touched.
    globalRenderFlags = 0;
    gfx.clearLines();
    forgetRememberedMaterial();
    context->setMaterialByIndex(0, 0, 0);
    EXPECT_EQ(gfx.count("setRenderState Fog"), 0);
    EXPECT_EQ(gfx.count("setRenderState Z"), 0);

    // A refused depth write is a warning with the device's text.
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    globalRenderFlags = kRenderZBuffer;
    table[0].flags = kMaterialTextured | kMaterialNoZ;
    // The refusal must be queued before the material is set, and the material forgotten, or the
    // depth write might not be sent.
    gfx.failNext("setRenderState ZWriteEnable", platform::kErrInvalidParams);
    forgetRememberedMaterial();
    context->setMaterialByIndex(0, 0, 0);
    EXPECT_NE(dir.read("warn.log").find("z.wr.en "), std::string::npos) << dir.read("warn.log");
}

TEST_F(MaterialState, FirstStageOperationsByMaterialFlags) {
    materials(1);
    using namespace platform;
    struct Case {
        uint32_t flags;
        uint32_t renderFlags;
        uint32_t alphaOp, alphaArg1;
    };
    // Modulate multiplies the texture's alpha by the vertex alpha; SelectArg1 takes the texture's
    // alone. An alpha-mirror material gets the second form when the global setting is on as well,
    // so its flag appears in two rows.
    const Case cases[] = {
        {0, 0, kGfxOpModulate, kGfxArgTexture},
        {kMaterialTextureAlpha, 0, kGfxOpSelectArg1, kGfxArgTexture},
        {kMaterialAlphaMirror, 0, kGfxOpModulate, kGfxArgTexture},
        {kMaterialAlphaMirror, kRenderAlphaMirror, kGfxOpSelectArg1, kGfxArgTexture},
    };
    for (const Case& c : cases) {
        table[0].flags = kMaterialTextured | c.flags;
        // The whole word is replaced, so the depth and fog settings of the fixture are off here.
        globalRenderFlags = c.renderFlags;
        forgetRememberedMaterial();
        context->setMaterialByIndex(0, 0, 0);
        EXPECT_EQ(gfx.stageState(0, GfxStageState::ColourOp), kGfxOpModulate);
        EXPECT_EQ(gfx.stageState(0, GfxStageState::ColourArg1), kGfxArgTexture);
        EXPECT_EQ(gfx.stageState(0, GfxStageState::ColourArg2), kGfxArgDiffuse);
        EXPECT_EQ(gfx.stageState(0, GfxStageState::AlphaOp), c.alphaOp) << c.flags;
        EXPECT_EQ(gfx.stageState(0, GfxStageState::AlphaArg1), c.alphaArg1) << c.flags;
        // A disabled stage ends the texture pipeline, so nothing left on later stages can take
        // part.
        EXPECT_EQ(gfx.stageState(1, GfxStageState::ColourOp), kGfxOpDisable);
    }
    // Addressing and filters from the texture's and the material's flags.
    struct Sampling {
        uint32_t materialFlags, textureFlags, renderFlags;
        int levels;
        uint32_t address, filter, mip;
    };
    // Either side can ask for clamping, the material or the texture. Four levels give linear
    // filtering between levels, one level gives point. A black-keyed texture is sampled by point
    // unless the new keying is on.
    const Sampling samplings[] = {
        {0, 0, 0, 1, kGfxAddressWrap, kGfxFilterLinear, kGfxFilterPoint},
        {kMaterialNoTile, 0, 0, 1, kGfxAddressClamp, kGfxFilterLinear, kGfxFilterPoint},
        {0, kTextureClamp, 0, 4, kGfxAddressClamp, kGfxFilterLinear, kGfxFilterLinear},
        {0, kTextureBlackKey, 0, 1, kGfxAddressWrap, kGfxFilterPoint, kGfxFilterPoint},
        {0, kTextureBlackKey, kRenderNewKeying, 1, kGfxAddressWrap, kGfxFilterLinear, kGfxFilterPoint},
    };
    for (const Sampling& s : samplings) {
        table[0].flags = kMaterialTextured | s.materialFlags;
        // Both flags are cleared first, since a row with no texture flags would otherwise keep
        // those of the row before.
        table[0].texture->clearFlags(kTextureClamp | kTextureBlackKey);
        table[0].texture->setFlags(s.textureFlags);
        table[0].texture->setLevelCount(s.levels);
        globalRenderFlags = s.renderFlags;
        forgetRememberedMaterial();
        context->setMaterialByIndex(0, 0, 0);
        EXPECT_EQ(gfx.stageState(0, GfxStageState::AddressU), s.address);
        EXPECT_EQ(gfx.stageState(0, GfxStageState::AddressV), s.address);
        EXPECT_EQ(gfx.stageState(0, GfxStageState::MagFilter), s.filter);
        EXPECT_EQ(gfx.stageState(0, GfxStageState::MinFilter), s.filter);
        EXPECT_EQ(gfx.stageState(0, GfxStageState::MipFilter), s.mip);
    }
}

TEST_F(MaterialState, NineLayersBindStagesZeroToSevenAndAShortChainEndsWithADisabledStage) {
    materials(12);
    // Eight links make nine layers, one more than there are stages. Material 8 with texture 108 is
    // left out.
    chain(0, 8);  // layers 0..8
    context->setMaterialByIndex(0, 0, 0);
    for (int s = 0; s < 8; ++s) {
        EXPECT_EQ(gfx.texture(s), static_cast<uintptr_t>(100 + s)) << s;
        EXPECT_EQ(gfx.stageState(s, GfxStageState::ColourOp) == platform::kGfxOpDisable, false) << s;
    }
    // The chain is cut at stage 7, and stage 8 is not even sent a disable.
    EXPECT_EQ(gfx.count("setTexture 8"), 0);
    EXPECT_EQ(gfx.count("setTextureStageState 8"), 0) << gfx.text();
    EXPECT_EQ(context->drawKind(), kDrawKindTextured | kDrawKindLayered);
    // The counts are indexed by the draw kind, so this one set is found under textured and layered
    // together.
    EXPECT_EQ(context->statistics().materialSets[kDrawKindTextured | kDrawKindLayered], 1);

    // Layers 9, 10, 11: the stage after the last is switched off.
    chain(9, 11);
    forgetRememberedMaterial();
    context->setMaterialByIndex(9, 0, 0);
    EXPECT_EQ(gfx.texture(2), 111u);
    EXPECT_EQ(gfx.stageState(3, GfxStageState::ColourOp), platform::kGfxOpDisable);
    EXPECT_EQ(gfx.stageState(3, GfxStageState::AlphaOp), platform::kGfxOpDisable);
    // A plain layer blends by the texture's alpha or the factor's.
    EXPECT_EQ(gfx.stageState(1, GfxStageState::ColourOp), platform::kGfxOpBlendFactorAlpha);
    // With alpha in its texture the layer is blended by that alpha instead of the constant factor,
    // and the alpha from the stage below is passed on unchanged.
    table[10].texture->setKind(kTextureKind4444);
    forgetRememberedMaterial();
    context->setMaterialByIndex(9, 0, 0);
    EXPECT_EQ(gfx.stageState(1, GfxStageState::ColourOp), platform::kGfxOpBlendTextureAlpha);
    EXPECT_EQ(gfx.stageState(1, GfxStageState::AlphaOp), platform::kGfxOpSelectArg2);
    EXPECT_EQ(gfx.stageState(1, GfxStageState::AlphaArg2), platform::kGfxArgCurrent);
    // The coordinate sets of the layers, and the largest of them.
    table[11].coordSet = 3;
    forgetRememberedMaterial();
    context->setMaterialByIndex(9, 0, 0);
    EXPECT_EQ(gfx.stageState(2, GfxStageState::TexCoordIndex), 3u);
    EXPECT_EQ(context->maxCoordSet(), 3);
    // A layer that loops back to itself stops at the eighth stage.
    table[11].nextLayer = 9;
    forgetRememberedMaterial();
    context->setMaterialByIndex(9, 0, 0);
    EXPECT_EQ(gfx.texture(7), 110u);
}

TEST_F(MaterialState, FurtherLayersByTheirFlags) {
    materials(2);
    // Material 0 stays plain on stage 0; the rows change the layer above it on stage 1.
    chain(0, 1);
    using namespace platform;
    struct Case {
        uint32_t flags;
        int kind;
        int envMode;
        uint32_t colourOp, alphaOp;
    };
    // A modulating layer multiplies the alpha too when its texture has one and otherwise passes on
    // the alpha below. Environment mode 3 replaces the colour below, and a reflecting layer is
    // blended by the constant factor even if its texture has alpha.
    const Case cases[] = {
        {kMaterialModulateBelow, kTextureKind565, 0, kGfxOpModulate, kGfxOpSelectArg2},
        {kMaterialModulateBelow, kTextureKind4444, 0, kGfxOpModulate, kGfxOpModulate},
        {0, kTextureKind4444, 3, kGfxOpSelectArg1, kGfxOpSelectArg2},  // environment mode 3
        {kMaterialReflect, kTextureKind4444, 0, kGfxOpBlendFactorAlpha, kGfxOpSelectArg2},
    };
    for (const Case& c : cases) {
        table[1].flags = kMaterialTextured | c.flags;
        table[1].texture->setKind(c.kind);
        // Written in every row, or mode 3 would stay set for the reflecting row after it.
        table[1].envMode = c.envMode;
        table[1].reflection = 0.5f;
        forgetRememberedMaterial();
        context->setMaterialByIndex(0, 0, 0);
        EXPECT_EQ(gfx.stageState(1, GfxStageState::ColourOp), c.colourOp) << c.flags;
        EXPECT_EQ(gfx.stageState(1, GfxStageState::AlphaOp), c.alphaOp) << c.flags;
    }
    // 0.5 × 255 is 127.5, cut to 127 and put in the top byte, which is the factor's alpha. The
    // check relies on the reflecting row being the last.
    EXPECT_EQ(gfx.renderState(GfxRenderState::TextureFactor), 127u << 24);  // reflect 0.5
    // Without SELECTARG2 the alpha is taken by SELECTARG1 from the first
    // argument.
    texOpSelectArg2 = 0;
    table[1].flags = kMaterialTextured | kMaterialModulateBelow;
    table[1].texture->setKind(kTextureKind565);
    forgetRememberedMaterial();
    context->setMaterialByIndex(0, 0, 0);
    EXPECT_EQ(gfx.stageState(1, GfxStageState::AlphaOp), kGfxOpSelectArg1);
    EXPECT_EQ(gfx.stageState(1, GfxStageState::AlphaArg1), kGfxArgCurrent);
}

TEST_F(MaterialState, BumpLayersGiveWayWithoutBumpMapping) {
    materials(4);
    chain(0, 2);
    // Bump mapping is off in the default capabilities, so layer 1 is dropped and layer 2 moves
    // down to stage 1. Two layers remain, which leaves stage 2 to be disabled.
    table[1].flags |= kMaterialBumpLayer;
    context->setMaterialByIndex(0, 0, 0);
    EXPECT_EQ(gfx.texture(1), 102u);  // the layer after the bump layer
    EXPECT_EQ(gfx.count("setTexture 1 101"), 0);
    EXPECT_EQ(gfx.stageState(2, GfxStageState::ColourOp), platform::kGfxOpDisable);

    // A chain of bump layers only binds nothing.
    table[2].flags |= kMaterialBumpLayer;
    table[3].flags |= kMaterialBumpLayer;
    table[2].nextLayer = 3;
    gfx.clearLines();
    EXPECT_EQ(context->bindMaterial(&table[2], nullptr, 0), 0);
    EXPECT_EQ(gfx.count("setTexture"), 0) << gfx.text();

    // With bump mapping the layer is drawn as one, its matrix turning in time.
    texOpBumpEnvMap = 1;
    // A time of 0.1 gives an angle of 0.9 radians. Scaled by 0.04, the matrix entries are about
    // 0.0249 for the cosine and −0.0313 for the sine. They are stored as the bits of a float,
    // hence the conversion back.
    context->time = 0.1;
    forgetRememberedMaterial();
    context->setMaterialByIndex(0, 0, 0);
    EXPECT_EQ(gfx.texture(1), 101u);
    EXPECT_EQ(gfx.stageState(1, GfxStageState::ColourOp), platform::kGfxOpBumpEnvMap);
    EXPECT_FLOAT_EQ(platform::gfxBitsFloat(*gfx.stageState(1, GfxStageState::BumpEnvMat00)),
                    0.04f * static_cast<float>(std::cos(0.9)));
    EXPECT_FLOAT_EQ(platform::gfxBitsFloat(*gfx.stageState(1, GfxStageState::BumpEnvMat10)),
                    -0.04f * static_cast<float>(std::sin(0.9)));
}

TEST_F(MaterialState, SingleStageDevicesDrawLayersInSeparatePasses) {
    Capabilities single;
    // Losing this one blend operation is enough to move the layers into separate passes, although
    // the multi-texture word is still 1.
    single.blendCurrentAlpha = 0;
    single.apply();
    materials(4);
    chain(0, 3);
    table[2].flags |= kMaterialBumpLayer;
    context->setMaterialByIndex(0, 0, 0);
    EXPECT_EQ(gfx.texture(0), 100u);
    EXPECT_EQ(gfx.stageState(1, GfxStageState::ColourOp), platform::kGfxOpDisable);
    // The caller draws the first layer, then passes each returned record back in to get the next
    // until nullptr comes. Blending is switched on so that the new pass lies over what is already
    // drawn.
    const MaterialRecord* pass = context->bindNextPass(&table[0]);
    ASSERT_EQ(pass, &table[1]);
    EXPECT_EQ(gfx.texture(0), 101u);  // the layer on stage 0, coordinate set 0
    EXPECT_EQ(gfx.renderState(GfxRenderState::AlphaBlendEnable), 1u);
    pass = context->bindNextPass(pass);  // skips the bump layer
    ASSERT_EQ(pass, &table[3]);
    // The closing call also tidies up: blending goes off again and the remembered material is
    // dropped. A caller that stopped before nullptr would leave stage 0 holding the last layer.
    EXPECT_EQ(context->bindNextPass(pass), nullptr);
    EXPECT_EQ(gfx.renderState(GfxRenderState::AlphaBlendEnable), 0u);
    // The remembered material was forgotten: the material is set in full.
    gfx.clearLines();
    // Had material 0 still been remembered, this would send nothing and stage 0 would keep texture
    // 103 of the last pass.
    context->setMaterialByIndex(0, 0, 0);
    EXPECT_GT(gfx.count("setTexture 0"), 0);
    // An alpha-mirror layer ends the passes; so does switching multi-texturing off.
    table[1].flags |= kMaterialAlphaMirror;
    EXPECT_EQ(context->bindNextPass(&table[0]), nullptr);
    // Taken back so that the next nullptr can come from the setting alone.
    table[1].flags &= ~kMaterialAlphaMirror;
    globalRenderFlags |= kRenderNoMultiTexture;
    EXPECT_EQ(context->bindNextPass(&table[0]), nullptr);
    // Layers that loop do not loop forever.
    globalRenderFlags &= ~kRenderNoMultiTexture;
    // Material 0 leads into the ring 1, 2, 3, 1, and every record is a bump layer to be skipped.
    // The search finds nothing to draw and has to give up with nullptr.
    for (MaterialRecord& m : table) m.flags |= kMaterialBumpLayer;
    table[3].nextLayer = 1;
    EXPECT_EQ(context->bindNextPass(&table[0]), nullptr);
    // A multi-stage device needs no passes.
    Capabilities{}.apply();
    EXPECT_EQ(context->bindNextPass(&table[0]), nullptr);
}

TEST_F(MaterialState, IntensityMapStageOverLitSingleLayers) {
    materials(2);
    Texture& map = texture(7);
    // The map needs both its texture here and the global setting on the next line. It takes stage
    // 1, the place a second layer would have, with coordinate set 1.
    context->intensityMap.texture = &map;
    globalRenderFlags |= kRenderIntensityMap;
    context->setMaterialByIndex(0, 1, 0);
    EXPECT_TRUE(context->intensityMap.stageInUse);
    EXPECT_EQ(gfx.texture(1), 7u);
    EXPECT_EQ(gfx.stageState(1, GfxStageState::TexCoordIndex), 1u);
    EXPECT_EQ(gfx.stageState(1, GfxStageState::ColourOp), platform::kGfxOpModulate);
    EXPECT_EQ(gfx.stageState(1, GfxStageState::AlphaOp), platform::kGfxOpSelectArg1);
    EXPECT_EQ(gfx.stageState(1, GfxStageState::AddressU), platform::kGfxAddressClamp);
    EXPECT_EQ(gfx.stageState(2, GfxStageState::ColourOp), platform::kGfxOpDisable);
    // The map's stage counts as mapped and not as layered, although two textures are in use.
    EXPECT_EQ(context->drawKind(), kDrawKindTextured | kDrawKindMapped);
    // Not for unlit geometry, layered materials or "ttx".
    struct Case {
        int lit;
        uint32_t flags;
        int next;
    };
    // Each row breaks one condition and keeps the others: unlit, texture alpha, then a second
    // layer.
    for (const Case& c : {Case{0, 0, -1}, Case{1, kMaterialTextureAlpha, -1}, Case{1, 0, 1}}) {
        table[0].flags = kMaterialTextured | c.flags;
        table[0].nextLayer = c.next;
        forgetRememberedMaterial();
        context->setMaterialByIndex(0, c.lit, 0);
        EXPECT_FALSE(context->intensityMap.stageInUse) << c.lit << " " << c.flags << " " << c.next;
    }
    // The end of a chain takes it again.
    table[0].flags |= kMaterialChainEnd;
    forgetRememberedMaterial();
    context->setMaterialByIndex(0, 1, 0);
    EXPECT_TRUE(context->intensityMap.stageInUse);
}

TEST_F(MaterialState, AlternativesByMaterialLevelAndBadIndices) {
    materials(3);
    // The level is the number of steps along the alternatives: level 1 goes from 0 to 1. Level 5
    // runs out of links after two steps and stays at material 2.
    table[0].alternative = 1;
    table[1].alternative = 2;
    context->setMaterialLevel(1);
    context->setMaterialByIndex(0, 0, 0);
    EXPECT_EQ(gfx.texture(0), 101u);
    context->setMaterialLevel(5);
    context->setMaterialByIndex(0, 0, 0);
    EXPECT_EQ(gfx.texture(0), 102u);
    table[2].alternative = 99;  // outside the table: the chain ends
    forgetRememberedMaterial();
    context->setMaterialByIndex(0, 0, 0);
    EXPECT_EQ(gfx.texture(0), 102u);
    gfx.clearLines();
    // The table holds 0 to 2, so these are the nearest indices outside it on either side; both
    // calls return without touching the device.
    context->setMaterialByIndex(-1, 0, 0);
    context->setMaterialByIndex(3, 0, 0);
    EXPECT_TRUE(gfx.lines().empty());
}

TEST_F(MaterialState, MissingSurfacesPalettesAndDevices) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    materials(1);
    // The handle is still 100, but without the surface flag stage 0 ends up with 0. The warning
    // names the material, m0.
    table[0].texture->clearFlags(kTextureHasSurface);
    context->setMaterialByIndex(0, 0, 0);
    EXPECT_EQ(gfx.texture(0), 0u);  // bound all the same
    EXPECT_NE(dir.read("warn.log").find("CMAT ddsf==NULL(m0)"), std::string::npos) << dir.read("warn.log");
    // No palette, or a software target: nothing reaches the device.
    gfx.clearLines();
    // Forgotten first, so the silence comes from the missing palette and not from an unchanged
    // material.
    forgetRememberedMaterial();
    target.setPalette(nullptr);
    context->setMaterialByIndex(0, 0, 0);
    EXPECT_TRUE(gfx.lines().empty());
    Surface memory(8, 8, 2, 0);
    // This surface does have a palette, so the lack of a device surface is the one reason left for
    // sending nothing.
    memory.setPalette(&palette);
    RenderContext software(&memory);
    software.bindResources(context->resources());
    software.setMaterialByIndex(0, 0, 0);
    EXPECT_TRUE(gfx.lines().empty());
}

TEST_F(MaterialState, DefaultRenderStates) {
    // The depth setting turns on ZEnable and the shadow setting the alpha test; the second call,
    // with neither, checks that both are switched off again.
    globalRenderFlags = kRenderZBuffer | kRenderShadow;
    setDefaultRenderStates();
    EXPECT_EQ(gfx.renderState(GfxRenderState::CullMode), platform::kGfxCullCw);
    EXPECT_EQ(gfx.renderState(GfxRenderState::ZEnable), 1u);
    EXPECT_EQ(gfx.renderState(GfxRenderState::ColourKeyEnable), 1u);
    // The new pixel is weighted by its alpha and the old one by the rest: at alpha 0.25 the result
    // is a quarter new and three quarters old. The factors are in place even while blending is
    // off.
    EXPECT_EQ(gfx.renderState(GfxRenderState::SrcBlend), platform::kGfxBlendSrcAlpha);
    EXPECT_EQ(gfx.renderState(GfxRenderState::DestBlend), platform::kGfxBlendInvSrcAlpha);
    EXPECT_EQ(gfx.renderState(GfxRenderState::AlphaBlendEnable), 0u);
    EXPECT_EQ(gfx.renderState(GfxRenderState::SpecularEnable), 1u);
    EXPECT_EQ(gfx.renderState(GfxRenderState::SpecularMaterialSource), platform::kGfxSourceMaterial);
    EXPECT_EQ(gfx.renderState(GfxRenderState::AlphaTestEnable), 1u);
    // With "greater" and a reference of 1, pixels of alpha 0 and 1 are dropped and 2 is the lowest
    // that is drawn.
    EXPECT_EQ(gfx.renderState(GfxRenderState::AlphaRef), 1u);
    EXPECT_EQ(gfx.renderState(GfxRenderState::AlphaFunc), platform::kGfxCmpGreater);
    globalRenderFlags = 0;
    setDefaultRenderStates();
    EXPECT_EQ(gfx.renderState(GfxRenderState::ZEnable), 0u);
    EXPECT_EQ(gfx.renderState(GfxRenderState::AlphaTestEnable), 0u);
}

TEST_F(MaterialState, ProbeClearsWhatTheDeviceRefuses) {
    materials(2);
    struct Case {
        const char* what;
        std::vector<int> failing;  // which validations fail, 1-based
        Capabilities expected;
    };
    // Sets the four words the probe decides on; the others keep the default values.
    auto caps = [](int multi, int blendCurrent, int modulate, int blendFactor) {
        Capabilities c;
        c.multi = multi;
        c.blendCurrentAlpha = blendCurrent;
        c.modulate = modulate;
        c.blendFactorAlpha = blendFactor;
        return c;
    };
    // The first validation decides blending by the texture's alpha, the second blending by the
    // factor, the third modulation. One refusal clears its own word. When the first and third both
    // fail, multi-texturing as a whole is cleared too.
    const Case cases[] = {
        {"all pass", {}, caps(1, 1, 1, 1)},
        {"blend texture alpha", {1}, caps(1, 0, 1, 1)},
        {"blend factor alpha", {2}, caps(1, 1, 1, 0)},
        {"modulate", {3}, caps(1, 1, 0, 1)},
        {"blend and modulate", {1, 3}, caps(0, 0, 0, 1)},
    };
    for (const Case& c : cases) {
        // The words cleared by one row would otherwise still be 0 in the next.
        Capabilities{}.apply();
        gfx.clearLines();
        // The validations are the first, second and third of the probe.
        for (int n = 1; n <= 3; ++n) {
            const bool fails = std::find(c.failing.begin(), c.failing.end(), n) != c.failing.end();
            // A result is queued for the passing validations too, as 0, to keep the order: {1, 3}
            // queues failure, success, failure.
            gfx.failNext("validateDevice", fails ? platform::kErrUnsupportedColourOperation : 0);
        }
        probeTextureStages(table[0], table[1]);
        const Capabilities got = Capabilities::current();
        EXPECT_EQ(got.multi, c.expected.multi) << c.what;
        EXPECT_EQ(got.blendCurrentAlpha, c.expected.blendCurrentAlpha) << c.what;
        EXPECT_EQ(got.modulate, c.expected.modulate) << c.what;
        EXPECT_EQ(got.blendFactorAlpha, c.expected.blendFactorAlpha) << c.what;
        // A refusal does not end the probe early; the later operations are still asked about.
        EXPECT_EQ(gfx.count("validateDevice"), 3) << c.what;
        EXPECT_EQ(gfx.renderState(GfxRenderState::ColourKeyEnable), 1u);
        EXPECT_EQ(gfx.texture(0), 100u);
        EXPECT_EQ(gfx.texture(1), 101u);
    }
    // Multi-texturing switched off in the settings: cleared without asking,
    // and the colour key stays off.
    Capabilities{}.apply();
    // The default is 0, so it is raised first to show that the probe clears it.
    texOpBumpEnvMap = 1;
    gfx.clearLines();
    globalRenderFlags = kRenderNoMultiTexture;
    probeTextureStages(table[0], table[1]);
    EXPECT_EQ(multiTexture + texOpBlendCurrentAlpha + texOpModulate + texOpBlendFactorAlpha + texOpBumpEnvMap,
              0);
    // Selecting an argument is not one of the words cleared with multi-texturing.
    EXPECT_EQ(texOpSelectArg2, 1);
    EXPECT_EQ(gfx.count("validateDevice"), 0);
    EXPECT_EQ(gfx.renderState(GfxRenderState::ColourKeyEnable), 0u);
}

}  // namespace
