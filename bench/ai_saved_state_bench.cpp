// The simulation's saved state and network updates with 250 players on the
// sample world: writing the stream, reading it back into an empty world,
// and one cycle's 992 records of every player.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "ai/rules/saved_state_apply.h"
#include "ai/world/player_chunks.h"
#include "ai/world/player_list.h"
#include "ai/world/road_network.h"
#include "ai/world/saved_state.h"
#include "ai/world/world_registries.h"
#include "platform/storage.h"
#include "testkit/sim_run.h"

namespace {

constexpr size_t kPlayers = 250;

// The sample world after a short run, filled up to 250 players standing on
// its roads with a truck and a route each.
testkit::SimRun& world() {
    static testkit::SimRun run;
    static bool filled = [] {
        run.runFor(10.0);
        const auto& roads = roadNetwork().roads;
        for (size_t i = playerList().size(); i < kPlayers; ++i) {
            AI_Player& p = addPlayer(("bench_" + std::to_string(i)).c_str());
            p.kind = kKindAI;
            // A truck of a known model, as every player of a running game
            // has (a load refuses a player without one).
            p.truck = std::make_unique<VehicleInstance>();
            p.truck->model = VehicleId(0);
            const AI_Road& road = *roads[i % roads.size()];
            PositionId place;
            place.road = RoadId(static_cast<int32_t>(i % roads.size()));
            place.offset = 0.5;
            p.setPosition(place);
            p.route = {Hop(road.startNode->index, place.road), Hop(road.endNode->index, RoadId())};
        }
        return true;
    }();
    (void)filled;
    return run;
}

void BM_SaveState(benchmark::State& state) {
    world();
    for (auto _ : state) {
        std::vector<uint8_t> bytes = writeSavedState();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["players"] = static_cast<double>(playerList().size());
}
BENCHMARK(BM_SaveState)->Unit(benchmark::kMillisecond);

void BM_LoadState(benchmark::State& state) {
    world();
    platform::Storage storage;
    storage.writeStream(kSavedStateStream, writeSavedState());
    for (auto _ : state) {
        state.PauseTiming();
        clearPlayers();
        presentList().clear();
        state.ResumeTiming();
        loadAiState(storage);
    }
    state.counters["players"] = static_cast<double>(playerList().size());
}
BENCHMARK(BM_LoadState)->Unit(benchmark::kMillisecond);

void BM_PlayerUpdates(benchmark::State& state) {
    world();
    for (auto _ : state) {
        size_t bytes = 0;
        for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
            std::vector<uint8_t> body;
            writePlayerSyncShort(playerRecord(id), body);
            bytes += body.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["players"] = static_cast<double>(playerList().size());
}
BENCHMARK(BM_PlayerUpdates)->Unit(benchmark::kMicrosecond);

}  // namespace
