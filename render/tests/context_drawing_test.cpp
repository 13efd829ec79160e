// Primitives drawn through the render context: on a device they go to it as
// they are; without one the software rasteriser fills them, culling the
// faces turned away unless culling is off, and draws lines in the
// material's colour.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gfx_commands.h"
#include "render/material.h"
#include "render/palette.h"
#include "render/raster_sink.h"
#include "render/render_context.h"
#include "render/render_device.h"
#include "render/render_flags.h"
#include "render/surface.h"
#include "testkit/recording_gfx.h"

namespace {

using platform::GfxPrimitive;

// Position, normal, one pair of coordinates (the terrain's and the
// shadows' layout).
struct LitVertex {
    float x, y, z, nx, ny, nz, u, v;
};
constexpr uint32_t kLitFormat = platform::kGfxFvfXyz | platform::kGfxFvfNormal | platform::gfxFvfTexCount(1);
// Position and colour (the sparks' layout).
struct ColouredPoint {
    float x, y, z;
    uint32_t colour;
};
constexpr uint32_t kColouredFormat = platform::kGfxFvfXyz | platform::kGfxFvfDiffuse;

class ContextDrawing : public ::testing::Test {
protected:
    ContextDrawing() : target(64, 64, 1, 0) {
        target.setPalette(&palette);
        palette.setEntry(5, 200, 100, 50);
        plain.colourIndex = 5;
        context = std::make_unique<RenderContext>(&target);
        context->farPlane = 100;
        context->setCamera(qvMatrix(), qvMatrix());
        polygons.clear();
        previous = setRasterSink([](const RasterPolygon& p) { polygons.push_back(p.count); });
        globalRenderFlags = 0;
    }
    ~ContextDrawing() override {
        setRasterSink(previous);
        globalRenderFlags = savedFlags;
    }

    // A triangle 10 ahead of the eye, facing it (or turned away).
    static std::vector<LitVertex> triangle(bool facing) {
        std::vector<LitVertex> v = {
            {-1, 10, -1, 0, -1, 0, 0, 0}, {1, 10, -1, 0, -1, 0, 1, 0}, {0, 10, 1, 0, -1, 0, 0, 1}};
        if (!facing) std::swap(v[1], v[2]);
        return v;
    }

    static std::vector<int> polygons;
    RasterSink previous = nullptr;
    uint32_t savedFlags = globalRenderFlags;
    Palette palette;
    Surface target;
    MaterialRecord plain;
    std::unique_ptr<RenderContext> context;
};

std::vector<int> ContextDrawing::polygons;

TEST_F(ContextDrawing, SoftwareFillsTheFacesTheEyeSeesAndBothSidesWithoutCulling) {
    const struct {
        bool facing, culling;
        size_t drawn;
    } cases[] = {{true, true, 1}, {false, true, 0}, {false, false, 1}, {true, false, 1}};
    for (const auto& c : cases) {
        polygons.clear();
        context->setMaterial(&plain, 1, 0, 0);
        context->setCulling(c.culling);
        const std::vector<LitVertex> v = triangle(c.facing);
        EXPECT_EQ(context->drawPrimitives(GfxPrimitive::TriangleList, kLitFormat, v.data(), 3), 0u);
        EXPECT_EQ(polygons.size(), c.drawn) << c.facing << c.culling;
        if (!polygons.empty()) EXPECT_EQ(polygons[0], 3);
    }
    context->setCulling(true);
    // Indexed: a fan of two triangles through an index list; an index past
    // the vertices is left out, not read.
    polygons.clear();
    std::vector<LitVertex> quad = triangle(true);
    quad.push_back({1, 10, 1, 0, -1, 0, 1, 1});
    const uint16_t indices[] = {0, 1, 3, 0, 3, 2, 0, 1, 9};
    context->drawIndexedPrimitives(GfxPrimitive::TriangleList, kLitFormat, quad.data(), 4, indices, 9);
    EXPECT_EQ(polygons.size(), 2u);
    // Nothing without a material.
    polygons.clear();
    context->beginFrame(-1);
    context->drawPrimitives(GfxPrimitive::TriangleList, kLitFormat, quad.data(), 3);
    EXPECT_TRUE(polygons.empty());
}

TEST_F(ContextDrawing, SoftwareDrawsLinesInTheMaterialsColour) {
    target.clear(0, true);
    context->setMaterial(&plain, 0, 0, 0);
    // From the middle of the view to its right, and one wholly behind the eye.
    const ColouredPoint v[4] = {
        {0, 10, 0, 0xFFFFFFFF}, {5, 10, 0, 0xFFFFFFFF}, {-1, -5, 0, 0}, {1, -5, 0, 0}};
    context->drawPrimitives(GfxPrimitive::LineList, kColouredFormat, v, 4);
    const uint8_t* row = target.pixels() + 31 * target.pitch();
    EXPECT_EQ(row[33], 5);
    EXPECT_EQ(row[20], 0);
}

TEST_F(ContextDrawing, ADeviceTakesThePrimitivesAsTheyAre) {
    testkit::RecordingGfx gfx;
    installRenderDevice(&gfx);
    Surface screen(64, 64, 2, kSurfaceDevice);
    screen.setPalette(&palette);
    RenderContext device(&screen);
    device.setCamera(qvMatrix(), qvMatrix());
    forgetRememberedMaterial();
    device.setMaterial(&plain, 1, 0, 0);
    device.setClipping(true);
    device.setCulling(false);
    const std::vector<LitVertex> v = triangle(false);
    const uint16_t indices[] = {0, 1, 2};
    device.drawPrimitives(GfxPrimitive::TriangleList, kLitFormat, v.data(), 3);
    device.drawIndexedPrimitives(GfxPrimitive::TriangleList, kLitFormat, v.data(), 3, indices, 3);
    device.setCulling(true);
    EXPECT_EQ(gfx.count("drawPrimitive TriangleList 0x112 3"), 1) << gfx.text();
    EXPECT_EQ(gfx.count("drawIndexedPrimitive TriangleList 0x112 3 3"), 1) << gfx.text();
    EXPECT_EQ(gfx.count("setRenderState Clipping 1"), 1) << gfx.text();
    EXPECT_EQ(gfx.count("setRenderState CullMode 1"), 1) << gfx.text();
    EXPECT_EQ(gfx.count("setRenderState CullMode 2"), 1) << gfx.text();
    EXPECT_TRUE(polygons.empty());
    installRenderDevice(nullptr);
    forgetRememberedMaterial();
}

}  // namespace
