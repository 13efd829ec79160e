// A vehicle's frame around its model: locate, the move, the step after the
// move and the history sample, with the model's own step left out (goal
// 5 µs); and the frame of 200 copies of other stations' vehicles (goal
// 0.2 ms).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/name_table.h"
#include "physics/car_v.h"
#include "physics/tech_cache.h"
#include "render/world_module.h"
#include "testkit/moving_scene.h"
#include "testkit/temp_dir.h"
#include "testkit/vehicle_model_writer.h"
#include "vehicles/vehicle.h"
#include "vehicles/vehicle_type_nodes.h"

namespace {

constexpr double kFrame = 0.02;

// Four car types bound to their models in a scene on the fixture road.
struct CarWorld {
    CarWorld() {
        NameTable::clear();
        models = testkit::loadCarTypes(4);
        techCacheValid = true;
        InitVehicleNodes();
        scene.world.totalTime = 100;
    }
    ~CarWorld() {
        for (_Vehicle* v = firstVehicle(); v; v = firstVehicle()) delete v;
        models.reset();
        NameTable::clear();
    }
    void tick() { scene.world.totalTime += kFrame; }

    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    testkit::MovingScene scene{kFrame};
    std::unique_ptr<qvModule> models;
};

void BM_VehicleFrameWithoutModelRun(benchmark::State& state) {
    CarWorld w;
    auto* v = new _Vehicle(&w.scene.world, new _Car_V(w.scene.room, translationMatrix(0, 0, 1.2f), 0), 0, 0);
    v->freeMoving = 0;  // the model's own step is left out
    for (auto _ : state) {
        w.tick();
        runVehicleFrame(*v);
    }
}
BENCHMARK(BM_VehicleFrameWithoutModelRun)->Unit(benchmark::kMicrosecond);

void BM_TwoHundredReplicasRemoteStep(benchmark::State& state) {
    CarWorld w;
    std::vector<_Vehicle*> replicas;
    for (int i = 0; i < 200; ++i)
        replicas.push_back(new _Vehicle(&w.scene.world, i % 4, w.scene.room,
                                        translationMatrix(static_cast<float>(i % 20) * 6, (i / 20) * 8.0f, 1),
                                        _Vehicle::ReplicaOf{1000 + 10 * i}));
    for (auto _ : state) {
        w.tick();
        for (_Vehicle* v : replicas) v->remoteStep();
    }
}
BENCHMARK(BM_TwoHundredReplicasRemoteStep)->Unit(benchmark::kMillisecond);

}  // namespace
