// Taking offers and containers, delivering, and the state after each change.
#include "ai/rules/order_loading.h"

#include <gtest/gtest.h>

#include "ai/rules/tests/loading_fixture.h"
#include "ai/world/ai_clock.h"
#include "ai/world/module_section_records.h"
#include "ai/world/world_registries.h"

namespace {

using OrderLoadingTest = LoadingTest;

TEST_F(OrderLoadingTest, TakingAnOffer) {
    AI_Player& p = driver("lorry", kLorry);
    double quantity = 1.0;
    int id = -2;
    ASSERT_EQ(loadOrder(p.selfId, kTownA, kOfferSlot, quantity, id), 0);
    EXPECT_EQ(quantity, 34.0);  // the lot that fits, whatever was asked
    EXPECT_EQ(id, 0);
    ASSERT_EQ(p.truck->cargo.size(), 1u);
    const AI_Order& load = p.truck->cargo[0];
    EXPECT_EQ(load.kind, kOrderFromTown);
    EXPECT_EQ(load.merchandise, kCoal);
    EXPECT_EQ(load.destinationTown, TownId(1));
    EXPECT_EQ(load.sourceTown, TownId(0));
    EXPECT_EQ(load.quantity, 34.0);
    EXPECT_EQ(load.deadline, aiTime() + 100.0);
    EXPECT_EQ(load.deliveryTime, 100.0);
    const double base = std::sqrt(100.0 * 34.0) * 0.7;
    EXPECT_NEAR(load.price, (100.0 * 0.115 + base) * 3.0, 1e-9);
    // The offer stays for others; an AI driver's loading leaves the offers'
    // pause alone.
    EXPECT_NE(townAt(TownId(0)).nodes[kOfferSlot].order, nullptr);
    EXPECT_EQ(simulationState().liveTownLoadTime, -2000.0);
}

TEST_F(OrderLoadingTest, TheSameGoodsForTheSameTownMerge) {
    AI_Player& p = driver("combination", kLorry, kTrailer);
    AI_Order earlier = carried(kCoal, TownId(1), 5.0);
    earlier.sourceTown = TownId(0);
    earlier.deadline = aiTime() + 50.0;
    p.semitrailer->cargo = {carried(kGrain, TownId(2), 1.0), earlier};
    int id = -2;
    // Lorry and semitrailer: 100 m3, 10 t; 85 units of coal fit beside the
    // 5 carried and the grain.
    ASSERT_EQ(load(p, kTownA, kOfferSlot, 1.0, &id), 0);
    EXPECT_EQ(id, 1);
    ASSERT_EQ(p.semitrailer->cargo.size(), 2u);
    const AI_Order& merged = p.semitrailer->cargo[1];
    EXPECT_EQ(merged.quantity, 90.0);
    // A semitrailer's load gets more time, again for a merged one.
    EXPECT_DOUBLE_EQ(merged.deliveryTime, 900.0 * 1.3);
    EXPECT_DOUBLE_EQ(merged.deadline, aiTime() + 50.0 + 0.3 * 100.0);
    EXPECT_GT(merged.price, 0.0);
    EXPECT_TRUE(p.truck->cargo.empty());
}

TEST_F(OrderLoadingTest, RefusedRequestsChangeNothing) {
    AI_Player& p = driver("lorry", kLorry);
    struct Case {
        int slot;
        double quantity;
    } cases[] = {{3, 1.0},           {-1, 1.0},         {kUnloadSlot, 1.0},
                 {kOfferSlot, -1.0}, {kOfferSlot, 0.0}, {kFuelSlot, 1.0}};
    for (const Case& c : cases) {
        int id = 7;
        EXPECT_EQ(load(p, kTownA, c.slot, c.quantity, &id), kLoadRefused) << c.slot << " " << c.quantity;
        EXPECT_EQ(id, -1);
        EXPECT_TRUE(p.truck->cargo.empty());
    }
}

TEST_F(OrderLoadingTest, RoomInTheVehicle) {
    addMerchandise("feathers", 0.0, 1.0, 1.0, 0.0, 0);  // 4
    addMerchandise("lead", 10000.0, 0.0, 1.0, 0.0, 0);  // 5
    AI_Player& live = liveDriver();
    live.truck->cargo = {carried(kGrain, TownId(2), 5.0)};  // 10 m3 of 40
    EXPECT_EQ(load(live, kTownA, kOfferSlot, 1.0), kLoadNoRoom);
    EXPECT_TRUE(shown("pager NOT_ENOUGH_SPACE"));
    EXPECT_EQ(live.truck->cargo.size(), 1u);
    // Trying to load starts the offers' pause anyway.
    EXPECT_EQ(simulationState().liveTownLoadTime, aiTime());

    // A tractor has no load volume: its empty cargo already fills it.
    AI_Player& tractor = driver("tractor", kTractor);
    EXPECT_EQ(load(tractor, kTownA, kOfferSlot, 1.0), kLoadVolumeFull);
    // Goods without mass fit beside a cargo that fills the mass.
    offerAt(0, kOfferSlot, MerchandiseId(4), TownId(1));
    AI_Player& heavy = driver("heavy", kLorry);
    heavy.truck->cargo = {carried(MerchandiseId(5), TownId(2), 1.0)};
    EXPECT_EQ(load(heavy, kTownA, kOfferSlot, 1.0), kLoadMassFull);
}

TEST_F(OrderLoadingTest, FuelNeedsATankerAndATankerTakesOnlyFuel) {
    offerAt(0, kFuelSlot, kPetrol, TownId(2));
    AI_Player& live = liveDriver(kLorry, kTrailer);
    EXPECT_EQ(load(live, kTownA, kFuelSlot, 1.0), kLoadNeedsTanker);
    EXPECT_TRUE(shown("message 9 NEED_A_PETROL_SEMITRAILER 00"));
    vehicleModelAt(kTrailer).modelFlags = kModelTanker;
    EXPECT_EQ(load(live, kTownA, kOfferSlot, 1.0), kLoadNeedsDryVehicle);
    EXPECT_TRUE(shown("message 9 LOAD_AT_AN_OIL_TANK 00"));
    EXPECT_EQ(load(live, kTownA, kFuelSlot, 1.0), 0);
    // Only the human driver is held to it.
    vehicleModelAt(kTrailer).modelFlags = 0;
    AI_Player& ai = driver("ai", kLorry);
    EXPECT_EQ(load(ai, kTownA, kFuelSlot, 1.0), 0);
}

TEST_F(OrderLoadingTest, DeliveryPaysTheLoadsForTheTown) {
    AI_Player& live = liveDriver();
    live.money = 100.0;
    AI_Order coal = carried(kCoal, TownId(1), 34.0);
    coal.integrity = 0.5;
    live.truck->cargo = {coal, carried(kGrain, TownId(2), 1.0)};
    int id = 5;
    ASSERT_EQ(load(live, kTownB, kUnloadSlot, -1.0, &id), 0);
    EXPECT_EQ(id, -1);
    ASSERT_EQ(live.truck->cargo.size(), 1u);
    EXPECT_EQ(live.truck->cargo[0].merchandise, kGrain);
    // The town bonus on the price, less half the goods' value lost.
    const double loss = std::sqrt(100.0 * 34.0) * 0.5 * 10.0;
    const double paid = 1500.0 - loss;
    EXPECT_DOUBLE_EQ(live.money, 100.0 + paid);
    EXPECT_DOUBLE_EQ(live.periodIncome, paid);
    EXPECT_TRUE(shown("pager X_INTEGRITY 50%"));
    char made[64];
    std::snprintf(made, sizeof made, "pager YOU_MADE %.2f", std::trunc(paid * 100.0) / 100.0);
    EXPECT_TRUE(shown(made));
    ASSERT_EQ(reporting.reports, 1);
    const DeliveryReport& r = reporting.last;
    EXPECT_DOUBLE_EQ(r.total, paid);
    EXPECT_EQ(r.integrity, 0.5);
    EXPECT_EQ(r.price, 1500.0);
    EXPECT_DOUBLE_EQ(r.loss, loss);
    EXPECT_GE(r.licenceTime, 360.0);
    EXPECT_LT(r.licenceTime, 720.0);
    EXPECT_EQ(r.licences, 0);  // nobody competed

    // Nothing for this town: nothing paid, no report.
    ASSERT_EQ(load(live, kTownB, kUnloadSlot, -1.0), 0);
    EXPECT_DOUBLE_EQ(live.money, 100.0 + paid);
    EXPECT_EQ(reporting.reports, 1);
}

TEST_F(OrderLoadingTest, AnEmployeeEarnsForItsEmployer) {
    AI_Player& boss = driver("boss", kLorry);
    AI_Player& hired = driver("hired", kLorry);
    hired.employer = PlayerRef{boss.selfId, "boss"};
    hired.truck->cargo = {carried(kCoal, TownId(1), 1.0, kOrderFromContainer)};
    ASSERT_EQ(load(hired, kTownB, kUnloadSlot, -1.0), 0);
    EXPECT_EQ(boss.money, 1000.0);
    EXPECT_EQ(hired.employerAccount, 1000.0);
    EXPECT_EQ(hired.money, 0.0);
    EXPECT_EQ(hired.periodIncome, 1000.0);
}

TEST_F(OrderLoadingTest, LicencesForWinningDeliveriesInARow) {
    struct Case {
        int wordBefore;
        int flags;
        int licences;
    } cases[] = {{0, 0x1, 1}, {1, 0x3, 1}, {2, 0x3, 2}, {7, 0x3, 3}, {20, 0x3, 3}};
    AI_Player& rival = driver("rival", kLorry);
    AI_Player& live = liveDriver();
    for (const Case& c : cases) {
        // Every delivery ends the competition; each case starts a new one.
        simulationState().competitors = {rival.selfId};
        live.competitionWord = c.wordBefore;
        live.licences.clear();
        live.truck->cargo = {carried(kCoal, TownId(1), 1.0)};
        ASSERT_EQ(load(live, kTownB, kUnloadSlot, -1.0), 0);
        EXPECT_EQ(live.competitionWord, c.wordBefore + 1);
        EXPECT_EQ(reporting.last.licenceFlags, c.flags) << c.wordBefore;
        EXPECT_EQ(reporting.last.bonusCount, c.wordBefore + 1);
        EXPECT_EQ(reporting.last.licences, c.licences) << c.wordBefore;
        EXPECT_EQ(live.licences.size(), static_cast<size_t>(c.licences));
    }
    // A delivery of a container's load breaks the run.
    live.truck->cargo = {carried(kCoal, TownId(1), 1.0, kOrderFromContainer)};
    ASSERT_EQ(load(live, kTownB, kUnloadSlot, -1.0), 0);
    EXPECT_EQ(live.competitionWord, 0);
    EXPECT_EQ(reporting.last.licences, 0);
}

TEST_F(OrderLoadingTest, OnlyTheFirstCompetitorHomeGetsALicence) {
    AI_Player& first = driver("first", kLorry);
    AI_Player& second = driver("second", kLorry);
    simulationState().competitors = {first.selfId, second.selfId};
    for (AI_Player* p : {&first, &second}) {
        p->competing = 1;
        p->truck->cargo = {carried(kCoal, TownId(1), 1.0)};
        ASSERT_EQ(load(*p, kTownB, kUnloadSlot, -1.0), 0);
    }
    EXPECT_EQ(first.licences.size(), 1u);
    EXPECT_TRUE(second.licences.empty());
    EXPECT_EQ(simulationState().finishers, 2);
    EXPECT_TRUE(shown("message 9 COMPETITOR_ARRIVED 00"));
    // The first was paid the town bonus, the second not.
    EXPECT_EQ(first.money, 1500.0);
    EXPECT_EQ(second.money, 1000.0);
}

TEST_F(OrderLoadingTest, TheLiveDriverFillsTheCompetitionAfterLoading) {
    simulationState().wantedCompetitors = 3;
    simulationState().placedAhead = 3;
    AI_Player& live = liveDriver();
    live.setPosition(PositionId(node("t0")));
    // The one idle lorry of the world becomes his rival with his load; then
    // nobody is left to draw.
    AI_Player& idle = driver("idle", kLorry);
    idle.setPosition(PositionId(node("t2")));
    ASSERT_EQ(load(live, kTownA, kOfferSlot, 1.0), 0);
    EXPECT_EQ(simulationState().competitors, (std::vector<PlayerId>{idle.selfId}));
    ASSERT_NE(idle.getCargo(), nullptr);
    EXPECT_EQ(idle.getCargo()->merchandise, kCoal);
    EXPECT_EQ(idle.state, kStateCarryingOrder);
}

TEST_F(OrderLoadingTest, TakingAContainer) {
    AI_Player& p = driver("lorry", kLorry);
    p.truck->cargo = {carried(kGrain, TownId(2), 10.0)};  // 500 kg, 20 m3
    auto container = std::make_unique<PresentRecord>();
    container->flags = kPresentClassContainer;
    container->place = PositionId(node("t0"));
    container->offer = std::make_unique<TownOrder>();
    container->offer->merchandise = kCoal;
    container->offer->destinationTown = TownId(1);
    container->offer->deliveryTime = 200.0;
    const PresentId id = presentList().append(std::move(container));
    int orderId = -2;
    ASSERT_EQ(loadOrder(p.selfId, id, orderId), 0);
    EXPECT_EQ(orderId, 1);
    ASSERT_EQ(p.truck->cargo.size(), 2u);
    const AI_Order& load = p.truck->cargo[1];
    // 34 units would fit an empty lorry; 20 m3 are left.
    EXPECT_DOUBLE_EQ(load.quantity, 20.0);
    EXPECT_EQ(load.kind, kOrderFromContainer);
    EXPECT_TRUE(load.source.samePlace(PositionId(node("t0"))));
    EXPECT_EQ(load.deadline, aiTime() + 200.0);
    EXPECT_EQ(load.deliveryTime, 900.0);
    EXPECT_GT(load.price, 0.0);
    EXPECT_NE(presentList().find(id), nullptr);
    // Now the volume is full.
    EXPECT_EQ(loadOrder(p.selfId, id, orderId), kLoadVolumeFull);
    // A semitrailer standing there is not loaded from.
    presentList().find(id)->flags = kPresentClassSemitrailer;
    p.truck->cargo.clear();
    EXPECT_EQ(loadOrder(p.selfId, id, orderId), 0);
    EXPECT_TRUE(p.truck->cargo.empty());
    presentList().clear();
}

TEST_F(OrderLoadingTest, WhatFollowsTheCargo) {
    townAt(TownId(1)).setName("TOWN_AA");
    AI_Player& live = liveDriver();
    live.flags |= kPlayerBribeEffect1 | kPlayerBribeEffect3;
    accountForChangeInLoadState(live.selfId);
    EXPECT_EQ(live.flags & (kPlayerBribeEffect1 | kPlayerBribeEffect3), 0u);
    EXPECT_EQ(live.flags & kPlayerBoundForTownAA, 0u);
    EXPECT_EQ(live.smoothedCargoValue, 10000.0);
    EXPECT_EQ(reporting.calls.back(), "cargo mass");

    live.truck->cargo = {carried(kCoal, TownId(1), 4.0)};
    accountForChangeInLoadState(live.selfId);
    EXPECT_NE(live.flags & kPlayerBoundForTownAA, 0u);
    // Worth: the bonus price plus the intact goods' value.
    const double worth = 1500.0 + std::sqrt(400.0) * 10.0;
    EXPECT_DOUBLE_EQ(live.smoothedCargoValue, 0.2 * worth + 0.8 * 10000.0);
    // The ambushes are armed afresh: a racketeer ambush needs a driver who
    // owes the racketeers, which this one does not.
    auto ambush = std::make_unique<AI_Ambush>();
    ambush->type = kAmbushMafia;
    ambush->marked = 1;
    AI_Ambush& armed = *worldTables().ambushes.emplace_back(std::move(ambush));
    accountForChangeInLoadState(live.selfId);
    EXPECT_EQ(armed.marked, 0);
    worldTables().ambushes.clear();
}

}  // namespace
