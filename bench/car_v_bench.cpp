// The per-frame work of the physical vehicle that this layer owns: one
// control step with the power train, a cached look-up of a cluster's road
// geometry, and a road query that finds its hit only in the next cluster.
#include <benchmark/benchmark.h>

#include "physics/car_v.h"
#include "physics/collision_query.h"
#include "render/group_nodes.h"
#include "testkit/manual_physics_clock.h"
#include "testkit/scene_builder.h"
#include "testkit/temp_dir.h"
#include "testkit/vehicle_fixtures.h"

namespace {

void BM_ControlStep(benchmark::State& state) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    testkit::ManualPhysicsClock clock(0.02, 100.0);
    const testkit::FixtureVehicles v = testkit::loadFixtureVehicles();
    _Car_V lorry;
    lorry.loadTechRecord(v.lorry);
    auto step = [&] {
        clock.tick();
        lorry.timeSinceCreation = static_cast<float>(clock.now()) - lorry.creationStamp;
        lorry.controlStep();
    };
    for (int k = 0; k < 50; ++k) step();
    lorry.cmd.engineRequest = 1;
    lorry.cmd.throttleKey = 2;
    lorry.cmd.steerLeftKey = 1;
    lorry.vel = 8.0f;
    for (int k = 0; k < 50; ++k) step();
    for (auto _ : state) {
        step();
        benchmark::DoNotOptimize(lorry.T.driveForce);
    }
}
BENCHMARK(BM_ControlStep);

// Two clusters joined by a portal, each with a road of 16 squares.
struct TwoClusters {
    testkit::SceneBuilder scene;
    RoomNode* a = scene.cluster("room0001");
    RoomNode* b = scene.cluster("room0002");
    TwoClusters() {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                scene.addSquare(scene.road(a), -20.0f + 4.0f * i, -8.0f + 4.0f * j, 0, 2);
                scene.addSquare(scene.road(b), 4.0f + 4.0f * i, -8.0f + 4.0f * j, -1, 2);
            }
        scene.addPortal(a, b, {0, 10, -5}, {0, -10, 5});
        // The statistics read the game clock, as in the game.
        setQueryClock(nullptr);
    }
};

void BM_CachedRoadLookup(benchmark::State& state) {
    TwoClusters w;
    resetCollisionNodeCache();
    get_road_collision(w.a);
    for (auto _ : state) benchmark::DoNotOptimize(get_road_collision(w.a));
}
BENCHMARK(BM_CachedRoadLookup);

void BM_RoadQueryIntoTheNextCluster(benchmark::State& state) {
    TwoClusters w;
    resetCollisionNodeCache();
    NodeQuery q;
    for (auto _ : state) {
        int r = roadSegmentQuery(nullptr, w.a, {-1, 1, 1}, {6, 1, -3}, q);
        benchmark::DoNotOptimize(r);
        if (!(r && q.reachedNode == w.b)) state.SkipWithError("no hit in the next cluster");
    }
}
BENCHMARK(BM_RoadQueryIntoTheNextCluster);

}  // namespace
