// The vehicle pools of a new game, built from a model table put straight
// into the world tables.
#include "ai/world/vehicle_pools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "ai/world/ai_cycle.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/world_registries.h"
#include "testkit/temp_dir.h"

namespace {

// Checks which vehicle models go into the pool of a player kind, how often and in which order.
// Each test hands build() a small model table; build() writes it into the shared world table, sets
// the start state and has buildVehiclePools() make the pools, which the test reads back through
// vehiclePool(). The helpers turn a pool into plain numbers, so the expected values are places in
// the table the test wrote. Moving a row changes whether its place is odd or even, and with it the
// expected order.
struct Model {
    int playerKind;
    int vehicleKind;
};

class VehiclePoolsTest : public ::testing::Test {
protected:
    VehiclePoolsTest() : dir(testkit::TempDir::Enter::Yes) {}
    void TearDown() override {
        // The model table and the start state outlive the fixture, so they are emptied here to
        // keep one test's models from reaching the next.
        worldTables().vehicleModels.clear();
        aiStartState() = AiStartState();
        resetAI();
    }
    // The table, then the pools of a start in `mode` with the ghost factor.
    void build(const std::vector<Model>& models, int mode = 0, double ghostFactor = 1.0) {
        auto& table = worldTables().vehicleModels;
        table.clear();
        for (const Model& m : models) {
            table.push_back(std::make_unique<VehicleModel>());
            // The size is read after the push, so the first record gets 0 and every index equals
            // the record's place in the table.
            table.back()->index = VehicleId(static_cast<int32_t>(table.size() - 1));
            table.back()->playerKind = m.playerKind;
            table.back()->vehicleKind = m.vehicleKind;
        }
        resetAI();
        // Mode and factor go in before buildVehiclePools(), since the pools depend on both.
        aiStartState().gameMode = mode;
        aiStartState().ghostFactor = ghostFactor;
        buildVehiclePools();
    }
    static std::vector<int> positions(const std::vector<VehicleId>& pool) {
        std::vector<int> out;
        for (VehicleId id : pool) out.push_back(id.value);
        return out;
    }
    static std::vector<int> kinds(const std::vector<VehicleId>& pool) {
        std::vector<int> out;
        // Looks the id up in the current table, so a pool must be read before the next build()
        // replaces its models.
        for (VehicleId id : pool) out.push_back(vehicleModelAt(id).vehicleKind);
        return out;
    }
    testkit::TempDir dir;
};

constexpr int kCar = kVehicleCar, kLorry = kVehicleLorry, kTractor = kVehicleTractor,
              kTrailer = kVehicleSemitrailer;

TEST_F(VehiclePoolsTest, TrafficInterleavesCarsWithTheOtherVehicles) {
    // Four traffic cars and two traffic lorries.
    build({{kKindDumb, kCar},
           {kKindDumb, kLorry},
           {kKindDumb, kCar},
           {kKindDumb, kCar},
           {kKindDumb, kLorry},
           {kKindDumb, kCar}});
    const std::vector<VehicleId>& traffic = vehiclePool(kKindDumb);
    EXPECT_EQ(kinds(traffic), (std::vector<int>{kLorry, kCar, kLorry, kCar, kLorry, kCar, kLorry, kCar}));
    // The lorries at odd positions come first; the cars in table order.
    EXPECT_EQ(positions(traffic), (std::vector<int>{1, 0, 4, 2, 1, 3, 4, 5}));

    // The dealers get the same vehicles in another order.
    std::vector<int> dealers = positions(vehiclePool(kKindDealer)), sorted = positions(traffic);
    // Sorting leaves only what is in the pools and how often: 0, 1, 1, 2, 3, 4, 4, 5 for both.
    std::sort(dealers.begin(), dealers.end());
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(dealers, sorted);

    // A larger ghost factor brings the cars more often.
    build({{kKindDumb, kCar}, {kKindAI, kCar}, {kKindDumb, kLorry}, {kKindAI, kTractor}}, 0, 2.1);
    // The tractor at 3 comes before the lorry at 2, odd before even, and two cars now stand
    // between them. Only kinds are compared, so the test leaves open which car model fills each
    // place.
    EXPECT_EQ(kinds(vehiclePool(kKindDumb)), (std::vector<int>{kTractor, kCar, kCar, kLorry}));
}

TEST_F(VehiclePoolsTest, WithoutTrafficCarsTrafficAndDealersHaveNone) {
    // The lorry and the tractor would do as the other vehicles, but a ghost car does not stand in
    // for the traffic car they are mixed with.
    build({{kKindDumb, kLorry}, {kKindAI, kTractor}, {kKindGhost, kCar}});
    EXPECT_TRUE(vehiclePool(kKindDumb).empty());
    EXPECT_TRUE(vehiclePool(kKindDealer).empty());
    EXPECT_TRUE(vehiclePool(kKindPolice).empty());
    // A number that is no player kind gives an empty pool.
    EXPECT_TRUE(vehiclePool(-1).empty());
}

TEST_F(VehiclePoolsTest, GhostsTakeEveryGhostCarTwelveTimesAndTheOthersFour) {
    build({{kKindGhost, kCar}, {kKindDumb, kCar}, {kKindGhost, kLorry}, {kKindGhost, kTrailer}});
    std::map<int, int> count;
    for (int p : positions(vehiclePool(kKindGhost))) ++count[p];
    // That makes 12 + 4 + 4 = 20 entries. The traffic car at 1 is left out because its kind is not
    // ghost.
    EXPECT_EQ(count, (std::map<int, int>{{0, 12}, {2, 4}, {3, 4}}));
    // Shuffled: not the passes' order, and the same at every start.
    const std::vector<int> first = positions(vehiclePool(kKindGhost));
    EXPECT_NE(std::vector<int>(first.begin(), first.begin() + 5), (std::vector<int>{0, 0, 0, 2, 3}));
    build({{kKindGhost, kCar}, {kKindDumb, kCar}, {kKindGhost, kLorry}, {kKindGhost, kTrailer}});
    EXPECT_EQ(positions(vehiclePool(kKindGhost)), first);
}

TEST_F(VehiclePoolsTest, TruckersTakeEvenPositionsFirstAndOnlyTractorsInTheRaceModes) {
    const std::vector<Model> models = {{kKindAI, kLorry},   {kKindAI, kTractor}, {kKindAI, kTractor},
                                       {kKindDumb, kLorry}, {kKindAI, kLorry},   {kKindAI, kTractor}};
    build(models, 0);
    // Row 3 is a traffic lorry and drops out; the rest go 0, 2, 4 and then 1, 5.
    EXPECT_EQ(positions(vehiclePool(kKindAI)), (std::vector<int>{0, 2, 4, 1, 5}));
    for (int mode : {1, 2}) {
        build(models, mode);
        // The lorries at 0 and 4 go as well. Odd and even still mean the place in the whole table:
        // counted among the tractors alone, the order would be 1, 5, 2.
        EXPECT_EQ(positions(vehiclePool(kKindAI)), (std::vector<int>{2, 1, 5})) << "mode " << mode;
    }
}

}  // namespace
