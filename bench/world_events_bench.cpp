// The world events' per-frame work. Goals: one `dispatchWorldEvent` against a
// stand-in simulation under 2 us; `collectSharpObjects` over a scene of
// 50,000 nodes under 0.5 ms.
#include <benchmark/benchmark.h>

#include <bit>
#include <memory>
#include <string>

#include "engine/warning_log.h"
#include "game/world/event_state.h"
#include "game/world/sharp_objects.h"
#include "game/world/world_event_dispatch.h"
#include "game/world/world_event_services.h"
#include "render/collision_shape.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "testkit/recording_event_services.h"

namespace {

// A player with cash at a petrol station, a truck half full with room for
// more load, an order on offer.
struct StandInSimulation : testkit::RecordingEventServices {
    // Money starts at 1e9 and keeps whatever a dispatch writes through setPlayerMoney, so it
    // carries over between iterations. Fuel stays at 0.5 because setFuel drops its argument, so
    // the tank reads the same on every turn.
    double money = 1e9, fuel = 0.5;
    PlayerId currentPlayer() override { return PlayerId{0, 1}; }
    double playerMoney() override { return money; }
    void setPlayerMoney(double m) override { money = m; }
    bool hasTruck() override { return true; }
    double fuelCapacity() override { return 400; }
    double fuelState() override { return fuel; }
    void setFuel(double) override {}
    int orderId(int, int) override { return 3; }
    double maxLoadMass() override { return 1; }
    double maxLoadVolume() override { return 1; }
    int racePhase() override { return 1; }
};

// One iteration is one dispatch, so the reported time is an average over the four event kinds.
void BM_DispatchWorldEvent(benchmark::State& state) {
    setWarningLogName("");
    StandInSimulation simulation;
    WorldEventState events;
    TagRecord petrol, loading, checkPoint, camera;
    petrol.code = kEventPetrol;
    loading.code = kEventLoadingPoint;
    loading.value = 1203;
    checkPoint.code = kEventCheckPoint;
    camera.code = kEventSpeedCamera;
    camera.value = -1;
    camera.wordCount = 4;
    // The array length has to match wordCount; make_unique sets all four words to zero.
    camera.words = std::make_unique<uint32_t[]>(4);
    const TagRecord* frame[] = {&petrol, &loading, &checkPoint, &camera};
    int i = 0;
    for (auto _ : state) {
        // Set again before each dispatch, so that no iteration depends on what the one before left
        // in it.
        events.buyRequested = 1;
        // Without this the recorded calls would pile up over the whole run.
        simulation.calls.clear();
        benchmark::DoNotOptimize(dispatchWorldEvent(*frame[i], simulation, events));
        // The mask wraps 3 back to 0 and works because the table has four entries, a power of two.
        i = (i + 1) & 3;
    }
    state.SetLabel("petrol, loading, check point, camera in turn");
}
BENCHMARK(BM_DispatchWorldEvent);

// 500 groups of 100 nodes: zone nodes of other kinds, every tenth group
// holding one spike strip, some behind a space.
struct Scene {
    qvGroupNode root{"root"};
    std::unique_ptr<qvSpace> space = std::make_unique<qvSpace>("place");
    // Starts at 1 for the root; with 500 groups and 500 * 99 leaves the total is 50,001.
    int nodes = 1;
    Scene() {
        for (int g = 0; g < 500; ++g) {
            qvGroup* group;
            // The 250 odd groups share the one space.
            if (g % 2) {
                auto* placed = new SpaceGroupNode("placed");
                placed->space = space.get();
                group = placed;
            } else {
                group = new qvGroupNode("group");
            }
            root.pushChild(0, group);
            ++nodes;
            for (int k = 0; k < 99; ++k) {
                // True for the first leaf of groups 0, 10, up to 490: 50 strips, all in plain
                // groups, since those numbers are even.
                const bool strip = g % 10 == 0 && k == 0;
                auto* node = new ShapeNode(strip ? "sharp" : "zone", skPolyline);
                node->shape.count = 1;
                node->shape.points = std::make_unique<qvVector[]>(1);
                node->shape.points[0] = qvVector{static_cast<float>(g), 0, static_cast<float>(k)};
                node->tag.wordCount = 1;
                node->tag.words = std::make_unique<uint32_t[]>(1);
                // The word holds the bit pattern of the float 2.0, not the integer 2.
                node->tag.words[0] = std::bit_cast<uint32_t>(2.0f);
                group->pushChild(0, node);
                ++nodes;
            }
        }
    }
};

// The scene is built once, before the timed loop, so its allocations don't count.
void BM_CollectSharpObjects(benchmark::State& state) {
    Scene scene;
    int count = 0;
    for (auto _ : state) benchmark::DoNotOptimize(collectSharpObjects(&scene.root, 250, 0, 0, 100, &count));
    state.counters["nodes"] = scene.nodes;
    state.counters["found"] = count;
}
BENCHMARK(BM_CollectSharpObjects)->Unit(benchmark::kMicrosecond);

}  // namespace
