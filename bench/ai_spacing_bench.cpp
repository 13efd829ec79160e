// The free place for one player before its vehicle appears. Goal: with 50
// players bunched within 160 m on one road, all of them travelling, the
// relaxation runs its full 256 passes; one `getNoncontradictoryPositionLong`
// in under 2 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "ai/world/ai_life_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/player_list.h"
#include "ai/world/player_spacing.h"
#include "ai/world/position_search.h"
#include "ai/world/road_network.h"
#include "ai/world/road_queries.h"
#include "platform/fs.h"
#include "testkit/road_network_builder.h"
#include "testkit/temp_dir.h"

namespace {

constexpr int kChainNodes = 21;  // 2 km of 100 m roads along x
constexpr int kPlayers = 50;

class BunchedPlayers {
public:
    BunchedPlayers() : dir_(testkit::TempDir::Enter::Yes) {
        platform::makeDirectory("ENV");
        testkit::RoadNetworkBuilder::chain(kChainNodes, 100.0).save("ENV/chain.way");
        loadAIWorld("ENV", nullptr);
        Route route;
        for (int i = 0; i < kChainNodes; ++i) {
            const NodeId here = node(i);
            route.push_back(
                Hop(here, i + 1 < kChainNodes ? findRoadConnecting(here, node(i + 1)) : RoadId()));
        }
        // 3 m apart around the middle of the chain: 49 close neighbours
        // that need about a kilometre between them.
        for (int k = 0; k < kPlayers; ++k) {
            AI_Player& p = addPlayer("bunched");
            p.kind = kKindAI;
            p.route = route;
            p.setPosition(getPositionId(dvector3(925.0 + 3.0 * k, 0, 0)));
            if (k == kPlayers / 2) asked_ = p.selfId;
        }
    }
    ~BunchedPlayers() { shutdownAI(); }
    BunchedPlayers(const BunchedPlayers&) = delete;
    BunchedPlayers& operator=(const BunchedPlayers&) = delete;

    PlayerId asked() const { return asked_; }

private:
    static NodeId node(int i) {
        std::string name = "c";
        name += std::to_string(i);
        return findNodeByName(name.c_str());
    }
    testkit::TempDir dir_;
    PlayerId asked_;
};

void BM_NoncontradictoryPositionLong(benchmark::State& state) {
    BunchedPlayers world;
    for (auto _ : state) benchmark::DoNotOptimize(getNoncontradictoryPositionLong(world.asked()));
}
BENCHMARK(BM_NoncontradictoryPositionLong)->Unit(benchmark::kMicrosecond);

}  // namespace
