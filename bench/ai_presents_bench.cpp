// Placing presents. Goal: one "updatePresents" run (`createPresents` at
// 700 m from the live player) that places every class from empty over a
// network of 2,000 nodes in under 1 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "ai/rules/present_placement.h"
#include "ai/rules/present_taking.h"
#include "ai/world/ai_clock.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/player_list.h"
#include "ai/world/road_network.h"
#include "ai/world/simulation_state.h"
#include "ai/world/world_registries.h"
#include "physics/car_tech.h"
#include "platform/fs.h"
#include "testkit/road_network_builder.h"
#include "testkit/temp_dir.h"

namespace {

// 2,000 nodes 100 m apart (about 5 by 4 km); every tenth pair of nodes is
// a hidden place, every tenth node a base, a roadside place and a parking
// place; five towns trading two goods; a lorry and two semitrailer models.
class PresentWorld {
public:
    // The order matters: the network file must exist before the world is loaded from its folder,
    // and the nodes must be loaded before they are renamed and given to towns.
    PresentWorld() : dir_(testkit::TempDir::Enter::Yes) {
        platform::makeDirectory("ENV");
        testkit::RoadNetworkBuilder::randomPlanar(50, 40, 100.0, 17, 0.55).save("ENV/net.way");
        loadAIWorld("ENV", nullptr);
        auto& nodes = roadNetwork().nodes;
        // Indexed by the node's number modulo 10: nodes 20 and 21 become hidden places, 22 a base,
        // 23 "pos_road_23" and 24 a parking place, while 25 to 29 keep their generated names.
        const char* prefixes[] = {"pos_hidden", "pos_hidden", "pos_base", "pos_road", "pos_parking"};
        for (size_t i = 0; i < nodes.size(); ++i)
            if (i % 10 < 5) nodes[i]->setName(std::string(prefixes[i % 10]) + "_" + std::to_string(i));
        // The nodes were renamed after loading, so indexes built from the old names would miss the
        // new ones.
        rebuildNameIndexes();

        WorldTables& t = worldTables();
        for (int i = 0; i < 2; ++i) {
            auto m = std::make_unique<MerchandiseRecord>();
            m->displayName = "goods" + std::to_string(i);
            m->massPerUnit = 10.0;
            m->volumePerUnit = 0.1;
            m->priceBase = 100.0;
            t.merchandise.push_back(std::move(m));
        }
        for (int i = 0; i < 5; ++i) {
            auto town = std::make_unique<AI_Town>();
            town->setName("town" + std::to_string(i));
            // Spreads the towns over the network: nodes 5, 404, 803, 1202 and 1601, all within
            // 2,000.
            const NodeId at(static_cast<int32_t>(i * 399 + 5));
            // The same node is entered twice, once without flags and once as the unload node, so
            // each town has both kinds of entry at one place.
            for (uint8_t flags : {uint8_t(0), kTownNodeUnload}) {
                TownNode n;
                n.node = at;
                n.flags = flags;
                town->nodes.push_back(std::move(n));
            }
            town->unloadNode = at;
            town->merchandise = {MerchandiseId(0), MerchandiseId(1)};
            // One distance for each of the five towns, the town itself included.
            town->distances.assign(5, 1000.0);
            t.towns.push_back(std::move(town));
        }
        vehicleTech[0].cargoAndBodyPickLoad = 20000;
        vehicleTech[0].bodyHeight = 3;
        vehicleTech[0].bodySquare = 20;
        // The count is a global that outlives this world, so the destructor puts the old value
        // back.
        savedVehicleCount_ = vehicleCount;
        vehicleCount = 1;
        for (int kind : {kVehicleLorry, kVehicleSemitrailer, kVehicleSemitrailer}) {
            auto model = std::make_unique<VehicleModel>();
            // Taken before the push, the table's size is the place the model is about to get, so
            // index and place agree.
            model->index = VehicleId(static_cast<int32_t>(t.vehicleModels.size()));
            model->vehicleKind = kind;
            model->techIndex = 0;
            // Starting from an empty table, the size is 2 only for the third model, so the second
            // semitrailer is the tanker and the first is plain.
            model->modelFlags = t.vehicleModels.size() == 2 ? kModelTanker : 0;
            t.vehicleModels.push_back(std::move(model));
        }
        for (int kind = kEntityParked; kind <= kEntityRoadwork; ++kind) {
            t.entityKinds.push_back(std::make_unique<EntityKind>());
            t.entityKinds.back()->entityKind = kind;
        }
        AI_Player& live = addPlayer("live");
        live.kind = kKindLive;
        live.coordinates = nodes[nodes.size() / 2]->position;
        // A fixed seed starts every benchmark run from the same random state.
        worldRandom().initialize(kWorldSeed);
    }
    ~PresentWorld() {
        vehicleCount = savedVehicleCount_;
        clearPlayers();
        presentList().clear();
        worldTables().towns.clear();
        shutdownAI();
    }
    PresentWorld(const PresentWorld&) = delete;
    PresentWorld& operator=(const PresentWorld&) = delete;

private:
    // Declared first, so it is built before the constructor body writes the relative "ENV" folder
    // and destroyed only after the destructor body has shut the world down.
    testkit::TempDir dir_;
    int savedVehicleCount_ = 0;
};

void BM_CreatePresents(benchmark::State& state) {
    PresentWorld world;
    for (auto _ : state) {
        createPresents(kPresentDistanceInGame);
        // Emptying the list is kept out of the timing, yet it must happen on each pass so that the
        // next one again places every class from empty.
        state.PauseTiming();
        while (!presentList().empty()) destroyPresentSilently(presentList().first());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreatePresents)->Unit(benchmark::kMicrosecond);

}  // namespace
