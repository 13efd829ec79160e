// Capacities of models and players, and the quantity of one merchandise
// that fits, against figures worked out by hand.
#include "ai/rules/vehicle_capacity.h"

#include <gtest/gtest.h>

#include "ai/rules/order_prices.h"
#include "ai/rules/tests/order_world_fixture.h"

namespace {

using VehicleCapacityTest = OrderWorldTest;

TEST_F(VehicleCapacityTest, ModelsByKind) {
    // Load mass, cargo box volume: a tractor carries no volume of its own, a
    // semitrailer no mass.
    const struct {
        VehicleId model;
        double mass, volume;
    } cases[] = {
        {kCar, 500, 2}, {kLorry, 10000, 40}, {kTractor, 12000, 0}, {kTrailer, 0, 60}, {VehicleId(), 0, 0}};
    for (const auto& c : cases) {
        double m = -1, v = -1;
        getVehicleCapacity(c.model, m, v);
        EXPECT_DOUBLE_EQ(m, c.mass) << c.model.value;
        EXPECT_DOUBLE_EQ(v, c.volume) << c.model.value;
    }
}

TEST_F(VehicleCapacityTest, SemitrailerAddsVolumeOnly) {
    double m = 0, v = 0;
    playerCapacity(driver("rig", kTractor, kTrailer).selfId, m, v);
    EXPECT_DOUBLE_EQ(m, 12000.0);
    EXPECT_DOUBLE_EQ(v, 60.0);
    playerCapacity(driver("lorry with trailer", kLorry, kTrailer).selfId, m, v);
    EXPECT_DOUBLE_EQ(m, 10000.0);
    EXPECT_DOUBLE_EQ(v, 100.0);
    truckCapacity(playerRecord(driver("lorry", kLorry).selfId), m, v);
    EXPECT_DOUBLE_EQ(m, 10000.0);
    EXPECT_DOUBLE_EQ(v, 40.0);
}

TEST_F(VehicleCapacityTest, QuantityOfOneMerchandise) {
    addMerchandise("feathers", 0.0, 2.0, 1.0, 0.0, 0);  // 4
    addMerchandise("lead", 100.0, 0.0, 1.0, 0.0, 0);    // 5
    addMerchandise("nothing", 0.0, 0.0, 1.0, 0.0, 0);   // 6
    const PlayerId rig = driver("rig", kTractor, kTrailer).selfId;
    const PlayerId lorry = driver("lorry", kLorry).selfId;
    const struct {
        const char* name;
        PlayerId player;
        MerchandiseId goods;
        double mass, volume, quantity;
    } cases[] = {
        // Volume limits coal in the rig: 60 m3 hold 6000 kg.
        {"coal in rig", rig, kCoal, 5100, 51, 51},
        // Volume limits grain in the lorry: 40 m3 hold 20 units of 50 kg.
        {"grain in lorry", lorry, kGrain, 850, 34, 17},
        // Mass limits petrol: 10000 kg take 10 m3.
        {"petrol in lorry", lorry, kPetrol, 8500, 8.5, 8500},
        {"massless goods", lorry, MerchandiseId(4), 0, 34, 17},
        {"goods without volume", lorry, MerchandiseId(5), 8500, 0, 85},
        {"neither", lorry, MerchandiseId(6), 8500, 34, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double m = 0, v = 0, q = -1;
        playerCapacityFor(c.player, merchandiseAt(c.goods), m, v, q);
        EXPECT_NEAR(m, c.mass, 1e-9);
        EXPECT_NEAR(v, c.volume, 1e-9);
        EXPECT_NEAR(q, c.quantity, 1e-9);
    }
    double m = 0, v = 0, q = 0;
    modelCapacityFor(kLorry, merchandiseAt(kGrain), m, v, q);
    EXPECT_NEAR(q, 17.0, 1e-9);
}

TEST_F(VehicleCapacityTest, FreeCapacityAndExtraVehicle) {
    AI_Player& p = driver("lorry", kLorry);
    double m = 0, v = 0, q = 0;
    // A semitrailer about to be taken adds its 60 m3.
    playerCapacityWithExtraFor(p.selfId, merchandiseAt(kCoal), m, v, q, kTrailer);
    EXPECT_NEAR(q, 85.0, 1e-9);
    // 10 units of coal on board (1000 kg, 10 m3) leave 9000 kg and 30 m3.
    AI_Order coal;
    coal.merchandise = kCoal;
    coal.quantity = 10.0;
    p.truck->cargo.push_back(coal);
    playerCargoLoad(p.selfId, m, v);
    EXPECT_DOUBLE_EQ(m, 1000.0);
    EXPECT_DOUBLE_EQ(v, 10.0);
    playerFreeCapacityFor(p.selfId, merchandiseAt(kCoal), m, v, q, VehicleId());
    EXPECT_NEAR(q, 25.5, 1e-9);
}

TEST_F(VehicleCapacityTest, FlagsComeFromTheLoadedVehicle) {
    worldTables().vehicleModels[kLorry.value]->modelFlags = 1;
    AI_Player& p = driver("tanker", kLorry);
    EXPECT_EQ(playerVehicleFlags(p.selfId), 1);
    p.semitrailer = std::make_unique<VehicleInstance>();
    p.semitrailer->model = kTrailer;
    EXPECT_EQ(playerVehicleFlags(p.selfId), 0);
    p.semitrailer->model = VehicleId();
    EXPECT_EQ(playerVehicleFlags(p.selfId), 1);
}

TEST_F(VehicleCapacityTest, QuoteFillsTheCombinationAndPricesIt) {
    AI_Player& p = driver("lorry", kLorry);
    AI_Order o;
    o.merchandise = kCoal;
    o.kind = kOrderMission;
    o.sourceTown = TownId(0);
    o.destinationTown = TownId(2);
    quoteOrderForPlayer(p.selfId, o, kTrailer);
    EXPECT_NEAR(o.quantity, 85.0, 1e-9);
    const double base = std::sqrt(100.0 * 85.0) * 0.7;
    EXPECT_NEAR(o.price, (2000.0 * 0.115 + base) * 3.0 * 1.2 * 1.5, 1e-9);
}

}  // namespace
