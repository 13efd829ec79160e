// Rain drops. Goal: a frame of the drop systems with 4,000 live drops (all
// four systems full) aged, re-emitted and written into their nodes in
// under 0.3 ms.
#include <benchmark/benchmark.h>

#include "effects/drop_systems.h"
#include "platform/crt.h"
#include "render/group_nodes.h"
#include "testkit/effect_world.h"
#include "testkit/recording_effects_link.h"

// Fills four drop systems from the same kDropRingSlots source points, set one unit apart along a
// line, then times a frame of updates and builds over them. One long update before the loop fills
// the systems, so the loop measures running upkeep and not the first filling. Road and leaves
// write into the shared splash renderer and snow into the transparent one, while the sea is only
// updated. Both renderers are attached to one node before the loop and detached after it.
static void BM_FourThousandLiveDropsFrame(benchmark::State& state) {
    testkit::EffectWorld world;
    testkit::RecordingEffectsLink link;
    link.palette = &world.palette;
    qvModule town("town");
    link.hasVehicle = true;
    link.vehicle.module = &town;
    qvGroupNode ground("ground"), after("afterThis");
    platform::crtSrand(9);
    SurfaceSplashes road;
    LeafSplashes leaves;
    SeaSplashes sea;
    SnowSprites snow;
    for (int i = 0; i < kDropRingSlots; ++i) {
        SurfaceSource s;
        s.contact.position = qvVector(static_cast<float>(i), 10, 0);
        s.node = &ground;
        s.module = &town;
        road.road.add(s);
        road.contacts.add(s);
        snow.road.add(s);
        leaves.points.add(s.contact.position);
        sea.points.add(s.contact.position);
    }
    DropSystem* systems[4] = {&road, &leaves, &sea, &snow};
    // Long lives: every record stays in use while measured.
    for (DropSystem* s : systems) {
        s->lifetime = 1e9f;
        s->sizeLimit = 1e9f;
        // The 0.1 s update below spans 0.1 / 1e-6 = 100,000 of these intervals, so the interval
        // does not hold back the filling.
        s->interval = 1e-6f;
        s->setEnabled(true);
        s->update(0.1f);
    }
    snow.ageRate = 0;
    DropRenderer splashes;
    TransparentDropRenderer sprites;
    splashes.attach(&after, nullptr);
    sprites.attach(&after, nullptr);
    for (auto _ : state) {
        splashes.reset();
        sprites.reset();
        road.update(0.02f);
        leaves.update(0.02f);
        road.build(splashes);
        leaves.build(splashes);
        snow.update(0.02f);
        snow.buildFading(sprites, 0.5f);
        sea.update(0.02f);
        benchmark::DoNotOptimize(splashes.count() + sprites.count());
    }
    // Read after the loop, so the counter shows how many drops are live at the end of the run and
    // not just after filling.
    state.counters["drops"] = road.liveCount() + leaves.liveCount() + sea.liveCount() + snow.liveCount();
    splashes.detach();
    sprites.detach();
}
BENCHMARK(BM_FourThousandLiveDropsFrame);
