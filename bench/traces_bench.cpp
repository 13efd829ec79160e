// Tyre traces: one frame of 20 wheels each handing in its ground contact
// on a plane (a segment every frame). Goal: under 10 µs a frame.
#include <benchmark/benchmark.h>

#include "effects/traces.h"
#include "net/system_view.h"
#include "render/collision_shape.h"
#include "render/group_nodes.h"
#include "testkit/effect_world.h"
#include "testkit/recording_effects_link.h"

// Times a trace system fed by hand with plane contacts, one per wheel, followed by a single tick
// of the room's task manager. One contact record serves all wheels, with only its position
// rewritten.
static void BM_TwentyTracedWheels(benchmark::State& state) {
    testkit::EffectWorld world;
    testkit::RecordingEffectsLink link;
    link.modules["common"] = world.common.get();
    NetSystemBase room;
    qvGroupNode afterThis("afterThis");
    {
        TraceSystem traces("trace", &room.taskManager());
        traces.attach(&afterThis);
        CollisionShape ground(skHalfSpace);
        ground.plane.n = qvVector(0, 0, 1);
        ContactInfo contact;
        contact.normal = qvVector(0, 0, 1);
        contact.kind = kSurfacePlane;
        contact.shape = &ground;
        float y = 0;
        for (auto _ : state) {
            // Moving on by 0.25 each frame gives every wheel a new contact point.
            y += 0.25f;
            for (int wheel = 0; wheel < kTraceWheels; ++wheel) {
                // The wheel number is the x coordinate, so the tracks run side by side, one unit
                // apart.
                contact.position = qvVector(static_cast<float>(wheel), y, 0);
                traces.addTracePoint(contact, 0.4f, wheel, wheel & 1);
            }
            // Ticks once all wheels have handed in their points, so a frame's contacts are handled
            // together.
            room.taskManager().tick();
        }
        benchmark::DoNotOptimize(traces.node()->counts[0]);
    }
}
BENCHMARK(BM_TwentyTracedWheels)->Unit(benchmark::kMicrosecond);
