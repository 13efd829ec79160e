// Moves along roads, routes and for players; the hop search; distances and
// weighted lengths along a road.
#include "ai/world/road_moves.h"

#include <gtest/gtest.h>

#include "ai/world/player_list.h"
#include "ai/world/road_geometry.h"
#include "ai/world/road_queries.h"
#include "ai/world/route_dump.h"
#include "ai/world/tests/node_pass_recorder.h"
#include "ai/world/tests/road_world_fixture.h"
#include "testkit/road_file_writer.h"

namespace {

using testkit::RoadNetworkBuilder;

// Moves places and players over small worlds loaded from road files and checks where they stop,
// how much distance is left and what gets reported. The distance goes in by reference: a move
// spends it and leaves the unspent rest, so tests set it anew before reusing it. Chain roads are
// 10 m long, so an offset of 0.5 means 5 m. Later tests write their own road file and load it
// before looking up roads. Cases that end the program come last; they run in a child process, and
// the parent then reads the logs it left in the test folder.
class ChainMovesTest : public ChainWorldTest {
protected:
    // Constructed with the fixture, so it exists before SetUp loads the world. The tests read the
    // passes through the static NodePassRecorder::passes(), not through this object.
    NodePassRecorder recorder;
};

TEST_F(ChainMovesTest, AlongOneRoad) {
    struct Case {
        const char* what;
        PositionId from;
        // Signed along the direction of travel: negative backs up, which for a place against the
        // road raises the offset.
        double d;
        double offset;
        // An empty id means that the move ended inside the road.
        NodeId node;
        double rest;
    };
    // With no route to follow, a move stops at the road's end. 30 m from offset 0 spends 10 m
    // reaching c1 and returns 20; 8 m backwards from 0.5 spends 5 m and returns -3, keeping its
    // sign.
    const Case cases[] = {
        {"30 m from 10 m before the end", roadPlace(r[0], 0.0), 30.0, 1.0, c(1), 20.0},
        {"the same against the road", roadPlace(r[0], 1.0, 0, 0, kPositionAgainstRoad), 30.0, 0.0, c(0),
         20.0},
        {"inside the road", roadPlace(r[0], 0.2), 5.0, 0.7, NodeId(), 0.0},
        {"backwards inside", roadPlace(r[0], 0.7), -5.0, 0.2, NodeId(), 0.0},
        {"backwards past the start", roadPlace(r[0], 0.5), -8.0, 0.0, c(0), -3.0},
        {"backwards against the road", roadPlace(r[0], 0.5, 0, 0, kPositionAgainstRoad), -8.0, 1.0, c(1),
         -3.0},
    };
    for (const Case& k : cases) {
        // A copy, because the call overwrites the distance with the rest and the table is const.
        double d = k.d;
        const PositionId p = advancePosition(k.from, d, 0);
        EXPECT_NEAR(p.offset, k.offset, 1e-12) << k.what;
        EXPECT_EQ(p.node, k.node) << k.what;
        EXPECT_NEAR(d, k.rest, 1e-12) << k.what;
        // Backing up does not turn the place round: the direction flag stays as given.
        EXPECT_EQ(p.flags, k.from.flags) << k.what;
    }
    // No distance: the place as it was, its node included.
    double none = 0.0;
    // This place carries the node c1 as well as offset 1, so a move of nothing that dropped the
    // node would show here.
    const PositionId end = roadEndPosition(roadAt(r[0]));
    EXPECT_TRUE(advancePosition(end, none, 0).samePlace(end));
}

TEST_F(ChainMovesTest, AlongARoute) {
    Route route = chainRoute();
    // Across two nodes to the middle of the last road.
    double d = 20.0;
    // 5 m to c1, 10 m over r[1] and 5 m into r[2] make the 20; hop 2 is the index of r[2] in the
    // route.
    PositionId p = advancePosition(route, roadPlace(r[0], 0.5), d);
    EXPECT_EQ(p.road, r[2]);
    EXPECT_NEAR(p.offset, 0.5, 1e-12);
    EXPECT_EQ(p.hop, 2);
    EXPECT_EQ(d, 0.0);
    // To the route's last node, with the rest returned.
    d = 20.0;
    // Goes on from the place just returned: 5 m remain to c3, so 15 of the 20 come back.
    p = advancePosition(route, p, d);
    EXPECT_EQ(p.node, c(3));
    EXPECT_NEAR(d, 15.0, 1e-12);
    // Backwards from the first road: stops at the first node.
    d = -20.0;
    p = advancePosition(route, roadPlace(r[0], 0.5), d);
    EXPECT_EQ(p.node, c(0));
    EXPECT_NEAR(d, -15.0, 1e-12);
    // Backwards across nodes.
    d = -12.0;
    // 5 m back to c2, then 7 m back along r[1] from its end, which is offset 0.3.
    p = advancePosition(route, roadPlace(r[2], 0.5), d);
    EXPECT_EQ(p.road, r[1]);
    EXPECT_NEAR(p.offset, 0.3, 1e-12);
    EXPECT_EQ(d, 0.0);
    // No distance, and a route of one hop.
    d = 0.0;
    EXPECT_TRUE(advancePosition(route, roadPlace(r[1], 0.4), d).samePlace(roadPlace(r[1], 0.4)));
    // A hop without a road leaves nothing to travel: the answer is its node, with the whole
    // distance unspent, although the place given lay on r[1].
    Route single{Hop(c(2), RoadId())};
    d = 7.0;
    p = advancePosition(single, roadPlace(r[1], 0.4), d);
    EXPECT_EQ(p.road, RoadId());
    EXPECT_EQ(p.node, c(2));
    EXPECT_EQ(d, 7.0);
}

TEST_F(ChainMovesTest, APlayerReportsTheNodesItCrosses) {
    AI_Player& player = addPlayer("mover");
    player.route = chainRoute();
    player.setPosition(roadPlace(r[0], 0.5));
    double d = 20.0;
    advancePlayer(player.selfId, d);
    EXPECT_EQ(player.position.road, r[2]);
    EXPECT_NEAR(player.position.offset, 0.5, 1e-12);
    // The stored place has no hop index, unlike the one advancePosition returns for a route.
    EXPECT_EQ(player.position.hop, -1);
    // The coordinates are updated together with the place: r[2] starts at x = 20, and 5 m further
    // is 25.
    EXPECT_EQ(player.coordinates, dvector3(25, 0, 0));
    const std::vector<NodePass> passes = NodePassRecorder::passes();
    // Stops the test here on a wrong count, since the next lines index the vector.
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0].node, c(1));
    EXPECT_EQ(passes[1].node, c(2));
    for (const NodePass& pass : passes) {
        EXPECT_EQ(pass.player, player.selfId);
        EXPECT_EQ(pass.direction, dvector3());
    }
    // Without messages nothing is reported and the record is not moved.
    d = -20.0;
    // The last argument turns the messages off. The place is returned and the caller must store
    // it; the 20 m back end at r[0], 0.5, while the player's record stays on r[2].
    const PositionId back = advancePosition(player.selfId, player.position, d, false);
    EXPECT_EQ(back.road, r[0]);
    EXPECT_EQ(back.hop, 0);
    EXPECT_EQ(player.position.road, r[2]);
    EXPECT_EQ(NodePassRecorder::passes().size(), 2u);
}

// The move needs 5 m to reach c1, where the next hop names the same road again. It stops at that
// node, writes the route to the dump file and sets the remaining 3 m to zero, and the program goes
// on, unlike with the broken routes below.
TEST_F(ChainMovesTest, ARouteTurningBackOntoItsRoadIsDumpedAndTheMoveDropped) {
    Route route = {Hop(c(0), r[0]), Hop(c(1), r[0]), Hop(c(2), RoadId())};
    double d = 8.0;
    const PositionId p = advancePosition(route, roadPlace(r[0], 0.5), d);
    EXPECT_EQ(p.node, c(1));
    EXPECT_EQ(p.road, r[0]);
    EXPECT_EQ(d, 0.0);
    // The dump numbers roads by their place in the road table, where the chain's last road comes
    // first, so r[0] shows as road 2.
    EXPECT_EQ(dir.read(kIllegalHopsDump),
              "c0 0  0x1 ( c0 <- $$$_road_2 -> c1 )\n"
              "c1 0  0x1 ( c0 <- $$$_road_2 -> c1 )\n"
              "c2 0 (NULL)\n");
}

TEST_F(ChainMovesTest, FindPosition) {
    // c0 and r[1] both occur twice, so the hint can decide between them. The route could not be
    // travelled, as r[1] does not touch c0; the search does not mind.
    const Route route = {Hop(c(0), r[0]), Hop(c(1), r[1]), Hop(c(0), r[1]), Hop(c(1), RoadId())};
    struct Case {
        PositionId p;
        int hint;
        int hop;
    };
    const PositionId onR1 = roadPlace(r[1], 0.5);
    const PositionId elsewhere = roadPlace(r[2], 0.5);
    PositionId elsewhereAtNode = elsewhere;
    elsewhereAtNode.node = c(1);
    // The search starts at the hint and, finding nothing up to the end, falls back to the first
    // match: c0 stands at hops 0 and 2, so hint 1 gives 2 and hint 3 gives 0. A place whose road
    // is not on the route can still match by its node.
    const Case cases[] = {
        {PositionId(c(0)), -1, 0},
        {PositionId(c(0)), 1, 2},
        {PositionId(c(0)), 3, 0},
        {onR1, -1, 1},
        {onR1, 2, 2},
        {onR1, 3, 1},
        {elsewhereAtNode, -1, 1},
        {elsewhere, -1, -1},
        {PositionId(c(3)), 0, -1},
    };
    for (const Case& k : cases) {
        PositionId p = k.p;
        // The hint travels in the place's own hop field.
        p.hop = k.hint;
        EXPECT_EQ(findPosition(route, p), k.hop) << positionText(p) << " hint " << k.hint;
    }
}

TEST_F(ChainMovesTest, DistancesAlongARoad) {
    const AI_Road& road = roadAt(r[1]);
    const PositionId a = roadPlace(r[1], 0.25);
    EXPECT_EQ(roadDistance(road, a, a), 0.0);
    // A place with a node and no road counts as that end of the road, so c1 and c2 lie 10 m apart.
    EXPECT_DOUBLE_EQ(roadDistance(road, PositionId(c(1)), PositionId(c(2))), 10.0);
    EXPECT_DOUBLE_EQ(roadDistance(road, PositionId(c(2)), a), 7.5);
    EXPECT_DOUBLE_EQ(roadDistance(road, roadPlace(r[1], 0.75), a), 5.0);
}

class TwoCurveRoadTest : public RoadWorldTest {};

TEST_F(TwoCurveRoadTest, DistancesAndWeightsOverCurves) {
    // One road of two curves meeting at a plain joint: 30 m of class 2
    // closed along the road, then 20 m of class 3.
    testkit::RoadSegmentSpec first, second;
    // Loaded from the file, this attribute closes the curve along the road, which shows below as
    // the factor 10000.
    first.attributes = 0x08;
    first.segmentClass = 2;
    first.points = {{0, 0, 0}, {30, 0, 0}};
    second.segmentClass = 3;
    // Two pieces of 10 m, so curve 1, segment 1, offset 0.5 lies at 30 + 10 + 5 = 45 m.
    second.points = {{30, 0, 0}, {40, 0, 0}, {50, 0, 0}};
    testkit::RoadFileWriter("M")
        .room("r")
        .node("a", {0, 0, 0})
        .node("b", {50, 0, 0})
        .segment(first)
        .segment(second)
        .save("ENV/m.way");
    loadWorld();
    AI_Road& road = roadAt(RoadId(0));
    ASSERT_EQ(road.curveCount(), 2);
    const PositionId p = roadPlace(road.index, 0.5);        // 15 m
    const PositionId q = roadPlace(road.index, 0.5, 1, 1);  // 45 m
    EXPECT_DOUBLE_EQ(roadDistance(road, p, q), 30.0);
    EXPECT_DOUBLE_EQ(roadDistance(road, q, p), 30.0);
    // Along the road the first curve is closed under metric 0.
    EXPECT_DOUBLE_EQ(weightedRoadDistance(0, road, p, q), 15 * 1.5 * 10000 + 15 * 2.0);
    // From q to p the travel is against the road, where the closure does not count: 22.5 + 30 =
    // 52.5.
    EXPECT_DOUBLE_EQ(weightedRoadDistance(0, road, q, p), 15 * 1.5 + 15 * 2.0);
    // Metric 1 ignores closures, but the class weights still apply.
    EXPECT_DOUBLE_EQ(weightedRoadDistance(1, road, p, q), 15 * 1.5 + 15 * 2.0);

    // The last argument is the direction, 0 along the road and 1 against it. Each curve adds its
    // length times its weight: 450000 + 40 here, 45 + 40 in the open direction.
    EXPECT_DOUBLE_EQ(weightedRoadLength(0, road, 0), 30 * 1.5 * 10000 + 20 * 2.0);
    EXPECT_DOUBLE_EQ(weightedRoadLength(0, road, 1), 30 * 1.5 + 20 * 2.0);
    EXPECT_DOUBLE_EQ(weightedRoadLength(1, road, 0), 30 * 1.5 + 20 * 2.0);
    // Cached per metric and direction until forgotten.
    road.curves[0]->flags = 0;
    // The closure is gone from the curve, yet the old length is returned. Code that changes flags
    // or classes has to forget the cached lengths to be heard.
    EXPECT_DOUBLE_EQ(weightedRoadLength(0, road, 0), 30 * 1.5 * 10000 + 20 * 2.0);
    forgetWeightedLengths(0);
    EXPECT_DOUBLE_EQ(weightedRoadLength(0, road, 0), 30 * 1.5 + 20 * 2.0);
}

TEST(CurveCostWeight, ClassesAndClosures) {
    struct Case {
        int curveClass;
        uint32_t flags;
        int metric;
        int direction;
        double weight;
    };
    // The class gives the base weight and a closure in the direction asked multiplies it by 10000:
    // class 2 closed along the road weighs 15000 along it and still 1.5 against it.
    const Case cases[] = {
        {0, 0, 0, 0, 1.0},
        {1, 0, 0, 0, 1.0},
        {2, 0, 0, 0, 1.5},
        {3, 0, 0, 1, 2.0},
        {1, kCurveClosedBothWays, 0, 0, 10000.0},
        {1, kCurveClosedBothWays, 0, 1, 10000.0},
        {1, kCurveClosedBothWays, 1, 0, 1.0},
        {2, kCurveClosedAlong, 0, 0, 15000.0},
        {2, kCurveClosedAlong, 0, 1, 1.5},
        {3, kCurveClosedAgainst, 0, 1, 20000.0},
        {3, kCurveClosedAgainst, 7, 1, 20000.0},  // any metric but 1 weighs closures
    };
    for (const Case& k : cases) {
        auto curve = BlineCurve::fromPoints({{0, 0, 0}, {1, 0, 0}});
        curve->curveClass = k.curveClass;
        curve->flags = k.flags;
        // Compared exactly: these weights and their products have no rounding error in a double.
        EXPECT_EQ(curveCostWeight(k.metric, k.direction, *curve), k.weight)
            << k.curveClass << " " << k.flags << " " << k.metric << " " << k.direction;
    }
}

class TriangleMovesTest : public RoadWorldTest {};

TEST_F(TriangleMovesTest, ARouteEnteringARoadAtItsEndTravelsItReversed) {
    // A -> C first, so the walk from A reaches C before B: the roads are
    // B -> A, C -> B and A -> C.
    RoadNetworkBuilder net;
    const int a = net.node("A", {0, 0, 0});
    const int b = net.node("B", {100, 0, 0});
    const int c = net.node("C", {100, 100, 0});
    net.road(a, c).road(a, b).road(c, b);
    load(net);
    const RoadId r1 = findRoadConnecting(node("A"), node("B"));
    const RoadId r2 = findRoadConnecting(node("B"), node("C"));
    // The test rests on this direction; were the road to run B -> C, nothing would be reversed.
    ASSERT_EQ(roadAt(r2).startNode->name(), "C");
    Route route = {Hop(node("A"), r1), Hop(node("B"), r2), Hop(node("C"), RoadId())};
    // r1 runs B -> A, so its end is A, and leaving A means going against it.
    PositionId start = roadEndPosition(roadAt(r1));
    start.flags = kPositionAgainstRoad;
    double d = 130.0;
    // 100 m reach B and 30 m remain. B is the end of r2, so the place enters at offset 1 and comes
    // down to 0.7. No hop was given a direction flag; the turn follows from the road's ends.
    const PositionId p = advancePosition(route, start, d);
    EXPECT_EQ(p.road, r2);
    EXPECT_EQ(p.flags, kPositionAgainstRoad);
    EXPECT_NEAR(p.offset, 0.7, 1e-12);
    EXPECT_EQ(p.hop, 1);
    EXPECT_EQ(d, 0.0);
}

TEST_F(TriangleMovesTest, APlayerOnSplinesContinuesReversedAcrossANode) {
    // Three towns on a triangle of two splines and a polyline, one room.
    testkit::RoadFileWriter roads("TRIANGLE");
    roads.room("triangle_room");
    roads.node("town_north", {0, 2000, 0});
    roads.node("town_east", {1800, -800, 0});
    roads.node("town_west", {-1800, -800, 0});
    roads.spline({{0, 2000, 0}, {600, 1500, 0}, {1400, 200, 0}, {1800, -800, 0}});
    roads.spline({{1800, -800, 0}, {800, -1000, 0}, {-800, -1000, 0}, {-1800, -800, 0}});
    roads.polyline({{-1800, -800, 0}, {-1200, 200, 0}, {-600, 1200, 0}, {0, 2000, 0}});
    ASSERT_TRUE(roads.save("ENV/triangle.way"));
    loadWorld();
    NodePassRecorder recorder;
    const NodeId north = node("town_north"), west = node("town_west"), east = node("town_east");
    const RoadId northWest = findRoadConnecting(north, west);
    const RoadId westEast = findRoadConnecting(west, east);
    // Both roads run the other way round the triangle.
    ASSERT_EQ(roadAt(northWest).endNode->index, north);
    ASSERT_EQ(roadAt(westEast).endNode->index, west);

    AI_Player& player = addPlayer("driver");
    player.route = {Hop(north, northWest), Hop(west, westEast), Hop(east, RoadId())};
    // 10 m before the west town, going there.
    const double firstPiece = distance(dvector3(-1800, -800, 0), dvector3(-1200, 200, 0));
    // An offset is a share of one segment, not of the whole road, hence the division by the length
    // of the piece that touches the west town.
    player.setPosition(roadPlace(northWest, 10.0 / firstPiece, 0, 0, kPositionAgainstRoad));
    double d = 25.0;
    advancePlayer(player.selfId, d);
    EXPECT_EQ(d, 0.0);
    EXPECT_EQ(player.position.road, westEast);
    EXPECT_EQ(player.position.flags, kPositionAgainstRoad);
    EXPECT_EQ(player.position.node, NodeId());
    // 25 m less the 10 before the town leaves 15. It is measured back from the node because the
    // offset on a spline has no simple value to compare with.
    EXPECT_NEAR(roadDistance(roadAt(westEast), player.position, PositionId(west)), 15.0, 1e-6);
    ASSERT_EQ(NodePassRecorder::passes().size(), 1u);
    EXPECT_EQ(NodePassRecorder::passes()[0].node, west);
}

using ChainMovesDeathTest = ChainMovesTest;

TEST_F(ChainMovesDeathTest, BrokenRoutesAndStalePlayersEndTheProgram) {
    // r[2] joins c2 and c3, so it cannot be entered from c1. The 8 m matter: a move of under 5 m
    // would end before reaching that hop.
    Route broken = {Hop(c(0), r[0]), Hop(c(1), r[2]), Hop(c(3), RoadId())};
    double d = 8.0;
    EXPECT_EXIT(advancePosition(broken, roadPlace(r[0], 0.5), d), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("Incorrect hops sequence 1"), std::string::npos);
    EXPECT_NE(dir.read(kIllegalHopsDump).find("c1 0  0x1 ( c2 <- $$$_road_0 -> c3 )"), std::string::npos);
    // The same fault met backwards: 5 m back lead to c1, and the hop before it names a road that
    // does not touch c1. The number in the message tells the two checks apart.
    Route brokenBack = {Hop(c(0), r[2]), Hop(c(1), r[1]), Hop(c(2), RoadId())};
    d = -8.0;
    EXPECT_EXIT(advancePosition(brokenBack, roadPlace(r[1], 0.5), d), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("Incorrect hops sequence 4"), std::string::npos);

    // Keeps the id by value, because the player's record does not outlive the erasing.
    const PlayerId gone = addPlayer("gone").selfId;
    erasePlayer(gone);
    EXPECT_EXIT(advancePosition(gone, roadPlace(r[0], 0.5), d, true), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("Invalid id PlayerId ()"), std::string::npos);

    // c3 is not an end of r[0], so no distance along that road can be given.
    EXPECT_EXIT(roadDistance(roadAt(r[0]), PositionId(c(3)), roadPlace(r[0], 0.5)),
                ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("Internal error 7644"), std::string::npos);
    // Here one of the two places lies on another road.
    EXPECT_EXIT(roadDistance(roadAt(r[0]), roadPlace(r[0], 0.5), roadPlace(r[1], 0.5)),
                ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("Internal error 7645"), std::string::npos);
}

}  // namespace
