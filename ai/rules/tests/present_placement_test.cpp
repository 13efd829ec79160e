// Placing presents: the classes, their nodes, looks and semitrailer models.
#include "ai/rules/present_placement.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ai/rules/tests/present_fixture.h"
#include "ai/rules/town_orders.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/weighted_choice.h"

namespace {

using PresentPlacementTest = PresentTest;

TEST_F(PresentPlacementTest, EveryClassIsToppedUpAtItsNodes) {
    setTargets(1, 1, 2, 1, 1);
    createPresents(0.0);
    EXPECT_EQ(count(kPresentFuel), 1);
    EXPECT_EQ(count(kPresentContainers), 1);
    EXPECT_EQ(count(kPresentSemitrailers), 2);
    EXPECT_EQ(count(kPresentMissions), 1);
    EXPECT_EQ(count(kPresentParked), 1);
    const std::vector<PresentRecord*> all = presents();
    ASSERT_EQ(all.size(), 6u);
    // In class order: fuel, semitrailers, the mission, the container, the car.
    const int32_t order[] = {kPresentClassFuel,    kPresentClassSemitrailer, kPresentClassSemitrailer,
                             kPresentClassMission, kPresentClassContainer,   kPresentClassParked};
    const char* prefixes[] = {"pos_hidden", "pos_base", "pos_base", "pos_road", "pos_hidden", "pos_parking"};
    for (size_t i = 0; i < all.size(); ++i) {
        const PresentRecord& p = *all[i];
        EXPECT_EQ(p.flags, order[i]) << i;
        const AI_Node& n = nodeAt(p.node);
        EXPECT_EQ(n.name().rfind(prefixes[i], 0), 0u) << n.name();
        EXPECT_NE(n.flags & kNodeHasPresent, 0u);
        EXPECT_EQ(p.position, n.position);
        EXPECT_EQ(p.object, -1);
        EXPECT_EQ(p.dropped, 0);
    }
    EXPECT_EQ(all[0]->look, 1);  // the fuel object
    EXPECT_EQ(all[4]->look, 2);  // the container object
    EXPECT_EQ(all[5]->look, 0);  // the parked car
    EXPECT_EQ(all[5]->since, aiTime());
    EXPECT_EQ(all[0]->since, kPresentNever);
    EXPECT_EQ(worldTables().entityKinds[1]->useCount, 1);
    // Semitrailers near towns that deal in no fuel are never tankers.
    EXPECT_EQ(all[1]->vehicle->model, kTrailer);
    EXPECT_EQ(all[2]->vehicle->model, kTrailer);
    // The container's offer goes to a town that takes its goods.
    ASSERT_NE(all[4]->offer, nullptr);
    EXPECT_TRUE(all[4]->offer->destinationTown == TownId(0) || all[4]->offer->destinationTown == TownId(1));
    EXPECT_GT(all[4]->offer->deliveryTime, 0.0);
    // Each present was announced, and advanced the loading screen.
    int announced = 0;
    for (const std::string& c : link.calls)
        announced += c.size() > 2 && c.compare(c.size() - 2, 2, " 1") == 0;
    EXPECT_EQ(announced, 6);
    EXPECT_EQ(link.loadingSteps, 18);
    // Full: nothing more is placed.
    createPresents(0.0);
    EXPECT_EQ(presents().size(), 6u);
}

TEST_F(PresentPlacementTest, AMissionCarriesALoadForAnotherTown) {
    setTargets(0, 0, 0, 1, 0);
    createPresents(0.0);
    ASSERT_EQ(presents().size(), 1u);
    const PresentRecord& mission = *presents()[0];
    ASSERT_NE(mission.vehicle, nullptr);
    ASSERT_EQ(mission.vehicle->cargo.size(), 1u);
    const AI_Order& load = mission.vehicle->cargo[0];
    EXPECT_EQ(load.kind, kOrderMission);
    // The nearest town is C; what it sells goes to A or B.
    EXPECT_TRUE(load.merchandise == kCoal || load.merchandise == kGrain);
    EXPECT_TRUE(load.destinationTown == TownId(0) || load.destinationTown == TownId(1));
    EXPECT_TRUE(load.source.samePlace(mission.place));
    EXPECT_GT(load.deliveryTime, 0.0);
    EXPECT_DOUBLE_EQ(load.deliveryTime, 0.1 * routeToNameNode(mission.place, load.destinationTown) * 1.3);
    // Its quantity and price wait for a taker's quote: a semitrailer alone
    // carries no mass.
    EXPECT_EQ(load.quantity, 0.0);
}

TEST_F(PresentPlacementTest, AMissionWithoutDestinationIsStillAMission) {
    // No town takes coal or grain: every unloading node takes fuel.
    for (auto& t : worldTables().towns) t->nodes[1].flags |= kTownNodeFuel;
    setTargets(0, 0, 0, 1, 0);
    createPresents(0.0);
    ASSERT_EQ(presents().size(), 1u);
    EXPECT_EQ(presents()[0]->flags, kPresentClassMission);
    EXPECT_TRUE(presents()[0]->vehicle->cargo.empty());
    EXPECT_EQ(count(kPresentMissions), 1);
}

TEST_F(PresentPlacementTest, PresentsKeepTheirDistanceFromTheLivePlayer) {
    AI_Player& live = livePlayer(0.0);
    live.coordinates = dvector3();
    const NodeId b = findNodeByName("pos_hidden_b");
    for (int i = 0; i < 20; ++i) EXPECT_EQ(pickPresentNode("pos_hidden", kPresentDistanceInGame), b);
    nodeAt(b).flags |= kNodeHasPresent;
    EXPECT_TRUE(pickPresentNode("pos_hidden", kPresentDistanceInGame).isNone());
    EXPECT_EQ(pickPresentNode("pos_hidden", 0.0), findNodeByName("pos_hidden_a"));
    // The prefix is compared with case.
    EXPECT_TRUE(pickPresentNode("POS_HIDDEN", 0.0).isNone());
}

TEST_F(PresentPlacementTest, LooksWearWithUse) {
    auto& kinds = worldTables().entityKinds;
    kinds.push_back(std::make_unique<EntityKind>());
    kinds.back()->entityKind = kEntityFuel;
    kinds[1]->useCount = 2;
    for (int i = 0; i < 20; ++i) {
        const std::vector<double> weights = {0.0, std::pow(0.75, kinds[1]->useCount), 0.0, 0.0,
                                             std::pow(0.75, kinds[4]->useCount)};
        SubtractiveRandom expected = worldRandom();
        const int want = weightedChoice(weights, expected);
        const int uses = kinds[static_cast<size_t>(want)]->useCount;
        ASSERT_EQ(pickPresentLook(kEntityFuel), want);
        EXPECT_EQ(kinds[static_cast<size_t>(want)]->useCount, uses + 1);
    }
    kinds.erase(kinds.begin() + 3);  // no road-work object left
    EXPECT_EXIT(pickPresentLook(kEntityRoadwork), ::testing::ExitedWithCode(1), "");
}

TEST_F(PresentPlacementTest, SemitrailerModels) {
    // The tanker is the favoured model, and the live player's truck
    // combines with it: 12 x 2 against the plain semitrailer's 1.
    vehicleModelAt(kTankTrailer).techName = "STrailerStorm";
    AI_Player& live = driver("live", kLorry);
    live.kind = kKindLive;
    vehicleModelAt(kLorry).combinations = {kTankTrailer};
    for (int i = 0; i < 10; ++i) {
        const double plain = vehicleModelAt(kTrailer).placementWeight;
        const double storm = vehicleModelAt(kTankTrailer).placementWeight;
        const std::vector<double> weights = {0.0, 0.0, 0.0, plain, storm * 24.0};
        SubtractiveRandom expected = worldRandom();
        const int want = weightedChoice(weights, expected);
        ASSERT_EQ(pickSemitrailerModel(NodeId()), VehicleId(want));
        EXPECT_DOUBLE_EQ(vehicleModelAt(VehicleId(want)).placementWeight, (want == 3 ? plain : storm) * 0.75);
    }
    // At a node, the nearest town decides: one dealing in fuel gets tankers.
    const NodeId nearA = findNodeByName("pos_base_1");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(pickSemitrailerModel(nearA), kTrailer);
    townAt(TownId(0)).flags |= kTownDealsFlaggedGoods;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(pickSemitrailerModel(nearA), kTankTrailer);
    // No semitrailer model at all ends the program.
    vehicleModelAt(kTrailer).vehicleKind = kVehicleLorry;
    vehicleModelAt(kTankTrailer).vehicleKind = kVehicleLorry;
    EXPECT_EXIT(pickSemitrailerModel(NodeId()), ::testing::ExitedWithCode(1), "");
}

TEST_F(PresentPlacementTest, ObstacleObjects) {
    aiStartState().gameMode = 0;
    placeStartPresents();  // targets of a new game; "pos_work_dr_37" is missing
    const PresentId work = firstPresentAt("pos_work_dr_33");
    ASSERT_FALSE(work == noPresent());
    const PresentRecord& p = *presentList().find(work);
    EXPECT_EQ(p.flags, kPresentClassParked | kPresentAtObstacle);
    EXPECT_EQ(p.look, 3);
    EXPECT_EQ(p.since, aiTime());
    // Counted with the parked cars: it took the room of one.
    EXPECT_EQ(count(kPresentParked), 2);
    EXPECT_EXIT(createPresentAtNode(findNodeByName("pos_work_dr_33")), ::testing::ExitedWithCode(1), "");
}

}  // namespace
