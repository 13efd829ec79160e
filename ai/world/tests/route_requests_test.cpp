// Way points and the routes traced to them.
#include "ai/world/route_requests.h"

#include <gtest/gtest.h>

#include "ai/world/player_list.h"
#include "ai/world/road_queries.h"
#include "ai/world/tests/road_world_fixture.h"

namespace {

using testkit::RoadNetworkBuilder;

// A chain c0 .. c4 of 10 m roads and, apart, an island i0 - i1.
class RouteRequestsTest : public RoadWorldTest {
protected:
    void SetUp() override {
        RoadWorldTest::SetUp();
        RoadNetworkBuilder b = RoadNetworkBuilder::chain(5, 10.0);
        const int i0 = b.node("i0", {500, 0, 0}), i1 = b.node("i1", {510, 0, 0});
        b.road(i0, i1);
        load(b);
        AI_Player& record = addPlayer("p");
        record.setPosition(PositionId(c(0)));
        player = record.selfId;
    }
    NodeId c(int i) { return node(("c" + std::to_string(i)).c_str()); }
    AI_Player& p() { return playerRecord(player); }
    PlayerId player;
};

TEST_F(RouteRequestsTest, WayPointsReplaceThoseOfTheirKey) {
    addRouteRequest(player, PositionId(c(3)), 2);
    EXPECT_EQ(p().route.back().node, c(3));
    addRouteRequest(player, PositionId(c(2)), 1);
    // Sorted by key: the route leads to the point of key 2.
    ASSERT_EQ(p().trajectory.size(), 2u);
    EXPECT_EQ(p().trajectory[0].key, 1);
    EXPECT_EQ(p().route.back().node, c(3));
    // The same key twice keeps one point.
    addRouteRequest(player, PositionId(c(4)), 2);
    ASSERT_EQ(p().trajectory.size(), 2u);
    EXPECT_EQ(p().trajectory[1].position.node, c(4));
    EXPECT_EQ(p().route.back().node, c(4));
    // Two neighbours at one node: the later goes.
    addRouteRequest(player, PositionId(c(2)), 2);
    ASSERT_EQ(p().trajectory.size(), 1u);
    EXPECT_EQ(p().trajectory[0].key, 1);
    // The route ended at c4 and is traced anew to c2.
    EXPECT_EQ(p().route.back().node, c(2));
    EXPECT_EQ(p().syncPending, 1);

    // Cancelling retraces to what remains.
    addRouteRequest(player, PositionId(c(4)), 3);
    EXPECT_TRUE(cancelRouteRequest(player, 3));
    EXPECT_EQ(p().route.back().node, c(2));
    EXPECT_FALSE(cancelRouteRequest(player, 3));
    EXPECT_TRUE(p().eraseTrajectoryPointsAtNode(c(2)));
    EXPECT_FALSE(p().eraseTrajectoryPointsAtNode(c(2)));
    addRouteRequest(player, PositionId(c(1)), 1);
    p().clearTrajectory();
    EXPECT_TRUE(p().trajectory.empty());

    // A destination no route reaches: the non-reporting form says so.
    EXPECT_FALSE(tryRouteRequest(player, PositionId(node("i1")), 1));
    EXPECT_TRUE(p().route.empty());
    EXPECT_TRUE(tryRouteRequest(player, PositionId(c(3)), 1));
    EXPECT_EQ(p().route.back().node, c(3));
}

TEST_F(RouteRequestsTest, SetRouteAndReset) {
    const RoadId r = findRoadConnecting(c(1), c(2));
    p().syncPending = 0;
    p().setRoute({Hop(c(2), r), Hop(c(1), RoadId())});
    EXPECT_EQ(p().route[0].flags, kHopAgainstRoad);
    EXPECT_EQ(p().syncPending, 1);

    p().qvId = 40;
    p().syncPending = 0;
    addRouteRequest(player, PositionId(c(4)), 1);
    resetPlayerAtPosition(player, roadPlace(r, 0.5));
    EXPECT_TRUE(link.calls.empty());
    EXPECT_TRUE(p().route.empty());
    EXPECT_TRUE(p().trajectory.empty());
    EXPECT_EQ(p().position.road, r);
    EXPECT_EQ(p().syncPending, 1);
    // A loaded vehicle object is unloaded.
    link.loadedObjects = {40};
    resetPlayerAtPosition(player, PositionId(c(0)));
    EXPECT_EQ(link.calls, (std::vector<std::string>{"unload 40"}));
}

using RouteRequestsDeathTest = RouteRequestsTest;

TEST_F(RouteRequestsDeathTest, RequestsThatCannotBeMet) {
    EXPECT_EXIT(addRouteRequest(player, PositionId(node("i1")), 1), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("Internal error 5676 (-1 0 0 0 0)"), std::string::npos);
    AI_Player& nowhere = addPlayer("nowhere");
    EXPECT_EXIT(addRouteRequest(nowhere.selfId, PositionId(c(1)), 1), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("Internal error 92667"), std::string::npos);
    EXPECT_EXIT(addRouteRequest(player, roadPlace(RoadId(0), 2.0), 1), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("Invalid id PositionId (0 2 0 0 0)"), std::string::npos);
    // A route left empty while way points remain.
    addRouteRequest(player, PositionId(c(3)), 1);
    p().trajectory.insert(p().trajectory.begin(), TrajectoryPoint{PositionId(node("i1")), 0});
    EXPECT_EXIT(cancelRouteRequest(player, 1), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("Internal error 325697"), std::string::npos);
}

}  // namespace
