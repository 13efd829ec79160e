// Loads and starts the simulation on a world folder the way the game will,
// with no window: the tech list, the road files, every data file, the
// module descriptions and the steps built on them. Prints the towns with
// their distance table, the other tables, the vehicle pools, the presents
// placed at the start and the offers the towns make; answers 1 when the
// world did not load whole.
//
//   rovan_sim_world_demo [folder]
//
// The folder holds "trucks.tch", the program's data files and the world
// folder "ENV" (the sample world that `make run` writes); without one the
// sample world is written into a temporary folder first.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ai/rules/data_tables.h"
#include "ai/rules/rule_tasks.h"
#include "ai/rules/town_orders.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/data_file_reader.h"
#include "ai/world/simulation_state.h"
#include "ai/world/vehicle_pools.h"
#include "ai/world/world_registries.h"
#include "physics/car_tech.h"
#include "physics/tech_file.h"
#include "physics/trash_tech.h"
#include "platform/fs.h"
#include "scheme/scheme_string.h"
#include "testkit/sample_world.h"
#include "testkit/temp_dir.h"

namespace {

void printPool(const char* name, int kind) {
    const std::vector<VehicleId>& pool = vehiclePool(kind);
    std::printf("%-9s pool (%zu):", name, pool.size());
    for (VehicleId id : pool) std::printf(" %s", schemeTextOf(vehicleModelAt(id).id));
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::unique_ptr<testkit::TempDir> made;
    if (argc > 1) {
        if (!platform::setCurrentDirectory(argv[1])) {
            std::fprintf(stderr, "cannot enter %s\n", argv[1]);
            return 1;
        }
    } else {
        made = std::make_unique<testkit::TempDir>(testkit::TempDir::Enter::Yes);
        if (!testkit::writeSampleWorld(".")) {
            std::fprintf(stderr, "cannot write the sample world\n");
            return 1;
        }
    }
    if (readTechFile(".\\trucks.tch") != 0) {
        std::fprintf(stderr, "cannot read trucks.tch\n");
        return 1;
    }
    readTrashTech(".\\trucks.tch", false);

    LifeCycleHooks hooks;
    addDataFileHooks(hooks);
    addRuleLifeCycleHooks(hooks);
    installLifeCycleHooks(hooks);
    loadAIWorld("ENV", nullptr);
    startAI(nullptr, 0, nullptr);

    const WorldTables& t = worldTables();
    std::printf("%zu vehicle models, %zu roadside kinds, %zu goods, %zu resources, %zu identities\n",
                t.vehicleModels.size(), t.entityKinds.size(), t.merchandise.size(), t.resources.size(),
                t.identities.size());
    std::printf("%zu parkings, %zu services, %zu obstacles, %zu people, %zu ambushes; game mode %d\n",
                t.parkings.size(), t.services.size(), t.obstacles.size(), t.people.size(), t.ambushes.size(),
                aiStartState().gameMode);
    std::printf("towns and their road distances, m:\n");
    bool whole = !t.towns.empty();
    for (const auto& town : t.towns) {
        std::printf("  %-10s %3d", town->name().c_str(), town->engineIndex.value);
        for (double d : town->distances) std::printf(" %9.1f", d);
        std::printf("\n");
        whole = whole && town->distances.size() == t.towns.size();
    }
    printPool("trucker", kKindAI);
    printPool("traffic", kKindDumb);
    printPool("ghost", kKindGhost);
    printPool("dealer", kKindDealer);
    whole = whole && !vehiclePool(kKindAI).empty() && !vehiclePool(kKindDumb).empty();

    const auto& presents = simulationState().presentCounts;
    std::printf("presents: %d fuel, %d containers, %d semitrailers, %d missions, %d parked and road works\n",
                presents[kPresentFuel], presents[kPresentContainers], presents[kPresentSemitrailers],
                presents[kPresentMissions], presents[kPresentParked]);
    whole = whole && !presentList().empty();

    formOrders();
    std::printf("town offers:\n");
    int offers = 0;
    for (const auto& town : t.towns)
        for (const TownNode& node : town->nodes) {
            if (!node.order) continue;
            ++offers;
            std::printf("  %-10s %-12s to %-10s within %6.1f s\n", town->name().c_str(),
                        merchandiseAt(node.order->merchandise).displayName.c_str(),
                        townAt(node.order->destinationTown).name().c_str(), node.order->deliveryTime);
        }
    whole = whole && offers > 0;

    shutdownAI();
    std::printf(whole ? "the world loaded whole\n" : "the world did NOT load whole\n");
    return whole ? 0 : 1;
}
