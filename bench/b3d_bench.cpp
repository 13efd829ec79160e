// Reading a large scene file, and swept-sphere queries against a scene of
// many polygons.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "render/b3d_reader.h"
#include "render/group_nodes.h"
#include "render/node_query.h"
#include "testkit/b3d_writer.h"
#include "testkit/pool_room_scene.h"

namespace {

using namespace testkit;

// Installed as the query clock, so that reading the time costs next to nothing in the measured
// queries.
double fixedClock() {
    return 0;
}

// About 10 MB: rooms of vertex pools with triangle meshes.
std::vector<uint8_t> largeScene() {
    return poolRoomScene(40, 2).bytes();
}

void BM_ReadLargeScene(benchmark::State& state) {
    std::vector<uint8_t> bytes = largeScene();
    for (auto _ : state) {
        // A new scene for each pass: the figure covers filling an empty scene and also destroying
        // it.
        B3dScene scene;
        benchmark::DoNotOptimize(readB3d(bytes.data(), bytes.size(), scene));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_ReadLargeScene)->Unit(benchmark::kMillisecond);

// 10,000 triangles of a rough terrain under one room, in 100 shape nodes.
std::vector<uint8_t> polygonScene() {
    B3dWriter w;
    B3dNode room = b3d::room("terrain");
    for (int s = 0; s < 100; ++s) {
        std::vector<std::vector<Vec3>> polygons;
        for (int i = 0; i < 50; ++i) {
            // `s` picks a tile of 10 by 10 units and `i` a unit cell inside it: s = 23, i = 17
            // gives x = 30 + 7 = 37 and y = 20 + 1 = 21.
            float x = float((s % 10) * 10 + i % 10), y = float((s / 10) * 10 + i / 10);
            // The height depends on the corner's coordinates alone, so neighbouring cells agree on
            // shared corners. It stays within -2 and 2, between the z = 5 and z = -5 where the
            // queries start and end.
            auto h = [](float a, float b) { return std::sin(a * 0.3f) + std::cos(b * 0.2f); };
            // Each cell is split along its diagonal into two triangles with the same winding; 100
            // shapes of 50 cells make the 10,000.
            polygons.push_back({{x, y, h(x, y)}, {x + 1, y, h(x + 1, y)}, {x + 1, y + 1, h(x + 1, y + 1)}});
            polygons.push_back({{x, y, h(x, y)}, {x + 1, y + 1, h(x + 1, y + 1)}, {x, y + 1, h(x, y + 1)}});
        }
        room.add(b3d::polygonShape("", polygons));
    }
    w.add(std::move(room));
    return w.bytes();
}

void BM_SweptSphereQueries(benchmark::State& state) {
    setQueryClock(&fixedClock);
    std::vector<uint8_t> bytes = polygonScene();
    B3dScene scene;
    readB3d(bytes.data(), bytes.size(), scene);
    qvNode* room = scene.forest.nodes();
    int64_t tested = 0;
    int i = 0;
    for (auto _ : state) {
        // A fresh query each time, so neither a hit nor a count carries over from the previous
        // pass.
        NodeQuery q;
        q.radius = 0.5f;
        // 97 and 89 share no factor, so the start points repeat only after 97 * 89 = 8633 passes;
        // i = 100 gives x = 3, y = 77.
        float x = float(i % 97), y = float((i * 7) % 89);
        q.start = {x, y, 5};
        q.end = {x + 0.3f, y + 0.2f, -5};
        benchmark::DoNotOptimize(
            room->collide(kQuerySolid | kQuerySphere | kQueryOwnGeometry | kQueryNearest, q));
        tested += q.testedCount;
        ++i;
    }
    state.counters["polygon tests/s"] =
        benchmark::Counter(static_cast<double>(tested), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SweptSphereQueries);

}  // namespace
