// The sample world loaded and started as the game loads and starts it,
// with every data file read through the steps of the life cycle: its
// towns, their distance table, the other tables and the vehicle pools.
#include "ai/rules/data_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "ai/world/game_config.h"
#include "ai/world/message_tables.h"
#include "ai/world/road_network.h"
#include "ai/world/simulation_state.h"
#include "ai/world/tests/sample_world_fixture.h"
#include "ai/world/vehicle_models.h"
#include "ai/world/vehicle_pools.h"
#include "ai/world/world_registries.h"
#include "physics/car_tech.h"
#include "physics/tech_file.h"
#include "physics/trash_tech.h"
#include "scheme/scheme_messages.h"
#include "scheme/scheme_string.h"
#include "testkit/sample_world.h"
#include "testkit/sim_world.h"
#include "testkit/temp_dir.h"

namespace {

class SampleWorldLoadTest : public SampleWorldTest<> {
protected:
    static std::vector<std::string> modelIds(const std::vector<VehicleId>& pool) {
        std::vector<std::string> ids;
        for (VehicleId id : pool) ids.push_back(schemeTextOf(vehicleModelAt(id).id));
        return ids;
    }
    static std::map<std::string, int> counted(const std::vector<VehicleId>& pool) {
        std::map<std::string, int> counts;
        for (const std::string& id : modelIds(pool)) ++counts[id];
        return counts;
    }
};

// The shortest route costs between named nodes of the sim world, computed
// from the lengths of the roads it was written with, each weighed by its
// class as routes weigh roads: a class 3 road (a country road) twice its
// length, a class 2 road one and a half times.
double roadDistance(const std::string& from, const std::string& to) {
    const testkit::RoadNetworkBuilder net = testkit::simWorldRoads();
    const size_t n = net.nodes().size();
    const double never = std::numeric_limits<double>::infinity();
    std::vector<std::vector<double>> d(n, std::vector<double>(n, never));
    for (size_t i = 0; i < n; ++i) d[i][i] = 0.0;
    for (const auto& road : net.roads()) {
        const auto a = static_cast<size_t>(road.from), b = static_cast<size_t>(road.to);
        const double weight = road.segmentClass == 3 ? 2.0 : road.segmentClass == 2 ? 1.5 : 1.0;
        d[a][b] = d[b][a] = std::min(d[a][b], road.length() * weight);
    }
    for (size_t k = 0; k < n; ++k)
        for (size_t i = 0; i < n; ++i)
            for (size_t j = 0; j < n; ++j) d[i][j] = std::min(d[i][j], d[i][k] + d[k][j]);
    size_t a = n, b = n;
    for (size_t i = 0; i < n; ++i) {
        if (net.nodes()[i].name == from) a = i;
        if (net.nodes()[i].name == to) b = i;
    }
    return a < n && b < n ? d[a][b] : never;
}

TEST_F(SampleWorldLoadTest, TownsAndTheirDistances) {
    const auto& towns = worldTables().towns;
    ASSERT_EQ(towns.size(), 3u);
    // Written CC, AA, BB; sorted by engine index.
    std::vector<testkit::SimTown> written = testkit::simWorldTowns();
    std::sort(written.begin(), written.end(), [](const auto& a, const auto& b) { return a.index < b.index; });
    for (size_t i = 0; i < towns.size(); ++i) {
        EXPECT_EQ(towns[i]->name(), written[i].name);
        EXPECT_EQ(towns[i]->engineIndex.value, written[i].index);
        EXPECT_EQ(towns[i]->unloadNode, findNodeByName(written[i].unloadNode));
        ASSERT_EQ(towns[i]->distances.size(), 3u);
        for (size_t j = 0; j < towns.size(); ++j)
            EXPECT_NEAR(towns[i]->distances[j], roadDistance(written[i].unloadNode, written[j].unloadNode),
                        1e-6)
                << written[i].name << " to " << written[j].name;
    }
    EXPECT_EQ(towns[0]->name(), std::string("TOWN_AA"));
    // 300 m out of each town to its crossing, and the 2000 m between them
    // on a country road.
    EXPECT_NEAR(towns[0]->distances[1], 300 + 2 * 2000 + 300, 1e-6);
    // From BB to CC the loop is shorter than the way through the junction.
    EXPECT_LT(towns[1]->distances[2], 3100.0);
}

TEST_F(SampleWorldLoadTest, TheOtherTables) {
    const WorldTables& t = worldTables();
    EXPECT_EQ(t.merchandise.size(), 4u);
    EXPECT_EQ(t.resources.size(), 3u);
    // Twelve truckers' identities (the computer truckers take theirs before the
    // driver's, which comes last), two policemen's and a racketeer's.
    EXPECT_EQ(t.identities.size(), 15u);
    EXPECT_EQ(t.entityKinds.size(), 4u);
    // Thirteen models for the computer players and the dealers, and the
    // player's own lorry, which none of them is given.
    ASSERT_EQ(t.vehicleModels.size(), 14u);
    EXPECT_EQ(t.parkings.size(), 1u);
    EXPECT_EQ(t.services.size(), 1u);
    EXPECT_EQ(t.obstacles.size(), 1u);
    EXPECT_EQ(t.people.size(), 2u);
    ASSERT_EQ(t.ambushes.size(), 3u);
    EXPECT_EQ(t.ambushes[0]->linked.front(), t.ambushes[1].get());
    EXPECT_NE(nodeAt(findNodeByName("junction")).event, nullptr);
    EXPECT_STREQ(findMessage("you_came_0"), "You came first");

    // Every model and roadside object is bound to its tech record.
    for (const auto& model : t.vehicleModels) {
        ASSERT_GE(model->techIndex, 0);
        EXPECT_EQ(model->techName, vehicleTech[model->techIndex].typeName);
    }
    for (const auto& kind : t.entityKinds) {
        ASSERT_GE(kind->techIndex, 0);
        EXPECT_EQ(kind->name, trashTech[kind->techIndex].node);
    }
    EXPECT_EQ(vehicleModelAt(findVehicleModel("bmw_m5_1")).text, "BMW_M5_1 (sample_car)");
    EXPECT_EQ(t.vehicleModels[4]->combinations, (std::vector<VehicleId>{VehicleId(5), VehicleId(6)}));
    // The live player's truck the configuration names.
    const KeptConfiguration& kept = keptConfiguration();
    EXPECT_EQ(findVehicleModelOfKind(kept.liveTruckModel.c_str(), kept.liveTruckKind), VehicleId(4));
    EXPECT_EQ(simulationState().parkingPlaceTotal, 4);
    EXPECT_EQ(simulationState().playerCounts[kKindAI], 8);
    EXPECT_EQ(aiStartState().gameMode, 0);
}

TEST_F(SampleWorldLoadTest, ThePools) {
    // The truckers' models, those at even places in the table first.
    EXPECT_EQ(modelIds(vehiclePool(kKindAI)),
              (std::vector<std::string>{"RENAULT_L", "SCANIA_T", "VOLVO_L", "MAN_T"}));
    // The lorries and tractors of traffic and truckers (odd places first),
    // each followed by a car.
    const std::vector<std::string> traffic = {"VOLVO_L",  "BMW_M5_1",  "MAN_T",  "GOLF_1",   "KAMAZ_1",
                                              "BMW_M5_1", "RENAULT_L", "GOLF_1", "SCANIA_T", "BMW_M5_1"};
    EXPECT_EQ(modelIds(vehiclePool(kKindDumb)), traffic);
    EXPECT_EQ(counted(vehiclePool(kKindDealer)), counted(vehiclePool(kKindDumb)));
    EXPECT_EQ(counted(vehiclePool(kKindGhost)),
              (std::map<std::string, int>{{"GHOST_CAR", 12}, {"GHOST_LORRY", 4}}));

    // Every start shuffles alike.
    const std::vector<std::string> ghosts = modelIds(vehiclePool(kKindGhost));
    const std::vector<std::string> dealers = modelIds(vehiclePool(kKindDealer));
    startAI(nullptr, 0, nullptr);
    EXPECT_EQ(modelIds(vehiclePool(kKindGhost)), ghosts);
    EXPECT_EQ(modelIds(vehiclePool(kKindDealer)), dealers);
    EXPECT_EQ(modelIds(vehiclePool(kKindDumb)), traffic);
}

}  // namespace
