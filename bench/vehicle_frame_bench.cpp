// A vehicle's frame around its model: locate, the move, the step after the
// move and the history sample, with the model's own step left out (goal
// 5 µs); the frame of 200 copies of other stations' vehicles (goal
// 0.2 ms); a vehicle's impact: the charge, the physical model's share, the
// zones and the pieces (goal under 2 µs); and the task runs of 200 vehicles
// at rest, which skip their physics (goal under 50 µs).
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
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_type_nodes.h"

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
    // A car of the type on its physical model.
    _Vehicle* car(int type, float x, float y) {
        return new _Vehicle(&scene.world, new _Car_V(scene.room, translationMatrix(x, y, 1.2f), type), 0, 0);
    }

    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    testkit::MovingScene scene{kFrame};
    std::unique_ptr<qvModule> models;
};

void BM_VehicleFrameWithoutModelRun(benchmark::State& state) {
    CarWorld w;
    _Vehicle* v = w.car(0, 0, 0);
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

void BM_VehicleImpact(benchmark::State& state) {
    CarWorld w;
    _Vehicle* v = w.car(0, 0, 0);
    v->player = PlayerId{0, 1};
    // Head-on and from the side in turn, e = 12: dents, a charge, pieces.
    const qvVector points[2] = {v->getM().transformPoint(qvVector(0, 2, 0)),
                                v->getM().transformPoint(qvVector(1, 0.5f, 0))};
    const qvVector J(0, -12 * v->mass, 0);
    int k = 0;
    for (auto _ : state) {
        v->impact(points[k], J);
        k ^= 1;
        if (v->zoneSteps() > 12) v->repairBy(1);
    }
}
BENCHMARK(BM_VehicleImpact)->Unit(benchmark::kNanosecond);

void BM_TwoHundredRestingVehiclesRun(benchmark::State& state) {
    CarWorld w;
    std::vector<_Vehicle*> cars;
    for (int i = 0; i < 200; ++i) {
        _Vehicle* v = w.car(i % 4, static_cast<float>(i % 20) * 6, (i / 20) * 8.0f);
        // Out of the task manager's queue: only the runs are measured.
        v->detach();
        _Car_V* model = v->physicalModel();
        model->cmd.throttle = 0;
        model->anyWheelOff = 0;
        v->V = v->iW = qvVector();
        v->takeRestSnapshot();
        cars.push_back(v);
    }
    for (auto _ : state)
        for (_Vehicle* v : cars) v->run();
    state.counters["resting"] = static_cast<double>(cars.front()->isAtRest());
}
BENCHMARK(BM_TwoHundredRestingVehiclesRun)->Unit(benchmark::kMicrosecond);

}  // namespace
