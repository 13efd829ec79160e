// The queries that live with the road network: road ends, the road between
// two nodes, the node two roads share, random places.
#include "ai/world/road_queries.h"

#include <gtest/gtest.h>

#include "ai/world/road_geometry.h"
#include "ai/world/tests/road_world_fixture.h"

namespace {

using testkit::RoadNetworkBuilder;

// Builds small networks, loads them through a road file and asks for road ends, joining roads,
// shared nodes and random places. Loading decides the order and direction of the roads, not the
// order of building, so the tests look roads up by their end nodes. The random places are checked
// against a second generator that repeats the draws of the world's own. Bad ids and unjoined nodes
// come last, since those calls end the program.
class RoadQueriesTest : public RoadWorldTest {};

TEST_F(RoadQueriesTest, RoadEnds) {
    RoadNetworkBuilder net;
    const int a = net.node("a", {0, 0, 0});
    const int b = net.node("b", {30, 0, 0});
    const int c = net.node("c", {30, 40, 0});
    // The second road is cut into four segments, so that the end has a segment number other than
    // 0.
    net.road(a, b).road(b, c, 4);
    load(net);
    const AI_Road& one = roadAt(findRoadConnecting(node("a"), node("b")));
    const PositionId end = roadEndPosition(one);
    EXPECT_EQ(end.road, one.index);
    EXPECT_EQ(end.node, node("b"));
    EXPECT_EQ(end.offset, 1.0);
    EXPECT_EQ(end.segment, 0);
    EXPECT_EQ(end.curve, 0);
    EXPECT_EQ(end.flags, 0);
    // A place made from a road alone belongs to no route.
    EXPECT_EQ(end.hop, -1);
    const AI_Road& four = roadAt(findRoadConnecting(node("b"), node("c")));
    // Segments count from 0, so the end of four lies in segment 3, at that segment's offset 1.
    EXPECT_EQ(roadEndPositionById(four.index).segment, 3);
    const PositionId start = roadStartPositionById(four.index);
    EXPECT_EQ(start.node, node("b"));
    EXPECT_EQ(start.offset, 0.0);
    EXPECT_EQ(start.segment, 0);
    EXPECT_EQ(positionCoordinates(start), dvector3(30, 0, 0));
}

TEST_F(RoadQueriesTest, RoadsBetweenNodesAndNodesBetweenRoads) {
    RoadNetworkBuilder net;
    const int a = net.node("a", {0, 0, 0});
    const int b = net.node("b", {100, 0, 0});
    const int c = net.node("c", {100, 100, 0});
    net.road(a, b);
    net.road(a, b, {{50, 20, 0}});  // a second road between a and b
    net.road(b, c);
    net.road(c, c, {{150, 150, 0}, {50, 150, 0}});  // a loop
    load(net);
    const RoadId ab = findRoadConnecting(node("a"), node("b"));
    // The order of the two nodes does not matter, even though the road has a direction.
    EXPECT_EQ(findRoadConnecting(node("b"), node("a")), ab);
    // Of the two parallel roads, the first in table order (the second one
    // written, met by the walk from b, so it runs b -> a).
    int joining = 0;
    for (const auto& r : roadNetwork().roads) {
        const std::string ends = r->startNode->name() + r->endNode->name();
        // Either order is accepted, as the parallel roads may run opposite ways.
        if (ends != "ab" && ends != "ba") continue;
        if (joining++ == 0) {
            EXPECT_EQ(ab, r->index);
        }
    }
    // Both parallel roads must have been loaded, or the check of the first one would prove
    // nothing.
    EXPECT_EQ(joining, 2);
    // Asking for a road from a node to itself finds a loop, whose start and end are the same node.
    const RoadId loop = findRoadConnecting(node("c"), node("c"));
    ASSERT_FALSE(loop.isNone());
    EXPECT_EQ(roadAt(loop).startNode, roadAt(loop).endNode);
    const RoadId bc = findRoadConnecting(node("b"), node("c"));

    // A road shares both ends with itself; the start node is the one returned.
    EXPECT_EQ(commonNodeOfRoads(ab, ab), roadAt(ab).startNode->index);
    EXPECT_EQ(commonNodeOfRoads(ab, bc), node("b"));
    EXPECT_EQ(commonNodeOfRoads(bc, ab), node("b"));
    // The loop touches c alone, and the road between a and b does not reach it.
    EXPECT_EQ(commonNodeOfRoads(ab, loop), NodeId());
    // An empty road id gives an empty node and does not end the program.
    EXPECT_EQ(commonNodeOfRoads(ab, RoadId()), NodeId());
    EXPECT_EQ(commonNodeOfRoads(RoadId(), bc), NodeId());
}

TEST_F(RoadQueriesTest, RandomPlacesFollowTheDrawsByLength) {
    // Before loading there are no roads, and the answer is an empty place.
    EXPECT_EQ(pickRandomRoadPosition().road, RoadId());
    RoadNetworkBuilder net;
    const int a = net.node("a", {0, 0, 0});
    const int b = net.node("b", {50, 0, 0});
    const int c = net.node("c", {50, 30, 0});
    net.road(a, b, 5).road(b, c);
    load(net);
    const AI_Road& ab = roadAt(findRoadConnecting(node("a"), node("b")));
    const AI_Road& bc = roadAt(findRoadConnecting(node("b"), node("c")));
    // Each road holds the running total up to its own end, in table order, so the last one holds
    // the whole: 50 + 30.
    const double total = roadNetwork().roads.back()->cumulativeLength;
    ASSERT_DOUBLE_EQ(total, 80.0);

    // The same draws from a generator of the same seed give the places.
    worldRandom().initialize(kWorldSeed);
    SubtractiveRandom draws(kWorldSeed);
    for (int i = 0; i < 200; ++i) {
        // The draw is in centimetres of the whole 80 m, less one metre and not below zero: 5000
        // gives 49 m, and 60 gives 0. One draw here must match one pick below, or the two
        // generators fall out of step.
        const double x = std::max(0.0, draws(8000) * 0.01 - 1.0);
        const PositionId p = pickRandomRoadPosition();
        const AI_Road& on = roadAt(p.road);
        // Metres from the road's own start: a 30 m road with running total 80 covers 50 to 80, so
        // x = 60 lies 10 m along it.
        const double fromStart = x - on.cumulativeLength + on.length;
        // A value equal to a road's running total belongs to the next road.
        EXPECT_TRUE(x < on.cumulativeLength && x >= on.cumulativeLength - on.length) << x;
        const dvector3 expected = &on == &ab ? dvector3(fromStart, 0, 0) : dvector3(50, fromStart, 0);
        EXPECT_NEAR(distance(positionCoordinates(p), expected), 0.0, 1e-9) << x;
        EXPECT_LE(fromStart, on.length - 0.01);
        EXPECT_EQ(p.flags, 0);
        (void)bc;
    }
}

TEST_F(RoadQueriesTest, RandomPlacesOnARoadClosedAlongItAreTravelledAgainstIt) {
    RoadNetworkBuilder net;
    const int a = net.node("a", {0, 0, 0});
    const int b = net.node("b", {50, 0, 0});
    net.road(a, b).lastRoad(0, 0x08);
    load(net);
    // Repeated, because a direction picked by chance could pass a single try.
    for (int i = 0; i < 20; ++i) {
        const PositionId p = pickRandomRoadPosition();
        EXPECT_EQ(p.flags, kPositionAgainstRoad);
    }
}

TEST_F(RoadQueriesTest, ANetworkShorterThanACentimetreHasNoRandomPlace) {
    RoadNetworkBuilder net;
    const int a = net.node("a", {0, 0, 0});
    // Both ends lie at one junction: a loop road of 5 mm.
    net.road(a, a, {{0.0025, 0, 0}});
    load(net);
    ASSERT_EQ(roadNetwork().roads.size(), 1u);
    // 2.5 mm out and 2.5 mm back.
    EXPECT_NEAR(road(0).length, 0.005, 1e-12);
    // The draw counts whole centimetres, and 5 mm contain none, so there is nothing to draw from.
    const PositionId p = pickRandomRoadPosition();
    EXPECT_EQ(p.road, RoadId());
    EXPECT_EQ(p.node, NodeId());
}

using RoadQueriesDeathTest = RoadQueriesTest;

TEST_F(RoadQueriesDeathTest, UnknownIdsAndUnjoinedNodesEndTheProgram) {
    // Three nodes in a row make two roads, with ids 0 and 1; c0 and c2 have no road in common.
    load(RoadNetworkBuilder::chain(3, 10.0));
    EXPECT_EXIT(findRoadConnecting(node("c0"), node("c2")), ::testing::ExitedWithCode(1), "");
    // Unjoined nodes are reported in warn.log, while the unknown ids below go to aimsg.log.
    EXPECT_NE(dir.read("warn.log").find("Can node find road connecting c0 c2"), std::string::npos);
    EXPECT_EXIT(findRoadConnecting(NodeId(7), node("c2")), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("Invalid id NodeId (7)"), std::string::npos);
    // The first id past the end of the table.
    EXPECT_EXIT(roadEndPositionById(RoadId(2)), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("Invalid id RoadId (2)"), std::string::npos);
}

}  // namespace
