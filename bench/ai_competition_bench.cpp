// The delivery competition's per-cycle place report. Goal: with seven
// competitors and all four probes around the driver tried, one
// `reportCompetitionState` in under 100 us.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "ai/rules/competition.h"
#include "ai/rules/competition_places.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/player_list.h"
#include "ai/world/position_search.h"
#include "ai/world/road_network.h"
#include "ai/world/simulation_state.h"
#include "ai/world/town_records.h"
#include "ai/world/vehicle_records.h"
#include "ai/world/world_registries.h"
#include "platform/fs.h"
#include "scheme/scheme_kernel.h"
#include "scheme/scheme_pair.h"
#include "scheme/scheme_string.h"
#include "testkit/road_network_builder.h"
#include "testkit/temp_dir.h"

namespace {

// A 20 x 20 grid of 100 m roads, a town at its far corner, the driver and
// seven rivals carrying loads for it.
class CompetitionWorld {
public:
    CompetitionWorld() : dir_(testkit::TempDir::Enter::Yes) {
        platform::makeDirectory("ENV");
        testkit::RoadNetworkBuilder::grid(20, 20, 100.0).save("ENV/grid.way");
        loadAIWorld("ENV", nullptr);
        // The place report looks its text up by the place's own key.
        for (int place = 0; place <= 9; ++place) {
            const std::string key = "YOU_ARE_" + std::to_string(place);
            worldTables().messages.push_back(
                makePair(schemeKernel(), makeIdentifier(key.c_str()), makeString("You are number %d.")));
        }
        auto town = std::make_unique<AI_Town>();
        town->unloadNode = findNodeByName("g19_19");
        worldTables().towns.push_back(std::move(town));
        live_ = &carrier("live", dvector3(520, 500, 0));
        live_->kind = kKindLive;
        live_->lastRoom = findRoomId("room").value;
        // The driver faces along x from where he stands.
        live_->orientation = {1, 0, 0, 0, 1, 0, 0, 0, 1, 520, 500, 0};
        // Rivals ahead of him and behind him, none within 12 m.
        const double offsets[] = {-300, -150, -60, 80, 200, 350, 600};
        for (double dx : offsets) addToCompetition(carrier("rival", dvector3(520 + dx, 500, 0)).selfId);
        aiStartState().gameMode = 0;
    }
    ~CompetitionWorld() {
        worldTables().messages.clear();
        simulationState() = SimulationState();
        shutdownAI();
    }
    CompetitionWorld(const CompetitionWorld&) = delete;
    CompetitionWorld& operator=(const CompetitionWorld&) = delete;

    AI_Player& live() { return *live_; }

private:
    AI_Player& carrier(const char* name, dvector3 at) {
        AI_Player& p = addPlayer(name);
        p.kind = kKindAI;
        p.truck = std::make_unique<VehicleInstance>();
        p.truck->model = VehicleId(0);
        AI_Order load;
        load.destinationTown = TownId(0);
        p.truck->cargo.push_back(load);
        p.setPosition(getPositionId(at));
        updateAdvancementRegular(&p, p.position);
        return p;
    }
    testkit::TempDir dir_;
    AI_Player* live_ = nullptr;
};

void BM_ReportCompetitionState(benchmark::State& state) {
    CompetitionWorld world;
    for (auto _ : state) {
        // The shown place is forgotten so that every run shows it again.
        world.live().shownPlace = -1;
        reportCompetitionState();
        benchmark::DoNotOptimize(world.live().competitionPlace);
    }
}
BENCHMARK(BM_ReportCompetitionState)->Unit(benchmark::kMicrosecond);

}  // namespace
