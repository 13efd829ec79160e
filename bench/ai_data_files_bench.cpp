// The simulation's data files. Goals: every data file of the small world
// read, with the steps built on them (sort, town distances, pools), in
// under 50 ms; the distance table of 30 towns on a network of 2,000 nodes
// in under 200 ms, the route tables cold.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ai/rules/data_tables.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/module_descriptions.h"
#include "ai/world/road_network.h"
#include "ai/world/route_search.h"
#include "ai/world/vehicle_pools.h"
#include "ai/world/world_registries.h"
#include "platform/fs.h"
#include "testkit/road_network_builder.h"
#include "testkit/sim_data_writers.h"
#include "testkit/sim_world.h"
#include "testkit/temp_dir.h"

namespace {

void BM_ReadSimWorldDataFiles(benchmark::State& state) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    testkit::writeSimWorld(".", "ENV");
    testkit::nameSimWorldTechRecords();
    loadAIWorld("ENV", nullptr);
    for (auto _ : state) {
        resetAI();
        initRouteTracers();
        loadWorldDataTables();
        readGameSetup();
        buildVehiclePools();
        benchmark::DoNotOptimize(worldTables().towns.back()->distances.back());
    }
    state.counters["towns"] = static_cast<double>(worldTables().towns.size());
    shutdownAI();
}
BENCHMARK(BM_ReadSimWorldDataFiles)->Unit(benchmark::kMillisecond);

void BM_TownDistances30TownsOn2000Nodes(benchmark::State& state) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    platform::makeDirectory("ENV");
    const testkit::RoadNetworkBuilder net = testkit::RoadNetworkBuilder::randomPlanar(50, 40, 100.0, 17);
    net.save("ENV/big.way");
    std::vector<testkit::SchemeDatum> towns;
    for (int i = 0; i < 30; ++i) {
        testkit::TownSpec town;
        town.name = "T";
        town.name += std::to_string(i);
        town.index = i;
        // Spread over the grid: every 67th node.
        town.nodes = {{net.nodes()[static_cast<size_t>(i * 67)].name, {"unload"}}};
        towns.push_back(testkit::townSection(town));
    }
    dir.write("ENV/mod_towns.sch", testkit::dataFileText(towns));
    loadAIWorld("ENV", nullptr);
    resetAI();
    loadModuleDescriptions();
    resolveUnloadNodesAndAmbushLinks();
    sortModuleTables();
    for (auto _ : state) {
        initRouteTracers();
        buildTownDistances();
        benchmark::DoNotOptimize(worldTables().towns.back()->distances.front());
    }
    state.counters["nodes"] = static_cast<double>(roadNetwork().nodes.size());
    shutdownAI();
}
BENCHMARK(BM_TownDistances30TownsOn2000Nodes)->Unit(benchmark::kMillisecond);

}  // namespace
