// The game's reads of the simulation in the sample world after a minute of
// play. Goals: `getOrientationSmoothed` of a trucker on its route in under
// 10 us (the game asks it for every vehicle it shows, every frame);
// `getPlayerData` in under 2 us; `getTownInfo` with its own and the other
// towns' offers, priced for the driver, in under 200 us.
#include <benchmark/benchmark.h>

#include "ai/rules/player_data.h"
#include "ai/rules/town_info.h"
#include "ai/world/ai_player.h"
#include "ai/world/player_list.h"
#include "ai/world/route_ends.h"
#include "ai/world/smoothed_orientation.h"
#include "ai/world/world_registries.h"
#include "testkit/sim_run.h"

namespace {

testkit::SimRun& world() {
    static testkit::SimRun run;
    static bool played = false;
    if (!played) {
        run.runFor(60.0);
        played = true;
    }
    return run;
}

// A computer trucker with route enough either way to smooth over.
PlayerId smoothedTrucker() {
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        const AI_Player& p = playerRecord(id);
        if (p.kind == kKindAI && !routeEndsAtTarget(p) && smoothingWindow(id, p.position) > 0) return id;
    }
    return noPlayer();
}

void BM_GetOrientationSmoothed(benchmark::State& state) {
    world();
    const PlayerId trucker = smoothedTrucker();
    if (trucker == noPlayer()) {
        state.SkipWithError("no trucker on its way");
        return;
    }
    const PositionId at = playerRecord(trucker).position;
    state.counters["window"] = smoothingWindow(trucker, at);
    for (auto _ : state) benchmark::DoNotOptimize(getOrientationSmoothed(trucker, at));
}
BENCHMARK(BM_GetOrientationSmoothed);

void BM_GetPlayerData(benchmark::State& state) {
    world();
    const PlayerId live = getLivePlayer();
    GetPlayerData data;
    for (auto _ : state) {
        getPlayerData(live, data);
        benchmark::DoNotOptimize(data);
    }
}
BENCHMARK(BM_GetPlayerData);

void BM_GetTownInfo(benchmark::State& state) {
    world();
    const PlayerId live = getLivePlayer();
    TownInfo info;
    for (auto _ : state) {
        getTownInfo(live, TownId(0), info);
        benchmark::DoNotOptimize(info.orderCount);
    }
    state.counters["offers"] = info.orderCount;
    state.counters["towns"] = static_cast<double>(worldTables().towns.size());
}
BENCHMARK(BM_GetTownInfo);

}  // namespace
