// Shadows, lamp streaks and lamp pools on the effects' road of polygons. Goals: 50
// shadows of 32 rows built and drawn in under 1 ms a frame; 100 streak
// items built and drawn in under 0.5 ms; the lamp light of 50 vehicles set
// in under 0.25 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "effects/effect_materials.h"
#include "effects/effect_switches.h"
#include "effects/lamp_light.h"
#include "effects/lamp_reflections.h"
#include "effects/projected_shadows.h"
#include "physics/collision_query.h"
#include "render/group_nodes.h"
#include "render/node_query.h"
#include "render/render_context.h"
#include "terrain/lamp_spheres.h"
#include "testkit/effect_road.h"
#include "testkit/effect_world.h"
#include "testkit/fake_effect_vehicle.h"
#include "testkit/recording_effects_link.h"
#include "testkit/recording_view.h"

namespace {

// The effects' world with its road of polygons.
struct RoadWorld {
    // The link gets raw pointers into world. world is declared before link, so it is built first
    // and destroyed last.
    RoadWorld() {
        link.foreground = world.foreground.get();
        link.modules["common"] = world.common.get();
        link.modules["trucks"] = world.trucks.get();
        loadEffectMaterials(world.common.get(), world.trucks.get());
        view.context->setHardwareMode(kDeviceMode);
    }
    // Drops a vertical segment from z = 5 to z = -5 through the road's room and returns what it
    // hit, the same kind of contact that a wheel probe supplies.
    NodeQuery groundAt(float x, float y) {
        NodeQuery q;
        segment_road_collision(road.room, qvVector(x, y, 5), qvVector(x, y, -5), q);
        return q;
    }

    testkit::EffectWorld world;
    testkit::RecordingEffectsLink link;
    testkit::EffectRoad road;
    testkit::RecordingView view;
};

}  // namespace

static void BM_FiftyShadowsOfThirtyTwoRowsBuiltAndDrawn(benchmark::State& state) {
    RoadWorld w;
    effectSwitches.shadowDetail = 1;
    Shadow* node = createShadow();
    // A lorry's four wheels standing on four tiles, 10 m ahead.
    const NodeQuery contacts[4] = {w.groundAt(-0.5f, 9.5f), w.groundAt(1.5f, 9.5f), w.groundAt(-0.5f, 14.5f),
                                   w.groundAt(1.5f, 14.5f)};
    // The quad reaches 0.5 beyond the four contacts on each side: contacts from 9.5 to 14.5 in y,
    // quad from 9 to 15.
    const qvVector quad[4] = {{-1, 9, 0.5f}, {2, 9, 0.5f}, {-1, 15, 0.5f}, {2, 15, 0.5f}};
    int frames = 0;
    for (auto _ : state) {
        // The records are added afresh in every iteration, so building is timed together with
        // drawing.
        for (int i = 0; i < kShadowRecords; ++i) addObjectShadow(contacts, 4, quad, 1, 0);
        benchmark::DoNotOptimize(node->render(0, w.view.context.get()));
        // The recording device keeps what is drawn. Clearing it every 256th frame bounds the
        // memory while adding little to the measured time.
        if (++frames % 256 == 0) w.view.gfx.clearLines();
    }
    releaseShadow();
    // The switches are global, so they go back to their defaults for the benchmarks that follow.
    effectSwitches = {};
}
BENCHMARK(BM_FiftyShadowsOfThirtyTwoRowsBuiltAndDrawn);

static void BM_HundredStreakItemsBuiltAndDrawn(benchmark::State& state) {
    RoadWorld w;
    Reflection* node = createReflection();
    // Near the player's vehicle: every item is cut into 16 triangles.
    w.link.hasVehicle = true;
    // Sets the vehicle's position, 20 m ahead, which is where the triangle below begins.
    w.link.vehicle.body.row[3] = qvVector(0, 20, 0);
    // One ground contact near each end of the triangle, which runs from y = 20 down to y = 16.
    const NodeQuery queries[2] = {w.groundAt(0.5f, 20.5f), w.groundAt(-0.5f, 16.5f)};
    const ReflectionVertex triangle[3] = {{0, 20, 0, 0x80FFFFFF, 0, 0, 0, 0},
                                          {1, 20, 0, 0x80FFFFFF, 1, 0, 1, 0},
                                          {-1, 16, 0, 0x80FFFFFF, 0, 1, 0, 1}};
    int frames = 0;
    for (auto _ : state) {
        for (int i = 0; i < kReflectionCapacity; ++i) node->addReflection(queries, 2, triangle);
        benchmark::DoNotOptimize(node->render(0, w.view.context.get()));
        if (++frames % 256 == 0) w.view.gfx.clearLines();
    }
    releaseReflection();
}
BENCHMARK(BM_HundredStreakItemsBuiltAndDrawn);

static void BM_LampLightOfFiftyVehicles(benchmark::State& state) {
    RoadWorld w;
    effectSwitches.lampSwitch = 1;
    createLampSpheres();
    // Sized once and never grown, so the addresses passed to setLampValue() stay valid.
    std::vector<testkit::FakeEffectVehicle> vehicles(50);
    std::vector<std::unique_ptr<LampNode>> lamps;
    for (size_t i = 0; i < vehicles.size(); ++i) {
        // Two lanes of 25 lorries, 4 m apart.
        vehicles[i].room = w.road.room;
        // i / 2 is a whole-number division, so a pair shares its distance: vehicles 48 and 49 both
        // stand at y = 96, at x = -2 and x = 2.
        vehicles[i].body.row[3] = qvVector(i % 2 ? 2.0f : -2.0f, static_cast<float>(i / 2) * 4, 0.5f);
        // Two lamps are added per vehicle, so vehicle i owns entries 2i and 2i + 1: vehicle 3 has
        // 6 and 7.
        lamps.push_back(std::make_unique<LampNode>("lamp"));
        lamps.push_back(std::make_unique<LampNode>("lamp1"));
    }
    int32_t frame = 0;
    for (auto _ : state) {
        // The number rises with each iteration, so every pass is a new frame to the lamp spheres
        // and not a repeat of the last.
        getLampSpheres()->beginFrame(++frame);
        for (size_t i = 0; i < vehicles.size(); ++i)
            setLampValue(&vehicles[i], lamps[2 * i].get(), lamps[2 * i + 1].get(), kTwoLamps);
        benchmark::ClobberMemory();
    }
    releaseLampSpheres();
    effectSwitches = {};
}
BENCHMARK(BM_LampLightOfFiftyVehicles);
