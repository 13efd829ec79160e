// The collision of a moving box: one try of a box with 20 points among six
// box neighbours that its reach takes in (its points against theirs and
// theirs, moved back, against it), and a frame of a crate at rest.
#include <benchmark/benchmark.h>

#include <cmath>

#include "moving/moving_box.h"
#include "render/node_query.h"
#include "testkit/moving_scene.h"

namespace {

double fixedClock() {
    return 0.0;
}

// A crate with twelve more points along its edges: 20 in all.
void addEdgePoints(testkit::TestCrate* c) {
    const float h = c->size * 0.5f;
    for (int i = 0; i < 12; ++i) {
        const int axis = i / 4;
        const float s = i & 1 ? h : -h, t = i & 2 ? h : -h;
        qvVector p;
        p[axis] = 0;
        p[(axis + 1) % 3] = s;
        p[(axis + 2) % 3] = t;
        c->add_col_point(0, p, 0);
    }
    c->updateCollisionPlanes();
}

void BM_BoxTryWithSixNeighbours(benchmark::State& state) {
    testkit::MovingScene scene;
    setQueryClock(&fixedClock);
    const qvVector centre(0, 0, 5);
    auto* box = new testkit::TestCrate(scene, centre);
    addEdgePoints(box);
    for (int k = 0; k < 6; ++k) {
        const float a = 1.0471976f * k;
        new testkit::TestCrate(scene, centre + qvVector(1.6f * std::cos(a), 1.6f * std::sin(a), 0));
    }
    box->findNeighbours();
    box->out.V = qvVector(0, 0, 1);
    const qvMatrix tried = translationMatrix(centre + qvVector(0, 0, 0.02f));
    int result = 0;
    for (auto _ : state) {
        float ts = 1, depth = 0;
        NodeQuery q;
        result = box->pointCollision(tried, &ts, &depth, &q, 0);
        benchmark::DoNotOptimize(ts);
    }
    if (result) state.SkipWithError("the try met something");
    state.counters["points"] = box->nBoxPoints;
}
BENCHMARK(BM_BoxTryWithSixNeighbours)->Unit(benchmark::kMicrosecond);

// A crate that has come to rest on the road: its frames cost no run.
void BM_FrameOfARestingCrate(benchmark::State& state) {
    testkit::MovingScene scene;
    auto* c = new testkit::TestCrate(scene, qvVector(0, 0, 1.5f));
    c->start();
    scene.frames(150);
    const int runs = c->runs;
    for (auto _ : state) scene.world.taskManager().tick();
    if (c->runs != runs) state.SkipWithError("the resting crate ran");
    state.counters["runs"] = c->runs - runs;
}
BENCHMARK(BM_FrameOfARestingCrate)->Unit(benchmark::kMicrosecond);

}  // namespace
