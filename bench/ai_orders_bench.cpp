// The towns' offers. Goal: one run of "formOrders" that replaces every
// offer of 30 towns of 9 nodes in under 0.5 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "ai/rules/town_orders.h"
#include "ai/world/ai_clock.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/simulation_state.h"
#include "ai/world/world_registries.h"

namespace {

// 30 towns in a row 1 km apart, each with 7 offer nodes, an unload node and
// a fuel node, dealing in 4 of 8 kinds of goods (one of them fuel).
void buildTradingWorld(int townCount) {
    WorldTables& t = worldTables();
    t.towns.clear();
    t.merchandise.clear();
    for (int i = 0; i < 8; ++i) {
        auto m = std::make_unique<MerchandiseRecord>();
        m->displayName = "goods" + std::to_string(i);
        m->massPerUnit = 10.0 + i;
        m->volumePerUnit = 0.1 * (i + 1);
        m->priceBase = 100.0;
        m->flags = i == 7 ? kMerchandiseFuel : i == 6 ? kMerchandiseIllegal : 0;
        t.merchandise.push_back(std::move(m));
    }
    for (int i = 0; i < townCount; ++i) {
        auto town = std::make_unique<AI_Town>();
        town->setName("town" + std::to_string(i));
        for (int n = 0; n < 9; ++n) {
            TownNode node;
            node.node = NodeId(i * 9 + n);
            node.flags = n == 7 ? kTownNodeUnload : n == 8 ? kTownNodeFuel : 0;
            town->nodes.push_back(std::move(node));
        }
        for (int k = 0; k < 4; ++k) town->merchandise.push_back(MerchandiseId((i + k) % 6));
        for (int j = 0; j < townCount; ++j) town->distances.push_back(1000.0 * std::abs(i - j));
        t.towns.push_back(std::move(town));
    }
}

void BM_FormOrders(benchmark::State& state) {
    buildTradingWorld(30);
    aiStartState().gameMode = 0;
    simulationState().liveTownLoadTime = -2000.0;
    worldRandom().initialize(kWorldSeed);
    double now = 0.0;
    for (auto _ : state) {
        // Every offer has expired: each node's offer is replaced.
        now += 1000.0;
        setAiTime(now);
        formOrders();
    }
    worldTables().towns.clear();
    worldTables().merchandise.clear();
}
BENCHMARK(BM_FormOrders)->Unit(benchmark::kMicrosecond);

}  // namespace
