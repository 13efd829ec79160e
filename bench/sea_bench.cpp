// The sea's surface with its waves (goal: a drawn frame's update at 1,500
// triangles, waves on the fine ones, under 0.5 ms), with the foam band's
// crests too.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "marine/sea_surface.h"
#include "platform/clock.h"
#include "render/palette.h"
#include "render/render_context.h"
#include "render/surface.h"

namespace {

void seaFrames(benchmark::State& state, float amplitude) {
    platform::setVirtualClock(true);
    Palette palette;
    Surface target(64, 64, 2, kSurfaceDevice);
    target.setPalette(&palette);
    RenderContext context(&target);
    SeaSurface sea(qvVector(-400, 3500, 0), 4500, 2000);
    sea.setView(qvVector(0, 3500, 12), qvVector(1, 0, 0));
    float along = 0;
    for (auto _ : state) {
        // Cruising along the shore at 30 units a second, 25 frames a second.
        along += 1.2f;
        const float a = along / 900;
        const qvVector at(300 * std::cos(a), 3500 + 300 * std::sin(a), 12);
        sea.initView(at, qvVector(-std::sin(a), std::cos(a), 0));
        sea.mesh().setAmplitude(amplitude);
        platform::advanceVirtualClock(40'000'000);
        sea.update(context, {});
    }
    state.counters["triangles"] = static_cast<double>(sea.core().forest().triangleCount());
    state.counters["vertices"] = static_cast<double>(sea.mesh().vertices().size());
    platform::setVirtualClock(false);
}

void BM_SeaUpdateWithWaves(benchmark::State& state) {
    seaFrames(state, 1.5f);
}
void BM_SeaUpdateWithFoam(benchmark::State& state) {
    seaFrames(state, 1.3f);
}

BENCHMARK(BM_SeaUpdateWithWaves)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeaUpdateWithFoam)->Unit(benchmark::kMillisecond);

}  // namespace
