// Destinations for players: where each kind is sent, and the trucker's
// way to offers and deliveries.
#include "ai/rules/order_tracing.h"

#include <gtest/gtest.h>

#include "ai/rules/tests/loading_fixture.h"
#include "ai/world/parking_records.h"
#include "ai/world/road_network.h"

namespace {

class OrderTracingTest : public LoadingTest {
protected:
    // The chain, and a road between two nodes that no road joins to it.
    testkit::RoadNetworkBuilder network() const override {
        testkit::RoadNetworkBuilder b = LoadingTest::network();
        b.road(b.node("island_a", {0.0, 5000.0, 0.0}), b.node("island_b", {100.0, 5000.0, 0.0}));
        // A hairpin: from h0 to h2 the road turns back at h1.
        const int h1 = b.node("h1", {100.0, -500.0, 0.0});
        b.road(b.node("h0", {0.0, -500.0, 0.0}), h1);
        b.road(h1, b.node("h2", {0.0, -499.0, 0.0}));
        return b;
    }
    void SetUp() override {
        LoadingTest::SetUp();
        clockRandom().initialize(kWorldSeed);
        // t0 is cut off; t1 offers loads, t2 takes them, t3 is a place to
        // wander to.
        nodeAt(t(0)).flags |= kNodeIsolated | kNodeTownEntry;
        nodeAt(t(1)).flags |= kNodeTownEntry;
        nodeAt(t(2)).flags |= kNodeUnloadEntry;
        nodeAt(t(3)).flags |= kNodeDestination;
    }
    NodeId t(int i) { return node(("t" + std::to_string(i)).c_str()); }
    AI_Player& standingAt(const char* name, int kind, int at) {
        AI_Player& p = driver(name, kLorry);
        p.kind = kind;
        p.setPosition(PositionId(t(at)));
        return p;
    }
    static NodeId routeEnd(const AI_Player& p) { return p.route.empty() ? NodeId() : p.route.back().node; }
};

TEST_F(OrderTracingTest, EachKindHasItsDestinations) {
    AI_Player& ai = standingAt("ai", kKindAI, 3);
    AI_Player& police = standingAt("police", kKindPolice, 0);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(pickDestinationNode(kNodeTownEntry, ai), t(2));
        EXPECT_EQ(pickDestinationNode(0, ai), t(1));  // t0 is isolated
        EXPECT_EQ(pickDestinationNode(kNodeTownEntry, police), t(3));
    }
    ai.syncPending = 0;
    traceToArbitraryDestination(ai.selfId, ai.position);
    EXPECT_EQ(routeEnd(ai), t(1));
    EXPECT_EQ(ai.syncPending, 1);
    // From a town entry a trucker goes to unload.
    AI_Player& loaded = standingAt("loaded", kKindAI, 1);
    traceToArbitraryDestination(loaded.selfId, loaded.position);
    EXPECT_EQ(routeEnd(loaded), t(2));
    traceToArbitraryDestinationNoTurns(police.selfId, police.position);
    EXPECT_EQ(routeEnd(police), t(3));
}

TEST_F(OrderTracingTest, NoReachableDestinationEndsTheProgram) {
    // The only unloading node lies where no road leads: the draws stop.
    AI_Player& p = standingAt("stuck", kKindAI, 3);
    nodeAt(t(2)).flags &= ~kNodeUnloadEntry;
    nodeAt(node("island_b")).flags |= kNodeUnloadEntry;
    EXPECT_EXIT(traceToArbitraryDestination(p.selfId, PositionId(t(1))), ::testing::ExitedWithCode(1), "");
    // No candidate at all.
    nodeAt(t(1)).flags &= ~kNodeTownEntry;
    EXPECT_EXIT(traceToArbitraryDestination(p.selfId, PositionId(t(3))), ::testing::ExitedWithCode(1), "");
}

TEST_F(OrderTracingTest, RoutesThatTurnBackAreTracedAgainTwice) {
    nodeAt(t(3)).flags &= ~kNodeDestination;
    nodeAt(node("h2")).flags |= kNodeDestination;
    AI_Player& police = driver("police", kLorry);
    police.kind = kKindPolice;
    police.setPosition(PositionId(node("h0")));
    // Each route turns back; the third is kept.
    SubtractiveRandom expected = worldRandom();
    for (int i = 0; i < 3; ++i) expected(1);
    traceToArbitraryDestinationNoTurns(police.selfId, police.position);
    EXPECT_EQ(routeEnd(police), node("h2"));
    EXPECT_EQ(worldRandom().firstIndex(), expected.firstIndex());
    EXPECT_EQ(worldRandom().words(), expected.words());
    // A straight route is kept at once.
    police.setPosition(PositionId(node("h1")));
    expected = worldRandom();
    expected(1);
    traceToArbitraryDestinationNoTurns(police.selfId, police.position);
    EXPECT_EQ(routeEnd(police), node("h2"));
    EXPECT_EQ(worldRandom().firstIndex(), expected.firstIndex());
}

TEST_F(OrderTracingTest, ToTheOrderTownAndToATownNode) {
    AI_Player& p = standingAt("carrier", kKindAI, 3);
    EXPECT_EXIT(traceToOrderTown(p.selfId), ::testing::ExitedWithCode(1), "");
    p.truck->cargo = {carried(kCoal, TownId(1), 1.0)};
    traceToOrderTown(p.selfId);
    EXPECT_EQ(routeEnd(p), t(1));  // town B's name node

    traceToOrderNumber(p.selfId, QvIndex(12), 0);
    EXPECT_EQ(routeEnd(p), t(2));
    // No such node: no destination and no report.
    traceToOrderNumber(p.selfId, QvIndex(12), 3);
    EXPECT_TRUE(p.route.empty());
}

TEST_F(OrderTracingTest, OffersBeyondTheNinthNodeAreNeverPicked) {
    AI_Town& a = townAt(TownId(0));
    a.nodes[kOfferSlot].order.reset();
    while (a.nodes.size() < 10) a.nodes.emplace_back();
    a.nodes[9].node = t(0);
    offerAt(0, 9, kCoal, TownId(1));
    AI_Player& p = standingAt("seeker", kKindAI, 3);
    EXPECT_EQ(pickRandomTownOrder(p.selfId, kTownA), -1);
    offerAt(0, 4, kGrain, TownId(1));
    EXPECT_EQ(pickRandomTownOrder(p.selfId, kTownA), 4);
}

TEST_F(OrderTracingTest, SendingForTheClosestOrder) {
    // Town C, nearest to t3, offers coal at its first node.
    offerAt(2, kOfferSlot, kCoal, TownId(0));
    AI_Player& p = standingAt("trucker", kKindAI, 3);
    sendForClosestOrder(p.selfId);
    EXPECT_EQ(p.targetTown, 12);
    EXPECT_EQ(p.targetOrder, static_cast<int>(kOfferSlot));
    EXPECT_EQ(p.state, kStateFetchingOrder);
    EXPECT_EQ(routeEnd(p), t(2));

    // With cargo: to its town.
    p.truck->cargo = {carried(kCoal, TownId(1), 1.0)};
    sendForClosestOrder(p.selfId);
    EXPECT_EQ(p.state, kStateCarryingOrder);
    EXPECT_EQ(routeEnd(p), t(1));

    // Every town marked: the trucker wanders, its state unchanged.
    AI_Player& idle = standingAt("idle", kKindAI, 3);
    for (auto& town : worldTables().towns) town->flags |= kTownOutOfSearches;
    sendForClosestOrder(idle.selfId);
    EXPECT_EQ(idle.state, kStateFree);
    EXPECT_EQ(routeEnd(idle), t(1));

    // Police only wander.
    AI_Player& police = standingAt("police", kKindPolice, 0);
    sendForClosestOrder(police.selfId);
    EXPECT_EQ(routeEnd(police), t(3));
    EXPECT_EQ(police.state, kStateFree);
}

TEST_F(OrderTracingTest, DistanceToTheNearestOccupiedSlot) {
    std::vector<ParkingSlot> slots(3);
    for (int i = 0; i < 3; ++i) slots[static_cast<size_t>(i)].node = t(i);
    EXPECT_EQ(nearestOccupiedSlotDistance(slots[0], slots), 1000000.0);
    slots[2].occupant = addPlayer("parked").selfId;
    EXPECT_DOUBLE_EQ(nearestOccupiedSlotDistance(slots[0], slots), 200.0);
    slots[1].occupant = slots[2].occupant;
    EXPECT_DOUBLE_EQ(nearestOccupiedSlotDistance(slots[0], slots), 100.0);
}

}  // namespace
