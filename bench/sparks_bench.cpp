// Sparks. Goal: 256 live sparks stepped and drawn in under 50 µs a frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "effects/sparks.h"
#include "net/system_view.h"
#include "platform/crt.h"
#include "render/render_context.h"
#include "testkit/effect_world.h"
#include "testkit/recording_effects_link.h"
#include "testkit/recording_view.h"

// Times one batch of sparks being stepped and drawn into a recording view. The room's clock is set
// by hand and stands still during the loop, so every iteration sees the same moment of the sparks'
// lives.
static void BM_TwoHundredFiftySixSparksSteppedAndDrawn(benchmark::State& state) {
    testkit::EffectWorld world;
    testkit::RecordingEffectsLink link;
    link.foreground = world.foreground.get();
    link.modules["common"] = world.common.get();
    testkit::RecordingView view;
    auto room = std::make_unique<NetSystemBase>();
    room->frameStep = 0.02;
    room->totalTime = 100;
    // A fixed seed makes the C runtime's random numbers repeat from run to run.
    platform::crtSrand(3);
    auto* sparks = new Particles(room.get());
    sparks->emit(qvVector(), qvVector(3, 4, 1), kSparkRecords);
    releaseFlyingLights();
    // Half-way through their lives, none dies while measured.
    room->totalTime = 100.5;
    int frames = 0;
    for (auto _ : state) {
        sparks->run();
        benchmark::DoNotOptimize(sparks->node()->render(0, view.context.get()));
        // Empties the view's line record every 1024 frames, so that it cannot grow with the
        // iteration count.
        if (++frames % 1024 == 0) view.gfx.clearLines();
    }
    state.counters["sparks"] = sparks->liveCount();
    room.reset();
}
BENCHMARK(BM_TwoHundredFiftySixSparksSteppedAndDrawn);
