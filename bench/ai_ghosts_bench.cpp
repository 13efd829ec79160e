// The ghost task in a busy world. Goal: one `updateGhosts` run in under
// 0.5 ms with 250 players on the roads, ghosts among them, a new ghost
// sought (and often made, route and all) on every run.
#include <benchmark/benchmark.h>

#include <vector>

#include "ai/rules/ghosts.h"
#include "ai/rules/player_creation.h"
#include "ai/rules/player_removal.h"
#include "ai/world/ai_player.h"
#include "ai/world/player_list.h"
#include "ai/world/simulation_state.h"
#include "testkit/sim_run.h"

namespace {

constexpr int kTruckers = 248;  // with the driver, the police car and the racketeer: 251
constexpr int kMostGhosts = 40;

void removeGhosts() {
    std::vector<PlayerId> ghosts;
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id))
        if (playerRecord(id).kind == kKindGhost) ghosts.push_back(id);
    for (PlayerId id : ghosts) killPlayer(id);
}

void BM_UpdateGhostsWith250Players(benchmark::State& state) {
    testkit::SimRun sim;
    SimulationState& s = simulationState();
    s.playerCounts[kKindAI] = kTruckers;
    sim.runFor(60.0);
    s.playerCounts[kKindGhost] = kMostGhosts + 1;
    s.entitiesLoaded = true;
    s.jam = false;
    int made = 0;
    for (auto _ : state) {
        const int before = createdPlayers(kKindGhost);
        updateGhosts();
        if (createdPlayers(kKindGhost) > before) ++made;
        if (createdPlayers(kKindGhost) >= kMostGhosts) {
            state.PauseTiming();
            removeGhosts();
            state.ResumeTiming();
        }
    }
    state.counters["players"] = static_cast<double>(playerList().size());
    state.counters["made"] = benchmark::Counter(made, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UpdateGhostsWith250Players)->Unit(benchmark::kMicrosecond);

}  // namespace
