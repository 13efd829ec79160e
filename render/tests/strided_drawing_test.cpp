// Strided draws through a recording device: the vertex limit, device
// clipping from the crossed view planes, the pre-draw hook, the map stage's
// second coordinates, and one pass per layer on a single-stage device.
#include "render/strided_drawing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/display_device.h"
#include "engine/matrix.h"
#include "engine/warning_log.h"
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

using platform::GfxPrimitive;
using platform::GfxStridedData;

// One interleaved record of 32 bytes, which is the stride of each stream pointed into it. No
// stream points at reserved or specular; they only take up room.
struct Vertex {
    float x, y, z;
    uint32_t reserved, diffuse, specular;
    float u, v;
};
// Comes to 0x142, the value looked for in the recorded draws: 0x002 for the position, 0x040 for
// diffuse and 0x100 for one set of coordinates.
constexpr uint32_t kFormat =
    platform::kGfxFvfXyz | platform::kGfxFvfDiffuse | platform::gfxFvfTexCount(1);

// Draws go through a real RenderContext into a recording device, and the tests read back the
// calls, render states and streams it received. The constructor installs the device and sets the
// globals; a test then calls layers() to bind materials before it draws.
class StridedDrawing : public ::testing::Test {
protected:
    StridedDrawing() : target(64, 64, 2, kSurfaceDevice) {
        installRenderDevice(&gfx);
        // These globals outlive the test, so they are saved here before being changed and put back
        // in the destructor.
        savedFlags = globalRenderFlags;
        savedMulti = multiTexture;
        savedBlend = texOpBlendCurrentAlpha;
        multiTexture = 1;
        texOpBlendCurrentAlpha = 1;
        target.setPalette(&palette);
        context = std::make_unique<RenderContext>(&target);
        // One vertex more than the map's coordinate buffer takes, for the overflow test. The
        // streams below hold raw pointers into this vector, so it must not be resized after this.
        vertices.resize(kMaxMapVertices + 1);
        for (size_t i = 0; i < vertices.size(); ++i) vertices[i] = {float(i), 2.0f * i, 0, 0, 0, 0, 0.5f, 0.5f};
        data.position = {&vertices[0].x, sizeof(Vertex)};
        data.diffuse = {&vertices[0].diffuse, sizeof(Vertex)};
        data.texCoords[0] = {&vertices[0].u, sizeof(Vertex)};
        // Coordinate sets 1 and 2 share this array, two floats each per vertex. That makes the
        // stride 16 bytes and starts set 2 two floats in, so a test can tell the sets apart by
        // address.
        extra.assign(2 * 2 * vertices.size(), 0);
        data.texCoords[1] = {extra.data(), 16};
        data.texCoords[2] = {extra.data() + 2, 16};
        // The remembered material is kept outside the fixture. Dropping it here and in the
        // destructor keeps one test's material from affecting the next.
        forgetRememberedMaterial();
    }
    ~StridedDrawing() override {
        forgetRememberedMaterial();
        // The body of the destructor runs before the members are destroyed, so the device is
        // uninstalled while gfx still exists.
        installRenderDevice(nullptr);
        globalRenderFlags = savedFlags;
        multiTexture = savedMulti;
        texOpBlendCurrentAlpha = savedBlend;
    }
    // Materials 0..n−1, textured, chained as layers using sets 0, 2, 1, ...
    void layers(int n) {
        // The context is given a raw pointer to this table, so a test may edit records in place
        // but must not resize it after binding.
        table.assign(static_cast<size_t>(n), MaterialRecord{});
        for (int i = 0; i < n; ++i) {
            MaterialRecord& m = table[i];
            std::snprintf(m.name, sizeof m.name, "layer%d", i);
            m.flags = kMaterialTextured;
            // Gives 0, 2, 1 for three layers, which differs from the layer's own number, so using
            // the wrong one of the two shows up.
            m.coordSet = (2 * i) % 3;
            textures.push_back(std::make_unique<Texture>("t" + std::to_string(i)));
            textures.back()->setFlags(kTextureHasSurface);
            // Handles count from 100, so a texture seen on the device names its layer: 102 is the
            // third.
            textures.back()->setDeviceHandle(static_cast<uintptr_t>(100 + i));
            m.texture = textures.back().get();
            // The link is an index into the table. The last layer keeps its default, which ends
            // the chain.
            if (i + 1 < n) m.nextLayer = i + 1;
        }
        ResourceTables r;
        r.materials = table.data();
        r.materialCount = n;
        context->bindResources(r);
    }

    // Declared first and so destroyed last, after the surface, context and textures.
    testkit::RecordingGfx gfx;
    Palette palette;
    Surface target;
    std::unique_ptr<RenderContext> context;
    std::vector<Vertex> vertices;
    std::vector<float> extra;
    GfxStridedData data;
    std::vector<MaterialRecord> table;
    std::vector<std::unique_ptr<Texture>> textures;
    uint32_t savedFlags = 0;
    int savedMulti = 0, savedBlend = 0;
};

TEST_F(StridedDrawing, VertexLimitAndEmptyDraws) {
    layers(1);
    // An empty draw returns 0 and must not reach the device at all.
    EXPECT_EQ(drawStrided(*context, &table[0], GfxPrimitive::TriangleFan, data, kFormat, 0), 0u);
    EXPECT_EQ(gfx.count("draw"), 0);
    drawStrided(*context, &table[0], GfxPrimitive::TriangleFan, data, kFormat, kMaxDrawVertices);
    EXPECT_EQ(gfx.count("drawPrimitiveStrided TriangleFan 0x142 1023"), 1) << gfx.text();
    const uint16_t indices[3] = {0, 1, 2};
    drawIndexedStrided(*context, &table[0], GfxPrimitive::TriangleList, data, kFormat, 3, indices, 3);
    EXPECT_EQ(gfx.count("drawIndexedPrimitiveStrided TriangleList 0x142 3 3"), 1) << gfx.text();
    // The fatal path writes warn.log to the current directory, so the test moves to a temporary
    // one first. EXPECT_EXIT runs the call in a child process, and the file is how its message
    // gets back here.
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    EXPECT_EXIT(drawStrided(*context, &table[0], GfxPrimitive::TriangleFan, data, kFormat, kMaxDrawVertices + 1),
                ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_NE(dir.read("warn.log").find("quantity of verts too many layer0"), std::string::npos);
    // The number of indices has the same limit as the vertices: this draw uses only 3 vertices but
    // one index too many.
    std::vector<uint16_t> many(kMaxDrawVertices + 1, 0);
    EXPECT_EXIT(drawIndexedStrided(*context, &table[0], GfxPrimitive::TriangleList, data, kFormat, 3, many.data(),
                                   static_cast<int>(many.size())),
                ::testing::ExitedWithCode(kFatalExitCode), "");
}

TEST_F(StridedDrawing, DeviceClipsOnlyObjectsCrossingTheView) {
    layers(1);
    // Each plane the object crosses becomes one device clip bit, near as front and far as back.
    // With no plane crossed, the second draw must send no clip status and switch clipping off.
    context->setClipFlags(kClipNear | kClipRight | kClipFar);
    drawStrided(*context, &table[0], GfxPrimitive::TriangleFan, data, kFormat, 3);
    EXPECT_EQ(gfx.clipStatus().clipUnion, platform::kGfxClipFront | platform::kGfxClipRight | platform::kGfxClipBack);
    EXPECT_EQ(gfx.clipStatus().minZ, 0.0f);
    EXPECT_EQ(gfx.clipStatus().maxX, 1.0f);
    EXPECT_EQ(gfx.renderState(platform::GfxRenderState::Clipping), 1u);
    gfx.clearLines();
    context->setClipFlags(0);
    drawStrided(*context, &table[0], GfxPrimitive::TriangleFan, data, kFormat, 3);
    EXPECT_EQ(gfx.count("setClipStatus"), 0);
    EXPECT_EQ(gfx.renderState(platform::GfxRenderState::Clipping), 0u);
}

TEST_F(StridedDrawing, PreDrawHookSeesTheVertexData) {
    layers(1);
    // Static, so the lambda can write to it without a capture.
    static const void* seen = nullptr;
    context->preDrawHook = [](const void* d) { seen = d; };
    drawStrided(*context, &table[0], GfxPrimitive::TriangleFan, data, kFormat, 3);
    // The hook gets the address of the caller's own stream data, not of a copy.
    EXPECT_EQ(seen, &data);
}

TEST_F(StridedDrawing, MapStageGetsSecondCoordinatesFromTheMapRectangle) {
    layers(1);
    context->intensityMap.stageInUse = true;
    // Entries 0 and 2 bound x, 3 and 1 bound y: u = (x - 0) / 20 and v = (y - 0) / 10.
    const float rect[4] = {0, 10, 20, 0};
    std::memcpy(context->intensityMap.rect, rect, sizeof rect);
    drawStrided(*context, &table[0], GfxPrimitive::TriangleFan, data, kFormat, 3);
    // 0x242 instead of 0x142: the format now announces two coordinate sets.
    EXPECT_EQ(gfx.count("drawPrimitiveStrided TriangleFan 0x242 3"), 1) << gfx.text();
    ASSERT_EQ(gfx.stridedDraws().size(), 1u);
    // The generated pairs are packed, 8 bytes per vertex, so vertex 2 starts at float 4.
    const auto* uv = static_cast<const float*>(gfx.stridedDraws()[0].texCoords[1].data);
    EXPECT_EQ(gfx.stridedDraws()[0].texCoords[1].stride, 8u);
    // Vertex 2 at (2, 4): u = 2/20, v = 4/10.
    EXPECT_FLOAT_EQ(uv[4], 0.1f);
    EXPECT_FLOAT_EQ(uv[5], 0.4f);
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    context->setClipFlags(0);
    const int over = kMaxMapVertices + 1;  // within one draw's limit only for indexed draws
    // Three indices, all to vertex 0, are still fatal: the buffer is checked against the vertex
    // count, not against the vertices used.
    std::vector<uint16_t> indices(3, 0);
    EXPECT_EXIT(drawIndexedStrided(*context, &table[0], GfxPrimitive::TriangleList, data, kFormat, over,
                                   indices.data(), 3),
                ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_NE(dir.read("warn.log").find("Buffer for global intensity map too small"), std::string::npos);
}

TEST(IntensityMapCoords, PositionsThroughTheMatrixOntoTheRectangle) {
    // The stride of 24 bytes skips the nines and reads (1, 2, 3) and (5, 6, 7). Moved by 10, the
    // first has x = 11, so u = (11 + 10) / 20.
    const float positions[] = {1, 2, 3, 9, 9, 9, 5, 6, 7};
    const float rect[4] = {-10, 10, 10, -10};
    float out[4];
    // Every other position (stride 24), moved by (10, 0, 0).
    intensityMapCoords(out, positions, 24, rect, 2, translationMatrix(10, 0, 0));
    EXPECT_FLOAT_EQ(out[0], 21.0f / 20);
    EXPECT_FLOAT_EQ(out[1], 12.0f / 20);
    EXPECT_FLOAT_EQ(out[2], 25.0f / 20);
    EXPECT_FLOAT_EQ(out[3], 16.0f / 20);
    // A rectangle without width or height would mean dividing by zero; both coordinates come out
    // as 0, replacing the values left by the first call.
    const float flat[4] = {1, 1, 1, 1};
    intensityMapCoords(out, positions, 12, flat, 1, qvMatrix());
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.0f);
}

TEST_F(StridedDrawing, SingleStageDeviceDrawsEachLayerWithItsCoordinates) {
    // Without this blend operation the layers cannot share a draw, so each gets its own, with its
    // coordinate set moved into slot 0.
    texOpBlendCurrentAlpha = 0;
    layers(3);
    drawStrided(*context, &table[0], GfxPrimitive::TriangleStrip, data, kFormat, 4);
    const auto& draws = gfx.stridedDraws();
    ASSERT_EQ(draws.size(), 3u) << gfx.text();
    // Layers use sets 0, 2 and 1.
    EXPECT_EQ(draws[0].texCoords[0].data, data.texCoords[0].data);
    EXPECT_EQ(draws[1].texCoords[0].data, data.texCoords[2].data);
    EXPECT_EQ(draws[1].texCoords[0].stride, 16u);
    EXPECT_EQ(draws[2].texCoords[0].data, data.texCoords[1].data);
    EXPECT_EQ(gfx.texture(0), 102u);
    // A layer marked as the last pass ends the passes.
    gfx.clearLines();
    // The flag on the second layer leaves one draw, so the passes stop before that layer and the
    // third is not reached.
    table[1].flags |= kMaterialAlphaMirror;
    // The record was changed in place, so the remembered material is dropped for the next draw to
    // set it up afresh.
    forgetRememberedMaterial();
    drawStrided(*context, &table[0], GfxPrimitive::TriangleStrip, data, kFormat, 4);
    EXPECT_EQ(gfx.count("drawPrimitiveStrided"), 1) << gfx.text();
    // With a blending device one draw does.
    gfx.clearLines();
    texOpBlendCurrentAlpha = 1;
    drawStrided(*context, &table[0], GfxPrimitive::TriangleStrip, data, kFormat, 4);
    EXPECT_EQ(gfx.count("drawPrimitiveStrided"), 1) << gfx.text();
}

}  // namespace
