// Placing game-driven players from their reported matrices: the limited
// placement and its fall-backs, road changes, the navigator place, the
// retrace of a strayed player, and a 2 km drive under a bridge.
#include "ai/world/player_placement.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ai/rules/reported_places.h"
#include "ai/world/parking_records.h"
#include "ai/world/player_list.h"
#include "ai/world/position_search.h"
#include "ai/world/road_geometry.h"
#include "ai/world/road_queries.h"
#include "ai/world/route_requests.h"
#include "ai/world/tests/node_pass_recorder.h"
#include "ai/world/tests/road_world_fixture.h"
#include "ai/world/world_registries.h"

namespace {

using testkit::RoadNetworkBuilder;

qvMatrix at(const dvector3& v) {
    return qvMatrix({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, toQvVector(v));
}

// Room "a": a ground road A -> B -> C along x (100 m each); the route then
// climbs to D and runs back over a bridge E -> F that crosses the ground
// road at x = 150, 6 m up. A road of the room that no route takes runs at
// y = 60, 5 m up.
class PlacementTest : public RoadWorldTest {
protected:
    void SetUp() override {
        RoadWorldTest::SetUp();
        RoadNetworkBuilder b;
        b.room("a");
        const int a = b.node("A", {0, 0, 0}), bb = b.node("B", {100, 0, 0}), c = b.node("C", {200, 0, 0});
        const int d = b.node("D", {200, 40, 6}), e = b.node("E", {150, 40, 6}),
                  f = b.node("F", {150, -40, 6});
        b.road(a, bb, 10).road(bb, c, 10).road(c, d, 4).road(d, e, 5).road(e, f, 8);
        const int p = b.node("P", {0, 60, 5}), q = b.node("Q", {300, 60, 5});
        b.road(p, q, 30);
        b.room("other");
        b.node("far", {5000, 5000, 0});
        load(b);
        AI_Player& record = addPlayer("driven");
        record.kind = kKindAI;
        record.flags = kPlayerDrivenByGame;
        record.setPosition(PositionId(node("A")));
        player = record.selfId;
        addRouteRequest(player, PositionId(node("F")), 1);
    }
    AI_Player& driven() { return playerRecord(player); }
    RoadId road(const char* from, const char* to) { return findRoadConnecting(node(from), node(to)); }
    PositionId onRoad(const char* from, const char* to, double offsetAlong) {
        // The polylines are of equal pieces: offset t of the road is piece
        // floor(t * n) at the rest.
        const AI_Road& r = roadAt(road(from, to));
        const int pieces = r.curve(0).segmentCount();
        PositionId p = roadPlace(r.index, offsetAlong * pieces - std::floor(offsetAlong * pieces),
                                 static_cast<int>(std::floor(offsetAlong * pieces)));
        return p;
    }
    RoomId roomA() { return findRoomId("a"); }
    PlayerId player;
};

TEST_F(PlacementTest, TheRouteRunsUnderItsOwnBridge) {
    ASSERT_EQ(driven().route.size(), 6u);
    EXPECT_EQ(driven().route.back().node, node("F"));
}

TEST_F(PlacementTest, LimitedPlacementAndItsFallBacks) {
    // Near the current place: accepted.
    driven().setPosition(onRoad("B", "C", 0.45));
    setPlayerPosition(player, dvector3(150, 1, 0), true);
    EXPECT_EQ(driven().position.road, road("B", "C"));
    EXPECT_NEAR(driven().coordinates.x, 150.0, 1e-9);

    // The simulation had the player on the bridge; the vehicle is 6 m
    // below it and 1 m aside, on the ground road. The bridge place is
    // rejected and the whole route decides.
    driven().setPosition(onRoad("E", "F", 0.5));
    setPlayerPosition(player, dvector3(151, 0, 0), true);
    EXPECT_EQ(driven().position.road, road("B", "C"));
    EXPECT_NEAR(driven().coordinates.x, 151.0, 1e-9);

    // 60 m from everything in the window: the whole route decides.
    driven().setPosition(onRoad("E", "F", 0.5));
    setPlayerPosition(player, dvector3(10, 0, 0), true);
    EXPECT_EQ(driven().position.road, road("A", "B"));

    // A one-hop route: its node, wherever the point.
    driven().route = {Hop(node("C"), RoadId())};
    setPlayerPosition(player, dvector3(40, 1, 0), true);
    EXPECT_TRUE(driven().position.samePlace(PositionId(node("C"))));
}

TEST_F(PlacementTest, ARoadChangeIsToldToTheRaceRules) {
    driven().setPosition(onRoad("A", "B", 0.95));
    const dvector3 before = driven().coordinates;
    NodePassRecorder recorder;
    setPlayerPosition(player, dvector3(104, 0, 0), true);
    ASSERT_EQ(driven().position.road, road("B", "C"));
    const std::vector<NodePass> passes = NodePassRecorder::passes();
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].player, player);
    EXPECT_EQ(passes[0].node, node("B"));
    EXPECT_EQ(passes[0].direction, driven().coordinates - before);
    // Along the same road: nothing.
    setPlayerPosition(player, dvector3(110, 0, 0), true);
    EXPECT_EQ(NodePassRecorder::passes().size(), 1u);
}

TEST_F(PlacementTest, MatrixReports) {
    driven().setPosition(onRoad("A", "B", 0.5));
    setPlayerPosition(player, at(dvector3(60, 1, 0)));
    EXPECT_NEAR(driven().coordinates.x, 60.0, 1e-9);
    EXPECT_EQ(driven().orientation[9], 60.0);
    EXPECT_EQ(driven().orientation[10], 1.0);

    // A waiting player without a route keeps its place.
    AI_Player& waiting = addPlayer("waiting");
    waiting.flags = kPlayerDrivenByGame | kPlayerWaiting;
    waiting.setPosition(PositionId(node("B")));
    setPlayerPosition(waiting.selfId, at(dvector3(7, 8, 9)));
    EXPECT_TRUE(waiting.position.samePlace(PositionId(node("B"))));
    EXPECT_EQ(waiting.orientation[11], 9.0);

    // A matrix that is not finite is refused, the place kept.
    const PositionId kept = driven().position;
    setPlayerPosition(player, at(dvector3(std::nan(""), 0, 0)));
    EXPECT_TRUE(driven().position.samePlace(kept));
    EXPECT_EQ(driven().orientation[9], 60.0);
    EXPECT_NE(dir.read("aimsg.log").find("Position reported is not finite driven"), std::string::npos);

    // The human driver: the navigator place copies the place while there is
    // a route; without one the nearest curve of the room that the search
    // does not skip. A dealer is put back at its parking place.
    AI_Player& live = addPlayer("live");
    live.kind = kKindLive;
    live.flags = kPlayerDrivenByGame;
    live.setPosition(onRoad("A", "B", 0.2));
    setPlayerPosition(roomA(), live.selfId, at(dvector3(30, 59, 5)));
    EXPECT_EQ(live.position.road, road("P", "Q"));
    EXPECT_TRUE(live.navigatorPosition.samePlace(live.position));
    live.route = {Hop(node("A"), road("A", "B")), Hop(node("B"), RoadId())};
    live.setPosition(onRoad("A", "B", 0.2));
    setPlayerPosition(roomA(), live.selfId, at(dvector3(30, 59, 5)));
    EXPECT_EQ(live.position.road, road("A", "B"));
    EXPECT_TRUE(live.navigatorPosition.samePlace(live.position));
    AI_Player& dealer = addPlayer("dealer");
    dealer.kind = kKindDealer;
    dealer.flags = kPlayerDrivenByGame;
    dealer.setPosition(onRoad("A", "B", 0.2));
    auto parking = std::make_unique<AI_Parking>();
    parking->slots.emplace_back().node = node("A");
    worldTables().parkings.push_back(std::move(parking));
    dealer.parkingId = 0;
    dealer.parkingSlot = 0;
    setPlayerPosition(dealer.selfId, at(dvector3(20, 0, 0)));
    // The live player's navigator ran: silent, as nothing is navigable.
    EXPECT_EQ(live.navigatorHint, 0);
    // The dealer stands at its slot again, on the road leaving it.
    EXPECT_EQ(dealer.position.road, road("A", "B"));
    EXPECT_NEAR(dealer.coordinates.x, 0.0, 1e-9);
}

TEST_F(PlacementTest, AStrayedPlayerIsRetracedOnlyAwayFromEveryRoadOfItsRoom) {
    struct Case {
        const char* what;
        dvector3 reported;
        bool retraced;
    };
    const Case cases[] = {
        {"60 m from every road", {50, -60, 0}, true},
        {"10 m from a road 5 m above it", {50, 60 - std::sqrt(75.0), 0}, true},
        {"2 m from a road of the room", {50, 58, 5}, false},
        {"on the route", {50, 1, 0}, false},
    };
    for (const Case& k : cases) {
        driven().setPosition(onRoad("A", "B", 0.5));
        driven().syncPending = 0;
        setPlayerPosition(roomA(), player, at(k.reported));
        EXPECT_EQ(driven().syncPending != 0, k.retraced) << k.what;
        EXPECT_EQ(driven().route.back().node, node("F")) << k.what;
    }
    // Without a room nothing is known of the roads around: no retrace.
    driven().syncPending = 0;
    setPlayerPosition(RoomId(), player, at(dvector3(50, -60, 0)));
    EXPECT_EQ(driven().syncPending, 0);
}

using PlacementDeathTest = PlacementTest;

TEST_F(PlacementDeathTest, AReportForAPlayerTheSimulationDrivesEndsTheProgram) {
    driven().flags = 0;
    EXPECT_EXIT(setPlayerPosition(player, at(dvector3(1, 0, 0))), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(
        dir.read("aimsg.log").find("An attempt was made to set position for a player that is X-controlled"),
        std::string::npos);
}

// 2 km of ground road in 100 m pieces, then back over a bridge that
// crosses it at x = 1000, 6 m up.
class DriveTest : public RoadWorldTest {};

TEST_F(DriveTest, APlayerFollowsItsRouteUnderTheBridgeAndIsRetracedWhenItStrays) {
    RoadNetworkBuilder b;
    b.room("drive");
    for (int i = 0; i <= 20; ++i) b.node("g" + std::to_string(i), {i * 100.0, 0, 0});
    for (int i = 0; i < 20; ++i) b.road(i, i + 1, 10);
    const int up = b.node("up", {2000, 300, 3}), over = b.node("over", {1000, 300, 6});
    const int down = b.node("down", {1000, -300, 6}), end = b.node("end", {0, -300, 0});
    b.road(20, up, 6).road(up, over, 10).road(over, down, 12).road(down, end, 10);
    load(b);

    AI_Player& driver = addPlayer("driver");
    driver.kind = kKindAI;
    driver.flags = kPlayerDrivenByGame;
    driver.setPosition(PositionId(node("g0")));
    addRouteRequest(driver.selfId, PositionId(node("end")), 1);
    const RoadId bridge = findRoadConnecting(node("over"), node("down"));
    const RoomId room = findRoomId("drive");

    // Up to 10 m before the end of the ground road, where the route turns
    // into the climb.
    for (int step = 1; step < 200; ++step) {
        const dvector3 v(step * 10.0, std::sin(step * 0.7), 0.3 * std::cos(step * 1.3));
        setPlayerPosition(room, driver.selfId, at(v));
        const PositionId& p = driver.position;
        ASSERT_NE(p.road, bridge) << step;
        const dvector3 placed = positionCoordinates(p);
        ASSERT_NEAR(placed.x, v.x, 1e-6) << step;
        ASSERT_EQ(placed.y, 0.0) << step;
        ASSERT_GE(p.road.value, 0);
        ASSERT_EQ(driver.syncPending, step == 1 ? 1 : 0) << step;
        driver.syncPending = 0;
    }
    EXPECT_EQ(driver.position.road, findRoadConnecting(node("g19"), node("g20")));

    // 60 m off the road, away from every road of the room: traced anew,
    // still to the end.
    setPlayerPosition(room, driver.selfId, at(dvector3(1990, -60, 0)));
    EXPECT_EQ(driver.syncPending, 1);
    EXPECT_EQ(driver.route.back().node, node("end"));
    EXPECT_NEAR(positionCoordinates(driver.position).x, 1990.0, 1e-6);
}

}  // namespace
