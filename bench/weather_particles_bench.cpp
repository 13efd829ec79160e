// The rain's particle cloud at its full 2,000 particles: one frame's step
// and the triangles of the visible ones. Goal: under 0.2 ms a frame.
#include <benchmark/benchmark.h>

#include "effects/effect_renderers.h"
#include "effects/weather_particles.h"
#include "platform/crt.h"
#include "render/group_nodes.h"

static void BM_RainFrame(benchmark::State& state) {
    platform::crtSrand(1);
    WeatherParticles rain(WeatherParticles::Kind::Rain, 1.0f);
    rain.allocate(0xFFC0C0C0);
    rain.setEnabled(true);
    rain.interval = 0.0001;
    WeatherStepInputs in;
    in.dt = 1.0 / 60;
    in.groundZ = -1e6f;  // they live out their age
    in.wind = 3;
    qvGroupNode parent("afterThis");
    auto* node = new RainRenderer();
    node->attach(&parent, nullptr, kWeatherParticleCapacity, 0);
    // Fill the cloud first.
    for (int i = 0; i < 120; ++i) rain.update(in);
    const qvVector viewer(0, -5, -5), ahead(0, 1, 0);
    for (auto _ : state) {
        rain.update(in);
        fillRainVertices(rain, *node, viewer, ahead, in.wind);
        benchmark::DoNotOptimize(node->count());
    }
    state.counters["alive"] = rain.alive();
    state.counters["vertices"] = node->count();
}
BENCHMARK(BM_RainFrame)->Unit(benchmark::kMicrosecond);
