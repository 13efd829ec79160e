// Truck values, capital, equipment payments and the trade between players.
#include "ai/world/player_values.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ai/rules/player_trade.h"
#include "ai/world/ai_clock.h"
#include "ai/world/ai_task.h"
#include "ai/world/game_link_tasks.h"
#include "ai/world/player_list.h"
#include "ai/world/road_queries.h"
#include "ai/world/simulation_state.h"
#include "ai/world/tests/message_fixture.h"
#include "ai/world/tests/road_world_fixture.h"
#include "ai/world/world_registries.h"

namespace {

using testkit::RoadNetworkBuilder;

// Models priced 100000 and 50000; resource i has levels priced 0, 100 x
// (i + 1) and 1000 x (i + 1).
class PlayerValuesTest : public RoadWorldTest {
protected:
    void SetUp() override {
        RoadWorldTest::SetUp();
        load(RoadNetworkBuilder::chain(3, 10.0));
        // Where players leaving a trade drive on to.
        nodeAt(node("c0")).flags |= kNodeTownEntry | kNodeDestination;
        nodeAt(node("c2")).flags |= kNodeDestination;
        WorldTables& t = worldTables();
        for (double price : {100000.0, 50000.0}) {
            t.vehicleModels.push_back(std::make_unique<VehicleModel>());
            // The index is the model's place in the table: 0 is the model priced 100000 and 1 the
            // one priced 50000.
            t.vehicleModels.back()->index = VehicleId(static_cast<int32_t>(t.vehicleModels.size() - 1));
            t.vehicleModels.back()->price = price;
        }
        for (int i = 0; i < kResourceSlots; ++i) {
            t.resources.push_back(std::make_unique<ResourceRecord>());
            t.resources.back()->levels = {{0.0, "none"}, {100.0 * (i + 1), "one"}, {1000.0 * (i + 1), "two"}};
        }
        useKeysAsMessages({"NOT_ENOUGH_MONEY", "MONEY_PAID"});
    }
    void TearDown() override {
        worldTables().messages.clear();
        RoadWorldTest::TearDown();
    }
    // The model number is not checked, so a test can pass -1 to get a truck that has no model in
    // the table.
    AI_Player& withTruck(const char* name, int model, int32_t vehicleFlags = 0, double money = 0.0) {
        AI_Player& p = addPlayer(name);
        p.truck = std::make_unique<VehicleInstance>();
        p.truck->model = VehicleId(model);
        p.truck->flags = vehicleFlags;
        p.money = money;
        return p;
    }
};

TEST_F(PlayerValuesTest, TruckValues) {
    struct Case {
        const char* what;
        int32_t vehicleFlags;
        double value;
    };
    // The reductions for used and stolen multiply: a truck that is both counts 100000 x 0.65 x
    // 0.45 = 29250.
    const Case cases[] = {
        {"new", 0, 100000.0},
        {"used", kVehicleUsed, 65000.0},
        {"stolen", kVehicleStolen, 45000.0},
        {"used and stolen", kVehicleUsed | kVehicleStolen, 100000.0 * 0.65 * 0.45},
    };
    for (const Case& k : cases) {
        AI_Player& p = withTruck(k.what, 0, k.vehicleFlags);
        // Equipment counts level price times factor: slot 0 gives 100 x 2.0 = 200 and slot 3 gives
        // 4000 x 0.5 = 2000. The sum is added in full, without the truck's reductions, so the
        // stolen truck comes to 47200.
        p.truck->equipment[0] = {1, 2.0};
        p.truck->equipment[3] = {2, 0.5};
        EXPECT_DOUBLE_EQ(virtualCapitalOf(p.selfId), k.value + 100.0 * 2.0 + 4000.0 * 0.5) << k.what;
    }
    // A level or resource the tables do not hold counts nothing.
    Equipment odd{};
    // Each resource has levels 0 to 2, so 7 lies past the end and -1 before the start.
    odd[1] = {7, 1.0};
    odd[2] = {-1, 1.0};
    EXPECT_EQ(equipmentValue(odd), 0.0);
    // Only resources 0 and 1 remain, so slot 5 has no price record although its level 1 would
    // otherwise be valid.
    worldTables().resources.resize(2);
    odd[5] = {1, 1.0};
    EXPECT_EQ(equipmentValue(odd), 0.0);

    AI_Player& none = addPlayer("walker");
    EXPECT_EQ(virtualCapitalOf(none.selfId), 0.0);
    EXPECT_EQ(truckSaleValue(none.selfId), 0.0);
    EXPECT_EQ(hireFeeOf(none.selfId), 0.0);
    // Here the truck exists but its model does not, which must give zero just as having no truck
    // does.
    AI_Player& unknown = withTruck("unknown", -1);
    EXPECT_EQ(virtualCapitalOf(unknown.selfId), 0.0);
    EXPECT_EQ(hireFeeOf(unknown.selfId), 0.0);
}

TEST_F(PlayerValuesTest, CapitalSaleAndHireFee) {
    AI_Player& p = withTruck("p", 1, kVehicleUsed);
    EXPECT_DOUBLE_EQ(capitalOf(p.selfId), 32500.0);
    // Damage leaves the capital alone while qvId has its initial value; once qvId is set below,
    // the same damage takes 2500 off.
    link.damage = 0.5;
    EXPECT_DOUBLE_EQ(capitalOf(p.selfId), 32500.0);
    p.qvId = 17;
    EXPECT_DOUBLE_EQ(capitalOf(p.selfId), 32500.0 - 2500.0);
    // The sale value starts from the share of the price lost by use: 0.35 x 50000 = 17500, times
    // 0.64 gives 11200. The damage set above does not enter. An unused truck has lost nothing,
    // hence the zero after the flags are cleared.
    EXPECT_DOUBLE_EQ(truckSaleValue(p.selfId), (1.0 - 0.65) * 50000.0 * 0.64);
    p.truck->flags = 0;
    EXPECT_EQ(truckSaleValue(p.selfId), 0.0);

    EXPECT_DOUBLE_EQ(hireFeeOf(p.selfId), 50000.0 / 1024.0);
    AI_Player& live = addPlayer("live");
    live.kind = kKindLive;
    // With a live player holding this share the fee doubles, from 50000 / 1024 = 48.828125 to
    // 97.65625.
    live.marketShare = 0.25;
    EXPECT_DOUBLE_EQ(hireFeeOf(p.selfId), 2.0 * 50000.0 / 1024.0);
}

TEST_F(PlayerValuesTest, EquipmentPayments) {
    AI_Player& p = withTruck("p", 0, 0, 1000.0);
    // A copy of the starting equipment, used first as an order that changes nothing and later to
    // take every purchase back.
    Equipment same = p.truck->equipment;
    EXPECT_EQ(playerPay(p.selfId, same), 0);
    EXPECT_EQ(p.money, 1000.0);
    EXPECT_TRUE(link.calls.empty());

    Equipment better = same;
    // Level 1 of resource 1 costs 100 x 2 = 200, which leaves 800 of the 1000.
    better[1] = {1, 1.0};
    EXPECT_EQ(playerPay(p.selfId, better), 0);
    EXPECT_EQ(p.money, 800.0);
    EXPECT_EQ(p.truck->equipment[1].level, 1);
    EXPECT_EQ(screenMessageText(), "MONEY_PAID200");

    Equipment dear = better;
    // Slot 1 is already paid for, so the difference is slot 4 alone: level 2 costs 1000 x 5 =
    // 5000, more than the 800 left. The payment fails as a whole, with money and equipment
    // untouched.
    dear[4] = {2, 1.0};
    EXPECT_EQ(playerPay(p.selfId, dear), -1);
    EXPECT_EQ(p.money, 800.0);
    EXPECT_EQ(p.truck->equipment[4].level, 0);
    EXPECT_EQ(link.calls.back(), "pager NOT_ENOUGH_MONEY");

    // Back to nothing: a refund.
    EXPECT_EQ(playerPay(p.selfId, same), 0);
    EXPECT_EQ(p.money, 1000.0);
    // A refund uses the same message as a payment, with a negative amount.
    EXPECT_EQ(screenMessageText(), "MONEY_PAID-200");

    Equipment read;
    EXPECT_EQ(getTruckEquipment(p.selfId, read), 0);
    EXPECT_EQ(read[1].level, 0);
    read[2] = {1, 3.0};
    EXPECT_EQ(setTruckEquipment(p.selfId, read), 0);
    EXPECT_EQ(p.truck->equipment[2].factor, 3.0);
    // Without a truck there is nowhere to read or store equipment, and all three functions answer
    // -1.
    AI_Player& walker = addPlayer("walker");
    EXPECT_EQ(getTruckEquipment(walker.selfId, read), -1);
    EXPECT_EQ(setTruckEquipment(walker.selfId, read), -1);
    EXPECT_EQ(playerPay(walker.selfId, read), -1);
}

TEST_F(PlayerValuesTest, TradeSwapsVehiclesAndPlaces) {
    AI_Player& a = withTruck("a", 0, 0, 500.0);
    AI_Player& b = withTruck("b", 1, 0, 60000.0);
    a.kind = kKindAI;
    b.kind = kKindLive;
    const RoadId r = findRoadConnecting(node("c0"), node("c1"));
    // A quarter of the 10 m road from c0 puts the player at x = 2.5, the coordinate b must have
    // after the trade.
    a.setPosition(roadPlace(r, 0.25));
    b.setPosition(PositionId(node("c2")));
    a.route = {Hop(node("c0"), r), Hop(node("c1"), RoadId())};
    a.qvId = 5;
    b.qvId = 6;
    a.violations.speeding = 300.0;
    a.flags = kPlayerDrivenByGame | kPlayerWaiting;
    a.state = kStateFetchingOrder;
    b.flags = 0;
    // The addresses are kept to show that the truck objects themselves change owner and are not
    // copied.
    VehicleInstance* truckA = a.truck.get();
    VehicleInstance* truckB = b.truck.get();
    // Membership of the competition is held twice, in the player's field and in the list, so both
    // are set here and both are checked after the trade.
    a.competing = 1;
    simulationState().competitors = {a.selfId};

    // b (a human driver) pays the difference of the capitals: 50000.
    EXPECT_EQ(tradeBetweenPlayers(a.selfId, b.selfId, 0), 0);
    // The 50000 moves from b to a: 500 + 50000 = 50500 and 60000 - 50000 = 10000.
    EXPECT_EQ(a.money, 50500.0);
    EXPECT_EQ(b.money, 10000.0);
    EXPECT_EQ(a.truck.get(), truckB);
    EXPECT_EQ(b.truck.get(), truckA);
    // The qvId goes with the truck, as do the place and the violations.
    EXPECT_EQ(a.qvId, 6);
    EXPECT_EQ(b.qvId, 5);
    EXPECT_NEAR(a.coordinates.x, 20.0, 1e-12);
    EXPECT_EQ(b.position.road, r);
    EXPECT_NEAR(b.coordinates.x, 2.5, 1e-12);
    // The driver's route and way points go with the end of the sale.
    EXPECT_TRUE(b.route.empty());
    EXPECT_EQ(b.violations.speeding, 300.0);
    // The driven bit changes hands and a human driver always keeps it.
    EXPECT_EQ(a.flags & kPlayerDrivenByGame, 0u);
    EXPECT_NE(b.flags & kPlayerDrivenByGame, 0u);
    // Its wait and errand end: the computer player drives on to a town
    // after a pause of 20 s.
    EXPECT_EQ(a.state, kStateFree);
    // An assertion that stops the test, because reading the last hop of an empty route would be
    // undefined.
    ASSERT_FALSE(a.route.empty());
    EXPECT_EQ(a.route.back().node, node("c0"));
    EXPECT_EQ(a.wakeTime, aiTime() + 20.0);
    // Its orders are dropped (the cargo state recomputed), it leaves the
    // competition, and its cargo state is recomputed again.
    EXPECT_TRUE(simulationState().competitors.empty());
    EXPECT_EQ(a.competing, 0);
    EXPECT_EQ(link.calls.back(), "cargo mass");

    // Equal capitals: no money moves.
    AI_Player& c = withTruck("c", 1, 0, 10.0);
    AI_Player& d = withTruck("d", 1, 0, 20.0);
    c.setPosition(PositionId(node("c0")));
    d.setPosition(PositionId(node("c1")));
    EXPECT_EQ(tradeBetweenPlayers(c.selfId, d.selfId, 0), 0);
    EXPECT_EQ(c.money, 10.0);
    EXPECT_EQ(d.money, 20.0);
}

TEST_F(PlayerValuesTest, ATradeAHumanDriverCannotPayChangesNothing) {
    AI_Player& a = withTruck("a", 0, 0, 0.0);
    AI_Player& b = withTruck("b", 1, 0, 100.0);
    b.kind = kKindLive;
    a.setPosition(PositionId(node("c0")));
    b.setPosition(PositionId(node("c1")));
    // b would owe 50000 and has 100. The code names the player who cannot pay: -2 for the second
    // argument, -1 for the first.
    EXPECT_EQ(tradeBetweenPlayers(a.selfId, b.selfId, 0), -2);
    EXPECT_EQ(link.calls.back(), "pager NOT_ENOUGH_MONEY");
    // The same trade asked the other way round: the first player pays.
    EXPECT_EQ(tradeBetweenPlayers(b.selfId, a.selfId, 0), -1);
    EXPECT_EQ(b.truck->model, VehicleId(1));
    EXPECT_EQ(b.money, 100.0);
    // Without payment the trade goes ahead, and no orders are dropped.
    EXPECT_EQ(tradeBetweenPlayers(b.selfId, a.selfId, kNoPayment), 0);
    EXPECT_EQ(b.truck->model, VehicleId(0));
    // The trucks have changed hands, yet b still has its 100 because kNoPayment skips the
    // settlement.
    EXPECT_EQ(b.money, 100.0);
    EXPECT_EQ(aiTaskList().find("SeeIfBankrupted"), nullptr);
}

}  // namespace
