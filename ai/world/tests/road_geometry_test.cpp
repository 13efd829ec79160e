// What the game asks of a place: coordinates, tangents, orientations, road
// parameters; and the table walkers and name accessors.
#include "ai/world/road_geometry.h"

#include <gtest/gtest.h>

#include "ai/world/player_list.h"
#include "ai/world/road_queries.h"
#include "ai/world/tests/road_world_fixture.h"
#include "ai/world/trace_buffer.h"
#include "ai/world/world_registries.h"
#include "ai/world/world_walkers.h"

namespace {

using testkit::RoadNetworkBuilder;
using testkit::RoadSegmentSpec;

class RoadGeometryTest : public RoadWorldTest {
protected:
    void SetUp() override {
        RoadWorldTest::SetUp();
        // a -> b along x, 40 m, widths 4 to 6, class 2, value 2.5; then
        // b -> c up y, in a room of its own.
        RoadSegmentSpec ab;
        // This attribute bit becomes kCurveSkippedBySearch on the loaded curve, which the road
        // parameter test reads back.
        ab.attributes = 0x20;
        ab.value = 2.5;
        ab.segmentClass = 2;
        // The two segments are 10 and 30 m long. Being unequal, they tell interpolation by arc
        // length apart from interpolation by segment number.
        ab.points = {{0, 0, 0}, {10, 0, 0}, {40, 0, 0}};
        ab.widths = {4.0, 6.0};
        testkit::RoadFileWriter("MOD")
            .room("first")
            .node("a", {0, 0, 0})
            .node("b", {40, 0, 0})
            .segment(ab)
            .room("second")
            .node("c", {40, 30, 0})
            .polyline({{40, 0, 0}, {40, 30, 0}})
            .save("ENV/m.way");
        // The road file has to be on disk before this call, and the lookups after it need the
        // loaded tables.
        loadWorld();
        // The ids are looked up by end nodes, since the loader and not the order in the file
        // decides which road gets which index.
        ab_ = findRoadConnecting(node("a"), node("b"));
        bc_ = findRoadConnecting(node("b"), node("c"));
    }
    RoadId ab_, bc_;
};

TEST_F(RoadGeometryTest, CoordinatesAndTangents) {
    // Offset 0.5 of segment 1 is halfway between x = 10 and x = 40.
    EXPECT_EQ(positionCoordinates(roadPlace(ab_, 0.5, 1)), dvector3(25, 0, 0));
    // A place that names a node is at the node, whatever its road says.
    PositionId atEnd = roadPlace(ab_, 0.5, 1);
    atEnd.node = node("c");
    EXPECT_EQ(positionCoordinates(atEnd), dvector3(40, 30, 0));
    const qvVector q = getCoordinates(roadPlace(bc_, 0.25));
    EXPECT_EQ(q.x, 40.0f);
    EXPECT_EQ(q.y, 7.5f);

    // The tangent keeps the segment's length of 30 and is turned round for a place that travels
    // against the road.
    EXPECT_EQ(tangentAt(roadPlace(ab_, 0.5, 1)), dvector3(30, 0, 0));
    EXPECT_EQ(tangentAt(roadPlace(ab_, 0.5, 1, 0, kPositionAgainstRoad)), dvector3(-30, 0, 0));
    // A node place has no road to take a direction from, so it gets +y as its default, and the
    // against flag turns that round too.
    EXPECT_EQ(tangentAt(PositionId(node("a"))), dvector3(0, 1, 0));
    PositionId againstAtNode(node("a"));
    againstAtNode.flags = kPositionAgainstRoad;
    EXPECT_EQ(tangentAt(againstAtNode), dvector3(0, -1, 0));
    EXPECT_EQ(getTangent(roadPlace(bc_, 0.5)).y, 30.0f);
}

TEST(Orientation, FromACentreAndADirection) {
    struct Case {
        dvector3 direction;
        dvector3 rows[3];
    };
    const double h = std::sqrt(0.5);
    // The rows are right, forward and up, with right = forward x up; for forward +x that gives -y.
    // The length of the direction does not matter. A direction along z has no cross product with
    // up, so it falls back to the identity just as a zero direction does.
    const Case cases[] = {
        {{1, 0, 0}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}},
        {{2, 0, 0}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}},
        {{0, 1, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {{0, 3, 3}, {{1, 0, 0}, {0, h, h}, {0, -h, h}}},
        // No direction, or straight up: the identity axes.
        {{0, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {{0, 0, 5}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
    };
    for (const Case& c : cases) {
        const dmatrix m = orientationAt(dvector3(5, 6, 7), c.direction);
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(distance(m.row[static_cast<size_t>(r)], c.rows[r]), 0.0, 1e-12)
                << c.direction.x << " " << c.direction.y << " " << c.direction.z << " row " << r;
        EXPECT_EQ(m.row[3], dvector3(5, 6, 7));
    }
}

TEST_F(RoadGeometryTest, OrientationOfAPlaceAndItsFloats) {
    // The place is halfway up the 30 m road, hence y = 15 in the position row, and the against
    // flag makes the forward row point down y.
    const qvMatrix m = getOrientation(roadPlace(bc_, 0.5, 0, 0, kPositionAgainstRoad));
    // Travelled down y: forward -y, right -x, up z.
    EXPECT_EQ(m.row[0].x, -1.0f);
    EXPECT_EQ(m.row[1].y, -1.0f);
    EXPECT_EQ(m.row[2].z, 1.0f);
    EXPECT_EQ(m.row[3].y, 15.0f);
}

TEST_F(RoadGeometryTest, RoadParameters) {
    LocalRoadParameters rp;
    // A default place names neither a node nor a road. It is answered with placeholder names and
    // room -1, whereas the broken road places in the death test end the program.
    getRoadParameters(PositionId(), rp);
    EXPECT_STREQ(rp.moduleName, "UNDEFINED_MODULE");
    EXPECT_STREQ(rp.roomName, "UNDEFINED_ROOM");
    EXPECT_EQ(rp.room, -1);

    // A node place: only the names, the room and the module.
    getRoadParameters(PositionId(node("c")), rp);
    // rp still holds the placeholders of the call before, so this also shows that they are
    // overwritten.
    EXPECT_STREQ(rp.moduleName, "MOD");
    EXPECT_STREQ(rp.roomName, "second");
    EXPECT_EQ(rp.room, findOrCreateRoom("second").index.value);
    EXPECT_EQ(rp.module, 0);
    EXPECT_EQ(rp.width, 0.0);

    struct Case {
        double offset;
        int segment;
        double width;
    };
    // Widths 4 to 6 over 40 m, by arc length.
    const Case widths[] = {{0.0, 0, 4.0}, {1.0, 0, 4.5}, {0.5, 1, 5.25}, {1.0, 1, 6.0}};
    // The end of segment 0 is 10 m into 40, so the width is 4 + 2 * 10 / 40 = 4.5. The middle of
    // segment 1 is 25 m in, which gives 5.25.
    for (const Case& c : widths) {
        LocalRoadParameters at;
        getRoadParameters(roadPlace(ab_, c.offset, c.segment), at);
        EXPECT_DOUBLE_EQ(at.width, c.width) << c.offset << " " << c.segment;
        EXPECT_EQ(at.laneFlags, static_cast<int32_t>(kCurveTaken | kCurveSkippedBySearch));
        EXPECT_STREQ(at.roomName, "first");
        EXPECT_STREQ(at.moduleName, "MOD");
        EXPECT_EQ(at.value, 2.5);
        EXPECT_EQ(at.segmentClass, 2);
    }
    // Once the live player has driven the road, its curves are no longer
    // skipped by the vehicles' search.
    roadAt(ab_).flags |= kRoadDrivenByLivePlayer;
    LocalRoadParameters driven;
    getRoadParameters(roadPlace(ab_, 0.5), driven);
    EXPECT_EQ(driven.laneFlags, static_cast<int32_t>(kCurveTaken));
}

TEST_F(RoadGeometryTest, CurvesWithoutTwoWidthsOrLengthKeepTheirFirstWidth) {
    RoadCurve& c = *roadAt(bc_).curves[0];
    struct Case {
        std::vector<double> widths;
        double width;
    };
    // No widths give 0 and a single one is used as it is. Of three, only the first two count:
    // halfway along, 3 and 5 give 4, while spreading all three over the road would give 5.
    const Case cases[] = {{{}, 0.0}, {{7.0}, 7.0}, {{3.0, 5.0, 9.0}, 4.0}};
    for (const Case& k : cases) {
        c.widths = k.widths;
        LocalRoadParameters rp;
        getRoadParameters(roadPlace(bc_, 0.5), rp);
        EXPECT_DOUBLE_EQ(rp.width, k.width);
    }
}

TEST_F(RoadGeometryTest, TheGameCallsWriteTheirSignatures) {
    // The trace writes into this buffer and counts the bytes in length, so both must outlive the
    // time it is attached to them.
    std::vector<uint8_t> region(512);
    size_t length = 0;
    aiTrace().attach(region.data(), region.size(), &length);
    getCoordinates(roadPlace(bc_, 0.5));
    // The trace is attached elsewhere before region goes out of scope; left as it was, later calls
    // would write through dangling pointers.
    aiTrace().attachEngineDump();
    const std::string text(reinterpret_cast<const char*>(region.data()), length);
    EXPECT_EQ(text, "\r\nSTART:getCoordinates(PositionId pos)\r\nCOMPL:getCoordinates(PositionId pos)");
}

TEST_F(RoadGeometryTest, WalkersAndAccessors) {
    std::vector<int> roads;
    // An id that is none ends the walk, and the ids are plain table indices in ascending order.
    for (RoadId r = firstRoadId(); !r.isNone(); r = nextRoadId(r)) roads.push_back(r.value);
    EXPECT_EQ(roads, (std::vector<int>{0, 1}));
    int nodes = 0;
    for (NodeId n = firstNodeId(); !n.isNone(); n = nextNodeId(n)) ++nodes;
    EXPECT_EQ(nodes, 3);
    // A negative id has no successor. Merely adding one and searching on from there could restart
    // the walk at the first node.
    EXPECT_EQ(nextNodeId(NodeId(-5)), NodeId());
    EXPECT_EQ(firstTownId(), TownId());
    EXPECT_EQ(firstServiceId(), ServiceId());
    EXPECT_EQ(firstObstacleId(), ObstacleId());
    // The town goes straight into the table, since the road file has none. Its id is its index
    // there, 0.
    worldTables().towns.push_back(std::make_unique<AI_Town>());
    EXPECT_EQ(firstTownId(), TownId(0));
    EXPECT_EQ(nextTownId(TownId(0)), TownId());

    EXPECT_EQ(firstPresent(), noPresent());
    // Stepping on from the end stays at the end, so a caller that goes one too far does not run
    // off the list.
    EXPECT_EQ(nextPresent(noPresent()), noPresent());
    EXPECT_EQ(nextPlayer(noPlayer()), noPlayer());

    EXPECT_EQ(getNodeCoordinates(node("c")).y, 30.0f);
    EXPECT_STREQ(getNodeName(node("b")), "b");
    // The default room holds index 0, so the rooms named in the file come after it.
    EXPECT_STREQ(getRoomName(RoomId(0)), "$$$DefaultRoom");
    EXPECT_EQ(getNodeName(NodeId(99)), nullptr);
    const PlayerId p = addPlayer("Anna").selfId;
    EXPECT_STREQ(getPlayerName(p), "Anna");
    // The id outlives the player. Looking up a name with such a stale id gives null, as an id
    // beyond the table does for nodes.
    erasePlayer(p);
    EXPECT_EQ(getPlayerName(p), nullptr);
}

using RoadGeometryDeathTest = RoadGeometryTest;

TEST_F(RoadGeometryDeathTest, QueriesOfInvalidPlacesEndTheProgram) {
    // EXPECT_EXIT runs the call in a child process, so the exit does not end the test program. The
    // road has segments 0 and 1, so 2 is the first invalid one.
    EXPECT_EXIT(getCoordinates(roadPlace(ab_, 0.5, 2)), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(getTangent(roadPlace(RoadId(5), 0.5)), ::testing::ExitedWithCode(1), "");
    LocalRoadParameters rp;
    // Offsets run from 0 to 1 within a segment, so 2.0 is refused and not carried on into the next
    // segment.
    EXPECT_EXIT(getRoadParameters(roadPlace(ab_, 2.0), rp), ::testing::ExitedWithCode(1), "");
}

}  // namespace
