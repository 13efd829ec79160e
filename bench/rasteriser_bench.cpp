// Software polygon filling: a frame of small perspective-textured polygons
// at 640 × 480 × 16 bits with the depth buffer, and the two row loops that
// carry most of the work.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "render/palette.h"
#include "render/rasteriser.h"
#include "render/render_flags.h"
#include "render/span_loops.h"
#include "render/surface.h"
#include "render/texture.h"
#include "testkit/raster_scene.h"

namespace {

constexpr int kWidth = 640, kHeight = 480, kPolygons = 5000;

// Quads of 10 × 10 pixels (about 100 pixels each) scattered over the
// screen, each sloping away in depth, with 4 × 4 texels over them.
std::vector<ScreenVertex> quads() {
    std::vector<ScreenVertex> out;
    uint32_t seed = 30;
    // A linear congruential step, modulo 2^32 through the wrap of uint32_t. The low 8 bits, which
    // repeat soonest in such a generator, are dropped, and the other 24 over 2^24 give a value
    // from 0 up to, but not including, 1. With the fixed seed each call of quads() returns the
    // same scene.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / static_cast<double>(1 << 24);
    };
    for (int i = 0; i < kPolygons; ++i) {
        // The margin of 12 keeps whole quads on the screen: x stays below 628, so x + 10 stays
        // below 638, and y + 10 below 478.
        const double x = next() * (kWidth - 12), y = next() * (kHeight - 12);
        // The left corners take near and the right ones far, one to two times as deep, so depth
        // changes along each row.
        const double near = 2 + next() * 20, far = near * (1 + next());
        const double u = next() * 32, v = next() * 32;
        out.push_back(testkit::screenVertex(x, y, near, u, v));
        out.push_back(testkit::screenVertex(x, y + 10, near, u, v + 4));
        out.push_back(testkit::screenVertex(x + 10, y + 10, far, u + 4, v + 4));
        out.push_back(testkit::screenVertex(x + 10, y, far, u + 4, v));
    }
    return out;
}

// Goal: 5,000 polygons under 5 ms.
void BM_PerspectiveTexturedFrame16(benchmark::State& state) {
    auto palette = testkit::rasterPalette(2, true);
    Surface surface(kWidth, kHeight, 2, kSurfaceZBuffer);
    surface.setPalette(palette.get());
    auto texture = testkit::checkerTexture(6, 2, 0x7c00, 0x03e0, 8, false);
    MaterialRecord material;
    material.flags = kMaterialTextured;
    material.texture = texture.get();
    const std::vector<ScreenVertex> vertices = quads();
    const uint32_t saved = globalRenderFlags;
    globalRenderFlags = kRenderZBuffer;
    // The counters are global and the library may call this function several times, so each call
    // must start from zero for the average below to hold.
    resetRasterCounters();
    int64_t frames = 0;
    for (auto _ : state) {
        // Without this, the same polygons would be tested against their own depths from the
        // previous frame.
        surface.clearZ();
        RasterPolygon p;
        p.flags = kRasterTextured;
        p.surface = &surface;
        p.count = 4;
        p.material = &material;
        for (int i = 0; i < kPolygons; ++i) {
            // Quad i owns four consecutive vertices: i = 3 reads 12 to 15.
            p.vertices = &vertices[static_cast<size_t>(4 * i)];
            rasterisePolygon(p);
        }
        benchmark::DoNotOptimize(surface.at(0, 0));
        ++frames;
    }
    globalRenderFlags = saved;
    state.counters["pixels/polygon"] =
        static_cast<double>(rasterCounters().texturedPixels) / static_cast<double>(frames * kPolygons);
}
BENCHMARK(BM_PerspectiveTexturedFrame16)->Unit(benchmark::kMillisecond);

// Goal: 150 Mpixel/s or more.
void BM_TexturedSpan16(benchmark::State& state) {
    auto texture = testkit::checkerTexture(6, 2, 0x7c00, 0x03e0, 8, false);
    std::vector<uint16_t> row(kWidth);
    SpanTables tables;
    tables.bytesPerPixel = 2;
    tables.texels = texture->pixels();
    tables.texelBytes = 2;
    tables.log2Size = 6;
    setSpanTables(tables);
    selectTexturedSpan(0, false);
    for (auto _ : state) {
        drawTexturedSpan(reinterpret_cast<uint8_t*>(row.data()), kWidth, 0, 3 << 16, 0x5432, 0x123, 0, 0,
                         nullptr, 0, 0);
        benchmark::DoNotOptimize(row.data());
    }
    // Items are pixels, so the reported rate compares directly with the goal.
    state.SetItemsProcessed(state.iterations() * kWidth);
}
BENCHMARK(BM_TexturedSpan16);

// Goal: 400 Mpixel/s or more.
void BM_FlatDepthTestedSpan16(benchmark::State& state) {
    std::vector<uint16_t> row(kWidth), depth(kWidth, 0);
    SpanTables tables;
    tables.bytesPerPixel = 2;
    setSpanTables(tables);
    selectShadedSpan(0, true);
    int32_t z = 0x100000;
    for (auto _ : state) {
        drawShadedSpan(reinterpret_cast<uint8_t*>(row.data()), kWidth, 0x1234, 0, 0, z, 3, depth.data());
        // The depth row is not cleared between passes, so z moves on instead. The mask keeps it in
        // 24 bits: from 0x100000 it wraps to 0 after 30,720 passes.
        z = (z + 0x200) & 0xFFFFFF;
        benchmark::DoNotOptimize(row.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth);
}
BENCHMARK(BM_FlatDepthTestedSpan16);

}  // namespace
