// The vehicles: packing and unpacking an eight-wheel VIP record (goal 100 ns
// each), binding 80 vehicle types to their model nodes (goal 20 ms), and
// 100 vehicles built and destroyed (goal 5 ms).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/name_table.h"
#include "physics/tech_cache.h"
#include "render/world_module.h"
#include "testkit/moving_scene.h"
#include "testkit/temp_dir.h"
#include "testkit/vehicle_model_writer.h"
#include "vehicles/vehicle/net_veh_in.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_type_nodes.h"

namespace {

// Benchmarks the network record of a vehicle, the binding of vehicle types to their models, and
// the building and deleting of whole vehicles. The record built here feeds both record benchmarks:
// one packs it again and again, the other packs it once and times only the unpacking into a second
// record. The two vehicle benchmarks load their models, mark the tech cache valid and call
// InitVehicleNodes, which the first of them times and the second needs done before it builds
// vehicles.
_NetVehIn vipRecord() {
    _NetVehIn r;
    r.setWheelCount(8);
    r.signal = _NetVehIn::kSignalVip | _NetVehIn::kSignalBrake;
    // The values differ from wheel to wheel and stay in range: compression reaches 30 * 7 = 210,
    // which fits its byte, and wheelValue wraps back to 0 at wheel 7.
    for (int i = 0; i < 8; ++i) {
        r.spinAngle[i] = 0.3f * static_cast<float>(i) - 1.0f;
        r.wheelValue[i] = 0.1f * static_cast<float>(i % 7);
        r.compression[i] = static_cast<uint8_t>(30 * i);
    }
    for (int j = 0; j < 4; ++j) {
        r.cornerPoints[j].z = -0.3f - 0.05f * static_cast<float>(j);
        r.cornerNormals[j] = qvVector(0.1f, -0.05f, 0.99f);
    }
    r.I1 = 55;
    r.I2 = 1800;
    r.engineState = 2;
    return r;
}

void BM_NetVehInPut(benchmark::State& state) {
    _NetVehIn r = vipRecord();
    for (auto _ : state) {
        benchmark::DoNotOptimize(r.put());
        // Makes the compiler treat memory as read here, so the packing's stores cannot be dropped
        // as unused.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_NetVehInPut);

void BM_NetVehInGet(benchmark::State& state) {
    _NetVehIn sender = vipRecord();
    const int size = sender.put();
    _NetVehIn replica;
    // The replica gets the sender's wheel count before the first record is unpacked into it.
    replica.setWheelCount(8);
    for (auto _ : state) {
        benchmark::DoNotOptimize(replica.get(sender.packed(), static_cast<size_t>(size)));
        benchmark::ClobberMemory();
    }
    if (replica.steering != sender.steering) state.SkipWithError("the record did not unpack");
}
BENCHMARK(BM_NetVehInGet);

void BM_InitVehicleNodes80Types(benchmark::State& state) {
    NameTable::clear();
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    std::unique_ptr<qvModule> models = testkit::loadCarTypes(80);
    if (!models) {
        state.SkipWithError("the models did not load");
        return;
    }
    techCacheValid = true;
    // Each pass binds the same loaded types again, so loading the models stays outside the time.
    for (auto _ : state) InitVehicleNodes();
    state.counters["types"] = vehicleCount;
    models.reset();
    NameTable::clear();
}
BENCHMARK(BM_InitVehicleNodes80Types)->Unit(benchmark::kMillisecond);

void BM_HundredVehiclesBuiltAndDestroyed(benchmark::State& state) {
    NameTable::clear();
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    {
        testkit::MovingScene scene;
        std::unique_ptr<qvModule> models = testkit::loadCarTypes(4);
        techCacheValid = true;
        InitVehicleNodes();
        std::vector<_Vehicle*> vehicles;
        // Room for a full batch up front, and clear() keeps it, so the vector never reallocates
        // inside the timed loop.
        vehicles.reserve(100);
        for (auto _ : state) {
            for (int i = 0; i < 100; ++i)
                vehicles.push_back(
                    new _Vehicle(&scene.world, i % 4, scene.room,
                                 translationMatrix(static_cast<float>(i % 10) * 6, (i / 10) * 6.0f, 1)));
            for (_Vehicle* v : vehicles) delete v;
            vehicles.clear();
        }
    }
    // The inner block has ended by now, so the models and the scene are destroyed before the names
    // are cleared.
    NameTable::clear();
}
BENCHMARK(BM_HundredVehiclesBuiltAndDestroyed)->Unit(benchmark::kMillisecond);

}  // namespace
