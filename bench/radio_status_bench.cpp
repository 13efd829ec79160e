// The radio's scan of the road users around the truck: 300 vehicles, all
// within range, their players' kinds and flag words asked of the
// simulation (goal: under 50 µs).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "ai/world/ai_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/player_list.h"
#include "game/in_game/radio_screen.h"

namespace {

constexpr int kVehicles = 300;

// The world's vehicles as fixed places; the players are the simulation's.
class PlacedVehicles : public RadioLink {
public:
    bool ownPosition(qvVector& out) override {
        out = qvVector(0, 0, 0);
        return true;
    }
    void contacts(std::vector<RadioContact>& out) override { out = heard; }
    std::vector<RadioContact> heard;
};

void BM_RadioScan300Vehicles(benchmark::State& state) {
    resetAI();
    PlacedVehicles link;
    const int kinds[] = {kKindPolice, kKindMafia, kKindAI, kKindDumb, kKindLive};
    for (int i = 0; i < kVehicles; ++i) {
        AI_Player& p = addPlayer("road user");
        p.kind = kinds[i % 5];
        if (i % 7 == 0) p.flags |= kPlayerCompeting;
        const float angle = 0.1f * static_cast<float>(i);
        const float distance = 5.0f + static_cast<float>(i % 90);
        link.heard.push_back({p.selfId, qvVector(distance * std::cos(angle), distance * std::sin(angle), 0)});
    }
    RadioScan scan;
    for (auto _ : state) {
        scanRadio(link, scan);
        benchmark::DoNotOptimize(scan.mask);
    }
    resetAI();
}
BENCHMARK(BM_RadioScan300Vehicles)->Unit(benchmark::kMicrosecond);

}  // namespace
