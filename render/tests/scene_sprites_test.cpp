// Billboards, mask sprites and 3-D lines: anchors, the depth range of mask
// sprites, the fatal reports of bad indexes, lines on the target, and
// billboards on a recording device and into the raster sink.
#include "render/scene_sprites.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/warning_log.h"
#include "render/leaf_nodes.h"
#include "render/mask.h"
#include "render/material.h"
#include "render/palette.h"
#include "render/raster_sink.h"
#include "render/rasteriser.h"
#include "render/render_context.h"
#include "render/render_device.h"
#include "render/render_flags.h"
#include "render/surface.h"
#include "testkit/recording_gfx.h"
#include "testkit/temp_dir.h"

namespace {

// Draws single sprites and lines through a small scene and checks the result where it comes out:
// in the context's counters, the log left by an exiting child process, the target's pixels, a
// recorded device call or the polygon handed to the raster sink. The fixture supplies a palette
// target, three materials and one mask, and the device tests add a second context of their own.
// Render flags, installed device, remembered material, raster sink and mirror parity are shared by
// the whole process, so the tests that change them put them back at the end.
TEST(SceneSprites, AnchorsMoveThePictureByHalvesTruncatedTowardZero) {
    const int want[9][2] = {{0, 0},   {-3, 0}, {-7, 0},  {0, -2}, {-3, -2},
                            {-7, -2}, {0, -5}, {-3, -5}, {-7, -5}};
    for (int anchor = 0; anchor < 9; ++anchor) {
        // Both start at 1 so that an expected 0 proves the function wrote it. For a 7 by 5 picture
        // the middle anchors give -3 and -2, since 3.5 and 2.5 lose their fraction; rounding down
        // would give -4 and -3.
        int dx = 1, dy = 1;
        anchorOffset(anchor, 7, 5, dx, dy);
        EXPECT_EQ(dx, want[anchor][0]) << anchor;
        EXPECT_EQ(dy, want[anchor][1]) << anchor;
    }
    // 9 is one past the last anchor. It must still write both offsets, leaving the picture
    // unmoved.
    int dx = 1, dy = 1;
    anchorOffset(9, 7, 5, dx, dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
}

class Sprites : public ::testing::Test {
protected:
    Sprites() : target(64, 64, 1, 0) {
        target.setPalette(&palette);
        palette.setEntry(3, 10, 20, 30);
        mask.setHeader(kMaskKind8, 4, 4);
        masks[0] = &mask;
        // The table gets its full size before data() is taken below; growing it after
        // bindResources could move the records and leave that pointer dangling.
        table.resize(3);
        table[0].flags = kMaterialMasked;
        table[0].maskIndex = 0;
        table[1].colourIndex = 3;  // plain
        table[2].flags = kMaterialTextured | kMaterialUseColour | kMaterialTransparent;
        table[2].colourIndex = 3;
        table[2].transparency = 0.5f;
        context = std::make_unique<RenderContext>(&target);
        context->farPlane = 100;
        context->setCamera(qvMatrix(), qvMatrix());
        ResourceTables r;
        r.materials = table.data();
        r.materialCount = 3;
        r.masks = masks;
        r.maskCount = 1;
        context->bindResources(r);
    }
    ~Sprites() override { globalRenderFlags = savedFlags; }

    // A square sprite of side 2 with material m.
    static Sprite square(int m) {
        Sprite s;
        s.material = static_cast<int16_t>(m);
        s.cornerCount = 4;
        s.corners = std::make_unique<float[]>(8);
        // Corners are x, y pairs going round the square from (-1, -1). The device and sink tests
        // rely on this order when they look at the first vertex.
        const float xy[8] = {-1, -1, 1, -1, 1, 1, -1, 1};
        std::memcpy(s.corners.get(), xy, sizeof xy);
        return s;
    }

    // Initialised before the constructor body runs, so it holds the value from before the test,
    // which the destructor restores.
    uint32_t savedFlags = globalRenderFlags;
    Palette palette;
    Surface target;
    Mask mask;
    Mask* masks[1] = {};
    std::vector<MaterialRecord> table;
    // Declared last and so destroyed first, while the target, masks and materials it was given
    // still exist.
    std::unique_ptr<RenderContext> context;
};

TEST_F(Sprites, MaskSpritesInTheSceneOnlyBeyondDepthOneUpToTheFarPlane) {
    // Depth is the y coordinate under the identity camera. The near limit is exclusive and the far
    // limit inclusive: 1 is rejected, 100 accepted and 100.5 rejected. The counter accumulates, so
    // an unchanged value means that nothing was drawn.
    drawSprite(*context, 1, 4, qvVector(0, 1, 0), 0);  // at depth 1 exactly
    EXPECT_EQ(context->statistics().masks, 0);
    drawSprite(*context, 1, 4, qvVector(0, 100, 0), 0);  // at the far plane
    EXPECT_EQ(context->statistics().masks, 1);
    drawSprite(*context, 1, 4, qvVector(0, 100.5f, 0), 0);
    EXPECT_EQ(context->statistics().masks, 1);
    // Screen sprites: only where they overlap the viewport.
    drawMaskSprite(*context, 0, 0, qvVector(-4, 10, 0), 0);
    EXPECT_EQ(context->statistics().masks, 1);
    // With 8 as the anchor the 4 by 4 mask moves by its whole size, from (2, 2) to (-2, -2). It
    // covers -2 to 1 on both axes, so a corner still overlaps the view, whereas the previous
    // sprite covered x from -4 to -1.
    drawMaskSprite(*context, 0, 8, qvVector(2, 2, 0), 0);
    EXPECT_EQ(context->statistics().masks, 2);
    // A material without a mask draws nothing.
    drawSprite(*context, 1, 4, qvVector(0, 10, 0), 1);
    EXPECT_EQ(context->statistics().masks, 2);
}

TEST_F(Sprites, BadIndexesAreFatal) {
    // The exit happens in a child process, which inherits this working directory; its warn.log can
    // therefore be read here afterwards.
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    // Index 3 is one past the three bound materials. The empty pattern accepts any error output,
    // so the message itself is checked in the log.
    EXPECT_EXIT(drawSprite(*context, 1, 0, qvVector(0, 10, 0), 3), ::testing::ExitedWithCode(kFatalExitCode),
                "");
    EXPECT_NE(dir.read("warn.log").find("Sprite have illegal material."), std::string::npos);
    EXPECT_EXIT(drawMaskSprite(*context, 1, 0, qvVector(0, 10, 0), -1),
                ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_NE(dir.read("warn.log").find("Sprite have illegal maskindex."), std::string::npos);
}

TEST_F(Sprites, LinesAreClippedToTheViewAndLeaveTheViewPlanesSet) {
    target.clear(0, true);
    // Cleared first, so that finding the view planes set afterwards shows that drawing the line
    // set them.
    context->setClipFlags(0);
    // From the middle of the view to far beyond its right edge.
    drawLine3D(*context, qvVector(0, 10, 0), qvVector(100, 10, 0), 5);
    EXPECT_EQ(context->clipFlags(), kClipViewPlanes);
    // Height 0 projects to row 32, the middle of 64. The line starts at column 32 and must run to
    // the last column without touching column 31.
    const uint8_t* row = target.pixels() + 32 * target.pitch();
    EXPECT_EQ(row[32], 5);
    EXPECT_EQ(row[63], 5);
    EXPECT_EQ(row[31], 0);
    // Wholly behind the eye: nothing.
    target.clear(0, true);
    drawLine3D(*context, qvVector(-1, -5, 0), qvVector(1, -5, 0), 5);
    for (int x = 0; x < 64; ++x) EXPECT_EQ(row[x], 0);
}

TEST_F(Sprites, BillboardsOnADeviceStandUprightFacingTheCamera) {
    testkit::RecordingGfx gfx;
    // Vertex bytes are discarded unless asked for, and the checks below read them.
    gfx.keepVertices(true);
    installRenderDevice(&gfx);
    Surface screen(64, 64, 2, kSurfaceDevice);
    screen.setPalette(&palette);
    RenderContext device(&screen);
    device.farPlane = 100;
    device.setCamera(qvMatrix(), qvMatrix());
    device.bindResources(context->resources());
    // The remembered material belongs to no context, so it is dropped before the first draw and
    // again after the device is removed; neither this test nor the next starts from another
    // device's state.
    forgetRememberedMaterial();
    const Sprite s = square(2);
    drawBillboard(device, s, qvVector(0, 1, 0));  // depth 1: not drawn
    EXPECT_EQ(gfx.count("drawPrimitive"), 0);
    drawBillboard(device, s, qvVector(0, 10, 0));
    EXPECT_EQ(gfx.count("drawPrimitive TriangleFan 0x1E2 4"), 1) << gfx.text();
    ASSERT_EQ(gfx.keptVertices().size(), 1u);
    float v[8];
    uint32_t colours[3];
    std::memcpy(v, gfx.keptVertices()[0].data(), sizeof v);
    // The three words after the position are copied as raw bits, because they are compared as
    // integers. The second, at byte 16, is the packed colour.
    std::memcpy(colours, &v[3], sizeof colours);
    // The camera looks along y: right is x, up is z.
    EXPECT_FLOAT_EQ(v[0], -1);
    EXPECT_FLOAT_EQ(v[1], 10);
    EXPECT_FLOAT_EQ(v[2], -1);
    // Textured with its palette colour, half transparent.
    EXPECT_EQ(colours[1], 0x7F0A141Eu);
    EXPECT_EQ(colours[2], 0xFF000000u);
    // The recorder is a local object, so it must be uninstalled before it goes out of scope.
    installRenderDevice(nullptr);
    forgetRememberedMaterial();
}

// An untextured effect (the wind's ground dust in a plain colour) is drawn
// at its transparency, not as an opaque box; without the transparent flag
// it stays opaque.
TEST_F(Sprites, UntexturedBillboardsOnADeviceKeepTheirTransparency) {
    testkit::RecordingGfx gfx;
    gfx.keepVertices(true);
    installRenderDevice(&gfx);
    Surface screen(64, 64, 2, kSurfaceDevice);
    screen.setPalette(&palette);
    RenderContext device(&screen);
    device.farPlane = 100;
    device.setCamera(qvMatrix(), qvMatrix());
    // 0.14 × 255 = 35.7 is cut to 35, or 0x23. The last case keeps a transparency of 0.86 but
    // lacks the flag, so the value must be ignored.
    const struct {
        uint32_t flags;
        float transparency;
        uint32_t colour;
    } cases[] = {
        {kMaterialTransparent, 0.86f, 0x230A141Eu},  // alpha 255 × 0.14
        {kMaterialTransparent, 0.0f, 0xFF0A141Eu},
        {0, 0.86f, 0xFF0A141Eu},
    };
    for (const auto& c : cases) {
        MaterialRecord plain;
        plain.colourIndex = 3;
        plain.flags = c.flags;
        plain.transparency = c.transparency;
        Sprite s = square(0);
        // This context has no bound material table; the override supplies the record in place of
        // index 0 and must outlive the draw.
        s.materialOverride = &plain;
        forgetRememberedMaterial();
        // Kept vertices go too, which is why each pass expects exactly one entry.
        gfx.clearLines();
        drawBillboard(device, s, qvVector(0, 10, 0));
        ASSERT_EQ(gfx.keptVertices().size(), 1u) << c.transparency;
        uint32_t colour;
        std::memcpy(&colour, gfx.keptVertices()[0].data() + 4 * sizeof(float), sizeof colour);
        EXPECT_EQ(colour, c.colour) << c.flags << " " << c.transparency;
    }
    installRenderDevice(nullptr);
    forgetRememberedMaterial();
}

TEST_F(Sprites, BillboardsInSoftwareAreScaledByTheProjectionAndReversedInMirrors) {
    // Static, because the sink lambda captures nothing and can reach only variables of static
    // duration. They outlive the test, hence the clearing below.
    static std::vector<std::vector<ScreenVertex>> got;
    static std::vector<uint32_t> flags;
    got.clear();
    flags.clear();
    RasterSink previous = setRasterSink([](const RasterPolygon& p) {
        // The polygon merely points at its vertices, so they are copied while the call is still
        // running.
        got.emplace_back(p.vertices, p.vertices + p.count);
        flags.push_back(p.flags);
    });
    // No global flags are set, so the polygon's flags can be compared for equality; the fixture
    // restores the old value.
    globalRenderFlags = 0;
    const Sprite s = square(1);
    drawBillboard(*context, s, qvVector(0, 10, 0));
    // Parity is toggled and later toggled back, not set outright, so its earlier value survives
    // whatever it was.
    setRasterMirrorParity(!rasterMirrorParity());
    drawBillboard(*context, s, qvVector(0, 10, 0));
    setRasterMirrorParity(!rasterMirrorParity());
    setRasterSink(previous);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(flags[0], kRasterConstantDepth);
    ASSERT_EQ(got[0].size(), 4u);
    EXPECT_LT(got[0][0].x, got[0][1].x);  // left corner first
    EXPECT_EQ(got[1][0].x, got[0][3].x);  // reversed
    EXPECT_EQ(got[1][3].x, got[0][0].x);
}

}  // namespace
