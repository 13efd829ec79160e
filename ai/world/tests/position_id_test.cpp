// Places on the road network: validity, the print form, the order of two
// places on one road, and the check that ends the program.
#include "ai/world/position_id.h"

#include <gtest/gtest.h>

#include "ai/world/road_queries.h"
#include "ai/world/tests/road_world_fixture.h"

namespace {

using testkit::RoadNetworkBuilder;

PositionId place(int road, int node, double offset, int segment, int curve, int flags = 0) {
    PositionId p = roadPlace(RoadId(road), offset, segment, curve, flags);
    p.node = NodeId(node);
    return p;
}

class PositionIdTest : public RoadWorldTest {
protected:
    void SetUp() override {
        RoadWorldTest::SetUp();
        // Nodes a, b, c and the roads a -> b and b -> c.
        RoadNetworkBuilder net;
        const int a = net.node("a", {0, 0, 0});
        const int b = net.node("b", {100, 0, 0});
        const int c = net.node("c", {100, 100, 0});
        net.road(a, b).road(b, c);
        load(net);
    }
};

TEST(PositionIdRecord, DefaultsAndPrintForm) {
    const PositionId none;
    EXPECT_EQ(none.road, RoadId());
    EXPECT_EQ(none.node, NodeId());
    EXPECT_EQ(none.offset, 0.0);
    EXPECT_EQ(none.hop, -1);
    EXPECT_FALSE(none.isValid());
    const PositionId atNode(NodeId(4));
    EXPECT_EQ(atNode.node, NodeId(4));
    EXPECT_EQ(atNode.road, RoadId());
    EXPECT_EQ(positionText(place(3, 7, 0.25, 2, 1, 1)), "(3 0.25 2 1 1)");
    EXPECT_EQ(positionText(place(-1, 2, 1e-7, 0, 0, 0x1f)), "(-1 1e-07 0 0 1f)");
}

TEST_F(PositionIdTest, Validity) {
    struct Case {
        PositionId p;
        bool valid;
    };
    const Case cases[] = {
        {place(0, -1, 0.5, 0, 0), true},
        {place(-1, 0, 0.0, 0, 0), true},
        {place(-1, -1, 0.0, 0, 0), false},
        {place(2, -1, 0.5, 0, 0), false},  // no road 2
        {place(-1, 3, 0.0, 0, 0), false},  // no node 3
        {place(2, 1, 0.5, 0, 0), true},    // a valid node is enough
        {place(0, -1, 1.0002, 0, 0), true},
        {place(0, -1, 1.00021, 0, 0), false},
        {place(0, -1, -0.0002, 0, 0), true},
        {place(0, -1, -0.00021, 0, 0), false},
        {place(0, -1, std::nan(""), 0, 0), false},
        {place(0, -1, 0.5, -1, 0), false},
        {place(0, -1, 0.5, 0, -1), false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.p.isValid(), c.valid) << positionText(c.p);
}

TEST_F(PositionIdTest, Precedes) {
    RoadNetworkBuilder net;
    const int a = net.node("a", {0, 0, 0});
    const int b = net.node("b", {100, 0, 0});
    net.road(a, b, {{10, 0, 0}, {20, 0, 0}});
    load(net);
    const PositionId start = roadStartPosition(road(0));
    const PositionId end = roadEndPosition(road(0));
    const PositionId atA = PositionId(node("a"));
    const PositionId atB = PositionId(node("b"));
    struct Case {
        PositionId p, q;
        bool precedes;
    };
    const Case cases[] = {
        {place(0, -1, 0.9, 2, 0), place(0, -1, 0.0, 0, 1), true},  // curve first
        {place(0, -1, 0.9, 0, 0), place(0, -1, 0.1, 1, 0), true},  // then segment
        {place(0, -1, 0.3, 1, 0), place(0, -1, 0.4, 1, 0), true},  // then offset
        {place(0, -1, 0.4, 1, 0), place(0, -1, 0.3, 1, 0), false},
        {place(0, -1, 0.4, 1, 0), place(0, -1, 0.4, 1, 0), false},  // equal places never
        {start, place(0, -1, 0.0, 0, 0), true},                     // the start node before all
        {atA, place(0, -1, 0.5, 0, 0), true},
        {place(0, -1, 0.5, 1, 0), atB, true},  // everything before the end node
        {place(0, -1, 0.5, 1, 0), atA, false},
        {end, place(0, -1, 0.5, 1, 0), false},
        {start, end, true},
        {end, start, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.p.precedes(c.q), c.precedes) << positionText(c.p) << " " << positionText(c.q);
}

using PositionIdDeathTest = PositionIdTest;

TEST_F(PositionIdDeathTest, InvalidPlacesEndTheProgram) {
    EXPECT_EXIT(checkPosition(place(0, -1, 1.5, 0, 0)), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("Invalid id PositionId (0 1.5 0 0 0)"), std::string::npos);
    // A curve beyond the road's curves.
    EXPECT_EXIT(checkPosition(place(0, -1, 0.5, 0, 1)), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("Invalid Position Id PositionId (0 0.5 0 1 0)"), std::string::npos);
    // A segment beyond the curve's segments.
    EXPECT_EXIT(checkPosition(place(0, -1, 0.5, 1, 0)), ::testing::ExitedWithCode(1), "");
    // A node place is not checked against curves.
    checkPosition(place(-1, 0, 0.0, 5, 5));
    // Two places of different roads have no order.
    EXPECT_EXIT(place(0, -1, 0.5, 0, 0).precedes(place(1, -1, 0.5, 0, 0)), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("Internal error 05491"), std::string::npos);
    EXPECT_EXIT(PositionId(NodeId(0)).precedes(PositionId(NodeId(1))), ::testing::ExitedWithCode(1), "");
}

}  // namespace
