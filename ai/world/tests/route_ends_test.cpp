// Route ends, the end check, tracing to a drawn node, the competitors'
// retrace and the trial hook.
#include "ai/world/route_ends.h"

#include <gtest/gtest.h>

#include "ai/world/ai_life_cycle.h"
#include "ai/world/player_list.h"
#include "ai/world/road_geometry.h"
#include "ai/world/road_queries.h"
#include "ai/world/route_requests.h"
#include "ai/world/tests/memory_network.h"
#include "ai/world/tests/road_world_fixture.h"

namespace {

using testkit::RoadNetworkBuilder;

// A 3 x 3 grid of 100 m roads (g<column>_<row>) and, far off, an island
// of two nodes that no road of the grid reaches.
class RouteEndsTest : public RoadWorldTest {
protected:
    void SetUp() override {
        RoadWorldTest::SetUp();
        RoadNetworkBuilder b = RoadNetworkBuilder::grid(3, 3, 100.0);
        const int i0 = b.node("i0", {5000, 0, 0}), i1 = b.node("i1", {5100, 0, 0});
        b.road(i0, i1);
        load(b);
    }
    NodeId g(int c, int r) { return node(("g" + std::to_string(c) + "_" + std::to_string(r)).c_str()); }
    AI_Player& player(const char* name, int32_t kind, const PositionId& at) {
        AI_Player& p = addPlayer(name);
        p.kind = kind;
        p.setPosition(at);
        return p;
    }
    RoadId road(NodeId a, NodeId b) { return findRoadConnecting(a, b); }
};

TEST_F(RouteEndsTest, WhereARouteEnds) {
    AI_Player& p = player("p", kKindAI, roadPlace(road(g(0, 0), g(1, 0)), 0.3));
    // No route, on a road: the node nearest to its coordinates.
    EXPECT_EQ(routeEndNode(p.selfId), g(0, 0));
    p.setPosition(PositionId(g(1, 1)));
    EXPECT_EQ(routeEndNode(p), g(1, 1));
    p.route = {Hop(g(1, 1), road(g(1, 1), g(2, 1))), Hop(g(2, 1), RoadId())};
    EXPECT_EQ(routeEndNode(p), g(2, 1));

    // Equally near nodes: the first of the table.
    const NodeId first = std::min(g(0, 0), g(1, 0));
    EXPECT_EQ(findNearestNodeToPoint(dvector3(50, 0, 0)), first);
    EXPECT_EQ(findNearestNodeToPoint(dvector3(5090, 3, 0)), node("i1"));

    // The two route predicates.
    EXPECT_FALSE(isWaitingWithoutRoute(p));
    EXPECT_FALSE(routeEndsAtTarget(p));
    p.setPosition(PositionId(g(2, 1)));
    EXPECT_TRUE(routeEndsAtTarget(p));
    p.route.clear();
    EXPECT_TRUE(routeEndsAtTarget(p));
    EXPECT_FALSE(isWaitingWithoutRoute(p));
    p.flags |= kPlayerWaiting;
    EXPECT_TRUE(isWaitingWithoutRoute(p));
    p.route = {Hop(g(1, 1), road(g(1, 1), g(2, 1))), Hop(g(2, 1), RoadId())};
    p.setPosition(PositionId(g(1, 1)));
    EXPECT_TRUE(routeEndsAtTarget(p));
    EXPECT_FALSE(isWaitingWithoutRoute(p));

    MemoryNetwork none;
    EXPECT_EQ(findNearestNodeToPoint(dvector3()), NodeId(0));
}

TEST_F(RouteEndsTest, TheRouteIsKeptEndingAtTheLastWayPoint) {
    AI_Player& p = player("p", kKindAI, PositionId(g(0, 0)));
    checkRouteEndNode(p.selfId);
    EXPECT_TRUE(p.route.empty());
    addRouteRequest(p.selfId, PositionId(g(2, 2)), kWayPointDestination);
    p.setPosition(roadPlace(road(g(0, 0), g(1, 0)), 0.5));
    // A way point of no node: no report; the player is retraced from where
    // it stands, as it is not at the route's end.
    p.trajectory.back().position = roadPlace(road(g(1, 2), g(2, 2)), 0.5);
    p.syncPending = 0;
    checkRouteEndNode(p.selfId);
    EXPECT_EQ(p.syncPending, 1);
    EXPECT_EQ(p.route.back().node, g(2, 2));
    EXPECT_EQ(p.route.front().road, road(g(0, 0), g(1, 0)));
    EXPECT_EQ(dir.read("aimsg.log"), "");
}

TEST_F(RouteEndsTest, TracingToADrawnNode) {
    for (auto& n : roadNetwork().nodes) n->flags &= ~(kNodeDestination | kNodeTownEntry | kNodeUnloadEntry);
    nodeAt(g(2, 2)).flags |= kNodeDestination;
    nodeAt(g(0, 0)).flags |= kNodeDestination;
    nodeAt(node("i0")).flags |= kNodeDestination;
    nodeAt(node("i1")).flags |= kNodeDestination;
    // The island's nodes are drawn first or later; no route reaches them,
    // so every draw ends at the one reachable destination.
    for (int i = 0; i < 6; ++i) {
        AI_Player& police = player("police", kKindPolice, PositionId(g(0, 0)));
        traceToMatchingNode(police.selfId, g(0, 0));
        EXPECT_EQ(police.route.back().node, g(2, 2));
        EXPECT_EQ(police.trajectory.back().key, kWayPointDestination);
        EXPECT_EQ(police.syncPending, 1);
        erasePlayer(police.selfId);
    }
    // A draw of the island was dropped with the warnings of a way point no
    // route reaches.
    EXPECT_NE(dir.read("warn.log").find("police"), std::string::npos);

    // A trucker at a town's entry goes to an unloading node of another
    // town.
    nodeAt(g(0, 0)).flags |= kNodeTownEntry;
    nodeAt(g(0, 0)).townLink[0] = 0;
    nodeAt(g(0, 1)).flags |= kNodeUnloadEntry;
    nodeAt(g(0, 1)).townLink[0] = 0;
    nodeAt(g(2, 0)).flags |= kNodeUnloadEntry;
    nodeAt(g(2, 0)).townLink[0] = 1;
    AI_Player& trucker = player("trucker", kKindAI, PositionId(g(0, 0)));
    traceToMatchingNode(trucker.selfId, g(0, 0));
    EXPECT_EQ(trucker.route.back().node, g(2, 0));
}

TEST_F(RouteEndsTest, CompetitorsBehindTheDriverCatchUp) {
    AI_Player& live = player("live", kKindLive, roadPlace(road(g(1, 1), g(2, 1)), 0.5));
    live.advancement = -100.0;
    AI_Player& marked = player("marked", kKindAI, PositionId(g(0, 0)));
    AI_Player& plain = player("plain", kKindAI, PositionId(g(0, 2)));
    AI_Player& racing = player("racing", kKindAI, PositionId(g(2, 2)));
    for (AI_Player* p : {&marked, &plain, &racing}) {
        p->competing = 1;
        p->advancement = -500.0;
    }
    marked.retraceMark = 1;
    racing.retraceMark = 1;
    racing.state = kStateRacing;
    addRouteRequest(plain.selfId, PositionId(g(2, 2)), kWayPointTarget);
    double difference = 0.0;
    EXPECT_TRUE(compareAdvanceWithLivePlayer(marked, difference));
    EXPECT_EQ(difference, 400.0);

    retraceAllCompetitors();
    ASSERT_EQ(marked.trajectory.size(), 1u);
    EXPECT_EQ(marked.trajectory[0].key, kWayPointTarget);
    EXPECT_TRUE(marked.trajectory[0].position.samePlace(live.position));
    EXPECT_TRUE(plain.trajectory.empty());
    EXPECT_TRUE(racing.trajectory.empty());
    EXPECT_TRUE(marked.flags & kPlayerCompeting);

    // Not competing: left alone.
    AI_Player& outsider = player("outsider", kKindAI, PositionId(g(0, 2)));
    addRouteRequest(outsider.selfId, PositionId(g(2, 2)), kWayPointTarget);
    retraceCompetitorRegular(outsider.selfId);
    EXPECT_EQ(outsider.trajectory.size(), 1u);

    // The driver ahead no more: the mark does not matter.
    live.advancement = -600.0;
    EXPECT_FALSE(compareAdvanceWithLivePlayer(marked, difference));
    retraceCompetitorRegular(marked.selfId);
    EXPECT_TRUE(marked.trajectory.empty());
}

TEST_F(RouteEndsTest, TheTrialHook) {
    AI_Player& live = player("live", kKindLive, PositionId(g(0, 0)));
    live.state = kStateRacing;
    aiStartState().gameMode = 0;
    markFirstTrialPassing(1);
    EXPECT_EQ(live.checkPointsPassed, 0);
    aiStartState().gameMode = 2;
    markFirstTrialPassing(2);
    EXPECT_EQ(live.checkPointsPassed, 0);
    markFirstTrialPassing(1);
    EXPECT_EQ(live.checkPointsPassed, 1);
    aiStartState().gameMode = 0;
}

using RouteEndsDeathTest = RouteEndsTest;

TEST_F(RouteEndsDeathTest, ImpossibleEndsAndDestinations) {
    AI_Player& p = player("p", kKindAI, PositionId(g(0, 0)));
    addRouteRequest(p.selfId, PositionId(g(2, 2)), kWayPointDestination);
    p.trajectory.back().position = PositionId(g(1, 1));
    EXPECT_EXIT(checkRouteEndNode(p.selfId), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("Internal error 0753"), std::string::npos);

    for (auto& n : roadNetwork().nodes) n->flags &= ~kNodeDestination;
    nodeAt(node("i1")).flags |= kNodeDestination;
    AI_Player& police = player("police", kKindPolice, PositionId(g(0, 0)));
    EXPECT_EXIT(traceToMatchingNode(police.selfId, g(0, 0)), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("Can not find node to trace to police"), std::string::npos);
}

}  // namespace
