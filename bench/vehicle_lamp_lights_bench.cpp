// The lamp lights, shadow and frame effects of 50 vehicles at night on a
// wet road, the camera among them, into a sink that only counts (goal
// 0.2 ms for the 50).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/name_table.h"
#include "physics/car_v.h"
#include "physics/tech_cache.h"
#include "render/world_module.h"
#include "testkit/moving_scene.h"
#include "testkit/recording_vehicle_game_link.h"
#include "testkit/temp_dir.h"
#include "testkit/vehicle_model_writer.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_game_link.h"
#include "vehicles/vehicle/vehicle_type_nodes.h"
#include "vehicles/visuals/vehicle_effect_sink.h"

namespace {

// Measures what 50 standing vehicles cost per frame in showNic and updateEffects, while the
// effects they ask for are only counted. The setup loads four car types, gives them lamp positions
// and installs the counting sink before any vehicle is built. Each vehicle then gets its lamps,
// brake, exhaust and wheel contact set by hand, since the timed loop runs no physics. Teardown
// goes the other way: vehicles, sink, models, names.
constexpr int kVehicles = 50;

// Every effect call adds one to a single counter and drops its arguments, so the time measured is
// the vehicles' own work. The two queries, weather and underCover, are answered without being
// counted.
struct CountingSink : VehicleEffectSink {
    long calls = 0;
    void smokePuff(const qvVector&, const qvVector&) override { ++calls; }
    void dust(const qvVector&, const qvVector&, float) override { ++calls; }
    void burning(const qvVector&, const qvVector&, float) override { ++calls; }
    void vapour(const qvVector&, float) override { ++calls; }
    void groundShadow(const NodeQuery*, int, const qvVector*, float) override { ++calls; }
    void objectShadow(const NodeQuery*, int, const qvVector*, float) override { ++calls; }
    void lampReflection(const qvVector&, float, float, const qvVector&, int, qvNode*,
                        const NodeQuery*) override {
        ++calls;
    }
    void lampGlowA(const qvVector&, const qvVector&, float, const NodeQuery*, int) override { ++calls; }
    void lampGlowB(EffectVehicle*, const qvVector&, const qvVector&, int, int) override { ++calls; }
    void frontLamps(EffectVehicle*, qvNode*, qvNode*, int) override { ++calls; }
    bool weather(double& hour, float& wetness) override {
        hour = 23.5;
        wetness = 0.6f;
        return true;
    }
    bool underCover() override { return false; }
};

struct Camera : testkit::RecordingVehicleGameLink {
    // Both positions are equal, so the camera shows no movement between frames. The point lies
    // inside the grid of vehicles, which spans 0 to 54 in x and 0 to 40 in y.
    Camera() { camera = previousCamera = qvVector(30, 20, 2); }
};

void BM_FiftyVehiclesLampLightsAndEffects(benchmark::State& state) {
    NameTable::clear();
    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    testkit::MovingScene scene{0.02};
    std::unique_ptr<qvModule> models = testkit::loadCarTypes(4);
    techCacheValid = true;
    InitVehicleNodes();
    for (int t = 0; t < 4; ++t) {
        _Car_V_STR& rec = vehicleTech[t];
        rec.faraFL = qvVector(-0.7f, 2, 0.6f);
        rec.faraFR = qvVector(0.7f, 2, 0.6f);
        rec.faraBL = qvVector(-0.6f, -2, 0.5f);
        rec.faraBR = qvVector(0.6f, -2, 0.5f);
        rec.faraBLs = qvVector(-0.8f, -2, 0.5f);
        rec.faraBRs = qvVector(0.8f, -2, 0.5f);
    }
    CountingSink sink;
    Camera camera;
    VehicleEffectSink* previousSink = installVehicleEffectSink(&sink);
    std::vector<_Vehicle*> vehicles;
    for (int i = 0; i < kVehicles; ++i) {
        // Half of them facing the camera, half away, in rows around it.
        qvMatrix at = i % 2 ? rotationZ(3.14159265f) : qvMatrix();
        // Only the translation row is written, so the rotation chosen above stays. Vehicle 37
        // lands in column 7 of row 3, at x = 42 and y = 30.
        at.row[3] = qvVector(static_cast<float>(i % 10) * 6, static_cast<float>(i / 10) * 10, 1.2f);
        // The type has the same parity as i, so types 0 and 2 are the unrotated vehicles and types
        // 1 and 3 the turned ones.
        _Vehicle* v = new _Vehicle(&scene.world, new _Car_V(scene.room, at, i % 4), 0, 0);
        _Car_V* m = v->physicalModel();
        for (int w = 0; w < 4; ++w) {
            m->wheel[w].onGround = 1;
            m->wheelOff[w] = 0;
        }
        v->headlampMode = 2;
        v->nightFlag = 1;
        v->brakeFlag = i % 3 == 0;
        v->netVehIn.signal |= _NetVehIn::kSignalExhaust;
        for (int w = 0; w < 4; ++w) v->netVehIn.wheelValue[w] = 0.3f;
        vehicles.push_back(v);
    }
    for (auto _ : state) {
        for (_Vehicle* v : vehicles) {
            v->showNic();
            v->updateEffects();
        }
        benchmark::DoNotOptimize(sink.calls);
    }
    // The sink is local to this run, so its total divided by the iterations is the mean number of
    // calls for all 50 vehicles in one frame.
    state.counters["calls/frame"] = benchmark::Counter(static_cast<double>(sink.calls) / state.iterations());
    for (_Vehicle* v : vehicles) delete v;
    // The sink lives on this function's stack, so the previous one must be back in place before
    // the function returns.
    installVehicleEffectSink(previousSink);
    models.reset();
    NameTable::clear();
}
BENCHMARK(BM_FiftyVehiclesLampLightsAndEffects)->Unit(benchmark::kMicrosecond);

}  // namespace
