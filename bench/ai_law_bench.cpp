// The ambushes' update every second. Goal: 40 ambushes, 10 of them armed
// within the approach window of the driver (each traces the route to it),
// in under 1 ms.
#include <benchmark/benchmark.h>

#include <memory>

#include "ai/rules/ambushes.h"
#include "ai/world/module_section_records.h"
#include "ai/world/position_search.h"
#include "ai/world/world_registries.h"
#include "testkit/sim_run.h"

namespace {

// Armed ambushes on the main road: the near ones 450 m east of the
// driver's start, facing him (so he never approaches them from behind and
// they stay off), the others beyond 600 m.
void addAmbushes(int near, int far) {
    auto& ambushes = worldTables().ambushes;
    ambushes.clear();
    for (int i = 0; i < near + far; ++i) {
        auto a = std::make_unique<AI_Ambush>();
        a->type = kAmbushPolice;
        a->marked = 1;
        a->position = i < near ? dvector3(500.0, 0.0, 0.0) : dvector3(1200.0 + 10.0 * i, 0.0, 0.0);
        a->direction = dvector3(-1.0, 0.0, 0.0);
        a->place = getPositionId(a->position);
        a->facingPlace = a->place;
        ambushes.push_back(std::move(a));
    }
}

void BM_UpdateAmbushes40With10Near(benchmark::State& state) {
    testkit::SimRun sim;
    sim.runFor(1.0);
    addAmbushes(10, 30);
    for (auto _ : state) updateAmbushes();
    int on = 0;
    for (const auto& a : worldTables().ambushes) on += a->moduleSwitch.on;
    state.counters["on"] = on;
}
BENCHMARK(BM_UpdateAmbushes40With10Near)->Unit(benchmark::kMicrosecond);

}  // namespace
