// The computer players' work in a cycle. Goals: one cycle with 250 moving
// players in under 1 ms; the loading pass over 250 players and 20 presents
// in under 0.3 ms.
#include <benchmark/benchmark.h>

#include <memory>

#include "ai/rules/entity_loading.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/player_list.h"
#include "ai/world/simulation_state.h"
#include "ai/world/world_registries.h"
#include "testkit/sim_run.h"

namespace {

constexpr int kTruckers = 248;  // with the driver, the police car and the racketeer: 251

// The sample world with 250 players driving after a minute of play.
void populate(testkit::SimRun& sim) {
    simulationState().playerCounts[kKindAI] = kTruckers;
    sim.runFor(60.0);
}

void BM_CycleWith250Players(benchmark::State& state) {
    testkit::SimRun sim;
    populate(sim);
    for (auto _ : state) sim.runFor(1.0 / 30.0);
    state.counters["players"] = static_cast<double>(playerList().size());
}
BENCHMARK(BM_CycleWith250Players)->Unit(benchmark::kMicrosecond);

void BM_LoadingPass250Players20Presents(benchmark::State& state) {
    testkit::SimRun sim;
    populate(sim);
    for (int i = 0; i < 20; ++i) {
        auto present = std::make_unique<PresentRecord>();
        present->flags = 0x20;
        present->object = 500000 + i;
        present->position = dvector3(100.0 * i, 50.0, 0.0);
        presentList().append(std::move(present));
    }
    for (auto _ : state) {
        simulationState().loadingCalls = kLoadingAtOnce;
        xLoadEntities();
    }
    state.counters["players"] = static_cast<double>(playerList().size());
}
BENCHMARK(BM_LoadingPass250Players20Presents)->Unit(benchmark::kMicrosecond);

}  // namespace
