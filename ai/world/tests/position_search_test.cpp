// Nearest places: the network search through the grid against the visit of
// every curve, the room and route searches, and the lookups by name.
#include "ai/world/position_search.h"

#include <gtest/gtest.h>

#include <random>

#include "ai/world/player_list.h"
#include "ai/world/road_geometry.h"
#include "ai/world/road_queries.h"
#include "ai/world/tests/memory_network.h"
#include "ai/world/tests/road_world_fixture.h"

namespace {

using testkit::RoadNetworkBuilder;

// A jittered grid of nodes at varied heights, joined to their right and
// upper neighbours by bent polylines and cubic splines in turn.
RoadNetworkBuilder mixedNetwork(int columns, int rows, double spacing, uint32_t seed) {
    std::mt19937 random(seed);
    auto unit = [&random] { return random() / 4294967296.0; };
    RoadNetworkBuilder b;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            b.node("m" + std::to_string(r * columns + c),
                   {c * spacing + (unit() - 0.5) * 0.4 * spacing,
                    r * spacing + (unit() - 0.5) * 0.4 * spacing, unit() * 8.0});
    int joined = 0;
    auto join = [&](int from, int to) {
        const testkit::RoadPoint a = b.nodes()[static_cast<size_t>(from)].position;
        const testkit::RoadPoint e = b.nodes()[static_cast<size_t>(to)].position;
        auto at = [&](double t, double side) {
            return testkit::RoadPoint{a.x + (e.x - a.x) * t - (e.y - a.y) * side,
                                      a.y + (e.y - a.y) * t + (e.x - a.x) * side, a.z + (e.z - a.z) * t};
        };
        const double bend = (unit() - 0.5) * 0.3;
        b.road(from, to, {at(1.0 / 3, bend), at(2.0 / 3, -bend)});
        if (joined++ % 2) b.lastRoad(0, 1);
    };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int here = r * columns + c;
            if (c + 1 < columns) join(here, here + 1);
            if (r + 1 < rows) join(here, here + columns);
        }
    return b;
}

class PositionSearchTest : public RoadWorldTest {};

TEST_F(PositionSearchTest, TheGridAnswersWhatTheFullVisitAnswers) {
    // 10,000 queries over the two networks.
    for (const auto& [network, spacing] : {std::pair{RoadNetworkBuilder::randomPlanar(16, 14, 50.0, 5), 50.0},
                                           std::pair{mixedNetwork(12, 10, 60.0, 9), 60.0}}) {
        load(network);
        const RoadNetwork& net = roadNetwork();
        std::mt19937 random(77);
        auto uniform = [&random](double lo, double hi) { return lo + (hi - lo) * (random() / 4294967296.0); };
        const double width = 16 * spacing;
        for (int i = 0; i < 5000; ++i) {
            dvector3 q;
            if (i % 50 == 0) {
                // Exactly at a node, where curves meet at one point.
                q = net.nodes[random() % net.nodes.size()]->position;
            } else if (i % 97 == 0) {
                q = dvector3(uniform(-20 * width, 20 * width), uniform(-20 * width, 20 * width),
                             uniform(-500, 500));
            } else {
                q = dvector3(uniform(-spacing, width), uniform(-spacing, width), uniform(-10, 30));
            }
            const NearestCurvePlace grid = net.curveIndex.nearest(q);
            const NearestCurvePlace scan = RoadCurveIndex::nearestByFullScan(net, q);
            ASSERT_TRUE(grid.found);
            ASSERT_EQ(grid.road, scan.road) << i;
            ASSERT_EQ(grid.curve, scan.curve) << i;
            ASSERT_EQ(grid.segment, scan.segment) << i;
            ASSERT_EQ(grid.offset, scan.offset) << i;
            ASSERT_EQ(grid.best, scan.best) << i;
        }
        const PositionId p = getPositionId(dvector3(3 * spacing, 2 * spacing, 1.0));
        const NearestCurvePlace scan =
            RoadCurveIndex::nearestByFullScan(net, dvector3(3 * spacing, 2 * spacing, 1.0));
        EXPECT_EQ(p.road, RoadId(scan.road));
        EXPECT_EQ(p.node, NodeId());
        EXPECT_EQ(p.hop, -1);
        EXPECT_EQ(p.flags, 0);
    }
}

// Two roads from one node in the room "a": r0 along x, r1 along y; a room
// "b" with a road skipped by the vehicles' search; a room "empty" with a
// node only.
class RoomSearchTest : public RoadWorldTest {
protected:
    void SetUp() override {
        RoadWorldTest::SetUp();
        RoadNetworkBuilder b;
        b.room("a");
        const int o = b.node("o", {0, 0, 0}), x = b.node("x", {20, 0, 0}), y = b.node("y", {0, 20, 0});
        b.road(o, x).road(o, y);
        b.room("b");
        const int p = b.node("p", {100, 0, 0}), q = b.node("q", {120, 0, 0});
        b.road(p, q, 2).lastRoad(0, 0x22);
        b.room("empty");
        b.node("alone", {500, 500, 0});
        load(b);
    }
    RoomId room(const char* name) { return findRoomId(name); }
};

TEST_F(RoomSearchTest, RoomsAndTies) {
    // Equally near to both roads: the one first in table order.
    const dvector3 diagonal(5, 5, 0);
    const PositionId tie = getPositionId(diagonal);
    const RoadId ox = findRoadConnecting(node("o"), node("x")), oy = findRoadConnecting(node("o"), node("y"));
    EXPECT_EQ(tie.road, std::min(ox, oy));
    EXPECT_EQ(getPositionIdEx(RoomId(), diagonal).road, tie.road);
    EXPECT_EQ(getPositionId(toQvVector(diagonal)).road, tie.road);

    const PositionId inRoom = getPositionId(room("a"), dvector3(10, 1, 0));
    EXPECT_EQ(inRoom.road, ox);
    EXPECT_NEAR(inRoom.offset, 0.5, 1e-12);
    EXPECT_EQ(getPositionId(room("a"), toQvVector(dvector3(10, 1, 0))).road, ox);
    EXPECT_EQ(getPositionIdEx(room("a"), dvector3(1, 12, 0)).road, oy);

    // A room without curves: the default place, no report.
    const PositionId none = getPositionId(room("empty"), diagonal);
    EXPECT_EQ(none.road, RoadId());
    EXPECT_EQ(none.node, NodeId());
    EXPECT_EQ(dir.read("aimsg.log"), "");

    // The skipped curve: found by the plain room search, by the vehicles'
    // search only as the room's first curve at its start.
    const PositionId plain = getPositionId(room("b"), dvector3(115, 1, 0));
    EXPECT_NEAR(plain.offset, 0.5, 1e-12);
    EXPECT_EQ(plain.segment, 1);
    const PositionId skipped = getPositionIdV(room("b"), dvector3(115, 1, 0));
    EXPECT_EQ(skipped.road, plain.road);
    EXPECT_EQ(skipped.offset, 0.0);
    EXPECT_EQ(skipped.segment, 0);
}

TEST_F(RoomSearchTest, NamesAndPlayers) {
    EXPECT_EQ(findRoomId(nullptr), RoomId());
    EXPECT_EQ(findRoomId("nowhere"), RoomId());
    EXPECT_EQ(dir.read("aimsg.log"), "");
    EXPECT_EQ(findNodeId("x"), node("x"));
    EXPECT_EQ(findNodeId(nullptr), NodeId());
    EXPECT_EQ(findNodeId("nothing"), NodeId());
    EXPECT_NE(dir.read("aimsg.log").find("[200 3]"), std::string::npos);
    EXPECT_NE(dir.read("aimsg.log").find("Node not found:  nothing"), std::string::npos);
    EXPECT_EQ(findModuleId("TEST"), ModuleId(0));
    EXPECT_EQ(findModuleId("MISSING"), ModuleId());
    EXPECT_NE(dir.read("aimsg.log").find("Module not found:  MISSING"), std::string::npos);

    AI_Player& player = addPlayer("placed");
    player.setPosition(PositionId(node("y")));
    EXPECT_TRUE(getPositionId(player.selfId).samePlace(PositionId(node("y"))));
}

using RoomSearchDeathTest = RoomSearchTest;

TEST_F(RoomSearchDeathTest, RoomsWithoutRoadsAndBadIds) {
    EXPECT_EXIT(getPositionIdEx(room("empty"), dvector3()), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("Internal error 59812"), std::string::npos);
    EXPECT_EXIT(getPositionId(RoomId(99), dvector3()), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("Invalid id RoomId (99)"), std::string::npos);
    MemoryNetwork bare;
    bare.node("n");
    EXPECT_EXIT(getPositionId(dvector3()), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("No roads defined"), std::string::npos);
}

// The chain both ways.
class RouteStretchTest : public ChainWorldTest {
protected:
    void SetUp() override {
        ChainWorldTest::SetUp();
        forwards = chainRoute();
        backwards = {Hop(c(3), r[2], kHopAgainstRoad), Hop(c(2), r[1], kHopAgainstRoad),
                     Hop(c(1), r[0], kHopAgainstRoad), Hop(c(0), RoadId())};
    }
    PositionId on(int road, double offset, int hop) {
        PositionId p = roadPlace(r[road], offset);
        p.hop = hop;
        return p;
    }
    Route forwards, backwards;
};

TEST_F(RouteStretchTest, ClosestOnAStretch) {
    // Within one hop, in either order of the ends: only the stretch.
    for (const auto& [a, b] :
         {std::pair{on(1, 0.2, 1), on(1, 0.6, 1)}, std::pair{on(1, 0.6, 1), on(1, 0.2, 1)}}) {
        double md = DBL_MAX;
        PositionId p;
        EXPECT_EQ(findClosest(dvector3(19, 2, 0), md, forwards, p, a, b), 0);
        EXPECT_EQ(p.road, r[1]);
        EXPECT_NEAR(p.offset, 0.6, 1e-12);
        EXPECT_EQ(p.hop, 1);
        EXPECT_NEAR(md, 3.0 * 3.0 + 2.0 * 2.0, 1e-9);
    }
    // Across hops: the point is nearest to the road of the middle hop.
    double md = DBL_MAX;
    PositionId p;
    findClosest(dvector3(15, 1, 0), md, forwards, p, on(0, 0.5, 0), on(2, 0.5, 2));
    EXPECT_EQ(p.road, r[1]);
    EXPECT_EQ(p.hop, 1);
    EXPECT_NEAR(p.offset, 0.5, 1e-12);
    EXPECT_EQ(p.flags, 0);
    // On a backwards route the place takes the hop's direction.
    md = DBL_MAX;
    p = PositionId();
    findClosest(dvector3(15, 1, 0), md, backwards, p, on(2, 0.5, 0), on(0, 0.5, 2));
    EXPECT_EQ(p.road, r[1]);
    EXPECT_EQ(p.hop, 1);
    EXPECT_EQ(p.flags, kPositionAgainstRoad);
}

TEST_F(RouteStretchTest, PlayerPositionOnItsRoute) {
    // A one-hop route: its node, wherever the point.
    Route single{Hop(c(2), RoadId())};
    const PositionId atNode = findPlayerPosition(single, PositionId(), dvector3(500, 500, 0));
    EXPECT_EQ(atNode.node, c(2));
    EXPECT_EQ(atNode.road, RoadId());

    PositionId p = findPlayerPosition(forwards, on(0, 0.5, 0), dvector3(14, 3, 0));
    EXPECT_EQ(p.road, r[1]);
    EXPECT_NEAR(p.offset, 0.4, 1e-12);
    EXPECT_EQ(p.hop, 1);
    EXPECT_EQ(p.flags, 0);
    EXPECT_EQ(p.node, NodeId());

    p = findPlayerPosition(backwards, on(1, 0.5, 1), dvector3(14, 3, 0));
    EXPECT_EQ(p.road, r[1]);
    EXPECT_EQ(p.flags, kPositionAgainstRoad);

    // Within 0.1 of the route's last node: that node.
    p = findPlayerPosition(forwards, on(2, 0.5, 2), dvector3(29.95, 0, 0));
    EXPECT_EQ(p.road, r[2]);
    EXPECT_EQ(p.node, c(3));

    // Far beyond the approximate place the whole route is still searched.
    p = findPlayerPosition(forwards, on(0, 0.1, 0), dvector3(28, -2, 0));
    EXPECT_EQ(p.road, r[2]);

    // No route: the network.
    Route none;
    p = findPlayerPosition(none, PositionId(), dvector3(25, 1, 0));
    EXPECT_EQ(p.road, r[2]);
    EXPECT_EQ(p.hop, -1);

    AI_Player& player = addPlayer("driver");
    player.route = forwards;
    player.setPosition(on(0, 0.5, 0));
    EXPECT_EQ(findPositionOnATrajectory(player.selfId, toQvVector(dvector3(14, 3, 0))).road, r[1]);
}

}  // namespace
