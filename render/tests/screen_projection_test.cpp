// Projection to 12.20 screen vertices: rounding to 1/256 pixel, depth,
// texels and shade indexes.
#include "render/screen_projection.h"

#include <gtest/gtest.h>

#include "render/clip_buffer.h"
#include "render/render_context.h"

namespace screen_projection_test {

// Checks the step from clipped view-space vertices to the fixed-point vertices that the raster
// sink receives. The first tests project single points built by this helper, where y is the depth;
// the last follows a triangle through clipping, projection and the installed sink. That sink is
// global, so the previous one is put back at the end.
ClipVertex at(float x, float y, float z) {
    ClipVertex v;
    v.p = {x, y, z};
    return v;
}

TEST(ScreenProjection, ScreenPositionsRoundToTheNearest256thOfAPixel) {
    ContextViewport viewport;
    viewport.cx = 1 << 20;  // a 3-pixel view: half extent 1
    viewport.cy = 1 << 20;
    struct Case {
        float x, z;
        int32_t sx, sy;
    };
    // x / y is scaled by the half extent and added to the centre, while z is subtracted because
    // rows grow downwards. One step is 4096 units: 0.0019 × 256 = 0.49 rounds to 0 and 0.0021 ×
    // 256 = 0.54 to 1.
    const Case cases[] = {
        {0, 0, 1 << 20, 1 << 20},
        {0.0019f, 0, 1 << 20, 1 << 20},           // 1.0019 px: below half a step
        {0.0021f, 0, (1 << 20) + 4096, 1 << 20},  // 1.0021 px: the next step up
        {-1, 1, 0, 0},
        {1, -1, 2 << 20, 2 << 20},
    };
    for (const Case& c : cases) {
        const ScreenVertex s = projectToScreen(at(c.x, 1, c.z), viewport, 0, {});
        EXPECT_EQ(s.x, c.sx) << c.x;
        EXPECT_EQ(s.y, c.sy) << c.z;
    }
    viewport.x0 = 10 << 20;
    viewport.y0 = 5 << 20;
    const ScreenVertex s = projectToScreen(at(1, 2, 1), viewport, 0, {});
    // Halving by depth 2 gives 10 + 1 + 0.5 = 11.5 across and 5 + 1 - 0.5 = 5.5 down.
    EXPECT_EQ(s.x, (10 << 20) + (3 << 19));
    EXPECT_EQ(s.y, (5 << 20) + (1 << 19));
}

TEST(ScreenProjection, DepthTexelsAndShades) {
    ContextViewport viewport;
    ClipVertex v = at(0, 2, 0);
    v.u = 0.5f;
    v.v = -0.25f;
    v.intensity = 0.25f;
    const ScreenVertex flat = projectToScreen(v, viewport, 0, {64, 32});
    // Stored depth is 0xFFFFFF divided by y, so nearer is larger: 16777215 / 2 is cut to 0x7FFFFF.
    EXPECT_EQ(flat.z, 0x7FFFFF);
    EXPECT_EQ(flat.u, 32 << 16);
    // Both texture axes are scaled by the 64: -0.25 × 64 = -16. The 32 beside it is the number of
    // shade levels.
    EXPECT_EQ(flat.v, -(16 << 16));
    EXPECT_EQ(flat.shade, 0);
    // (32 − 2)·(1 − 0.25) + 1 = 23.5 shade levels.
    EXPECT_EQ(projectToScreen(v, viewport, kRasterSmooth, {64, 32}).shade, 47 << 19);
    EXPECT_EQ(projectToScreen(v, viewport, kRasterSmooth, {64, 0}).shade, 0);
    EXPECT_EQ(projectToScreen(at(0, 1, 0), viewport, 0, {}).z, 0xFFFFFF);
}

TEST(ScreenProjection, FarOffVerticesStayWithin32Bits) {
    ContextViewport viewport;
    viewport.cx = 1000 << 20;
    // 1e9 × 1000 pixels is far outside what 12.20 can hold; the sign must survive, as a wrapped
    // value could land on the opposite side.
    const ScreenVertex s = projectToScreen(at(1e9f, 1, 0), viewport, 0, {});
    EXPECT_GT(s.x, 0);
    EXPECT_LT(projectToScreen(at(-1e9f, 1, 0), viewport, 0, {}).x, 0);
}

TEST(ScreenProjection, ClippedPolygonsReachTheInstalledSink) {
    static std::vector<ScreenVertex> received;
    static uint32_t receivedFlags = 0;
    RasterSink previous = setRasterSink([](const RasterPolygon& p) {
        received.assign(p.vertices, p.vertices + p.count);
        receivedFlags = p.flags;
    });
    ClipBuffer b;
    b.clear();
    b.add(at(0, 0.5f, 0));
    b.add(at(0, 4, 0));
    b.add(at(4, 4, 4));
    // The near plane lies at depth 1, so the first corner is replaced by two cut points, (0, 1, 0)
    // and (4/7, 1, 4/7), making four vertices.
    b.clip(0, kClipNear, nullptr, 0);
    ContextViewport viewport;
    viewport.cx = viewport.cy = 100 << 20;
    // Sized to the clip buffer's capacity, since clipping can add vertices.
    ScreenVertex out[ClipBuffer::kCapacity];
    RasterPolygon polygon;
    polygon.flags = kRasterSmooth;
    polygon.count = projectPolygon(b, viewport, polygon.flags, {}, out);
    polygon.vertices = out;
    rasterTriangle(polygon);
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(receivedFlags, kRasterSmooth);
    EXPECT_EQ(received[0].x, 100 << 20);
    EXPECT_EQ(received[0].z, 0xFFFFFF);
    EXPECT_EQ(received[2].x, 200 << 20);
    EXPECT_EQ(received[2].y, 0);
    // The default sink, the rasteriser, draws nothing without a surface.
    setRasterSink(nullptr);
    received.clear();
    rasterTriangle(polygon);
    EXPECT_TRUE(received.empty());
    setRasterSink(previous);
}

}  // namespace screen_projection_test
