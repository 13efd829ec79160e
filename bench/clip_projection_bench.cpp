// Clipping 100,000 view-space triangles against two view planes and
// projecting what remains to screen vertices, as software drawing does for
// objects that cross the edge of the view.
#include <benchmark/benchmark.h>

#include <vector>

#include "render/clip_buffer.h"
#include "render/render_context.h"
#include "render/screen_projection.h"

namespace {

constexpr int kTriangles = 100000;

// Triangles scattered around the near and right planes: about half cross
// at least one of them.
std::vector<ClipVertex> triangles() {
    std::vector<ClipVertex> out;
    out.reserve(3 * kTriangles);
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1 << 24);
    };
    for (int i = 0; i < kTriangles; ++i) {
        const float y = 0.5f + 3 * next();
        const float x = (next() * 2 - 0.5f) * y;
        for (int k = 0; k < 3; ++k) {
            ClipVertex v;
            v.p = {x + next() - 0.5f, y + next() - 0.5f, (next() - 0.5f) * y};
            v.u = next();
            v.v = next();
            v.intensity = next();
            out.push_back(v);
        }
    }
    return out;
}

// Goal: 100,000 triangles under 15 ms.
void BM_ClipAndProjectTriangles(benchmark::State& state) {
    const std::vector<ClipVertex> input = triangles();
    ContextViewport viewport;
    viewport.cx = 320 << 20;
    viewport.cy = 240 << 20;
    const uint32_t carry = kClipCarryCoordinates | kClipCarryIntensity;
    const ProjectionScale scale{64, 32};
    ClipBuffer buffer;
    ScreenVertex screen[ClipBuffer::kCapacity];
    for (auto _ : state) {
        int vertices = 0;
        for (int i = 0; i < kTriangles; ++i) {
            buffer.clear();
            for (int k = 0; k < 3; ++k) buffer.add(input[3 * i + k]);
            if (buffer.clip(carry, kClipNear | kClipRight, nullptr, 0) > 0)
                vertices += projectPolygon(buffer, viewport, kRasterSmooth | kRasterTextured, scale, screen);
        }
        benchmark::DoNotOptimize(vertices);
        benchmark::DoNotOptimize(screen);
    }
    state.SetItemsProcessed(state.iterations() * kTriangles);
}

}  // namespace

BENCHMARK(BM_ClipAndProjectTriangles)->Unit(benchmark::kMillisecond);
