// The helicopter's route stack: its operations by table, a full stack, the
// pull that would split a pair, and the roads it records over a small road
// network.
#include "vehicles/helicopters/copter_way.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/group_nodes.h"
#include "testkit/copter_planes.h"

namespace {

std::vector<int> entries(const _Way& w) {
    std::vector<int> out;
    for (int i = 0; i <= w.top(); ++i) out.push_back(w.entry(i));
    return out;
}

TEST(CopterWay, OperationsKeepPairsWhole) {
    _Way w;
    EXPECT_EQ(w.top(), -1);
    w.init(7, 8);
    EXPECT_TRUE(w.pairAt(0));
    EXPECT_EQ(w.node(0), 8);
    EXPECT_EQ(w.node(1), 7);
    EXPECT_EQ(w.node(2), 0) << "beyond the stack";
    EXPECT_EQ(w.below(), -1) << "two entries or fewer";
    EXPECT_EQ(w.pop(), 8) << "the last road is never popped";
    EXPECT_EQ(w.top(), 1);

    EXPECT_EQ(w.push(9), 2);
    EXPECT_EQ(w.below(), 8);
    EXPECT_EQ(w.pushPair(10, 11), 4);
    EXPECT_EQ(entries(w), (std::vector<int>{7, 8, 9, 10, 11}));
    EXPECT_EQ(w.pop(), 9) << "a pair is removed whole";
    EXPECT_EQ(w.top(), 2);
    EXPECT_EQ(w.pop(), 8);
    EXPECT_EQ(w.top(), 1);

    w.push(12);
    w.swapTop();
    EXPECT_EQ(entries(w), (std::vector<int>{7, 12, 8}));
    EXPECT_EQ(w.PullNode(5), 8) << "a pull deeper than the stack leaves it";
    EXPECT_EQ(w.PullNode(1), 12);
}

TEST(CopterWay, FullStackRefusesPushes) {
    _Way w;
    w.init(1, 2);
    for (int i = 2; i < _Way::kCapacity; ++i) ASSERT_EQ(w.push(i + 1), i);
    EXPECT_EQ(w.top(), _Way::kCapacity - 1);
    EXPECT_EQ(w.push(5000), 0);
    _Way v;
    v.init(1, 2);
    for (int i = 2; i < _Way::kCapacity - 1; ++i) v.push(i + 1);
    EXPECT_EQ(v.pushPair(1, 2), 0) << "no room for both";
    EXPECT_EQ(v.top(), _Way::kCapacity - 2);
}

TEST(CopterWayDeathTest, PullThatSplitsAPairEndsTheProgram) {
    _Way w;
    w.init(1, 2);
    w.pushPair(3, 4);
    EXPECT_EXIT(w.PullNode(1), testing::ExitedWithCode(1), "");
}

// A line of roads 0-1-2-3-4 and a side road 2-5, each 100 m long, in one
// room; a second room without roads.
class CopterWayRoads : public testing::Test {
protected:
    void SetUp() override {
        room = world.addRoom("room_a", &roomNode);
        world.addRoom("room_empty", &emptyNode);
        for (int i = 0; i < 5; ++i) world.addNode(qvVector(100.0f * i, 0, 0));
        world.addNode(qvVector(200, 100, 0));
        for (int i = 0; i < 4; ++i) world.addRoad(i, i + 1, room);
        world.addRoad(2, 5, room);
    }
    int at(float x, float y = 0) { return way.PushPos(world, "room_a", qvVector(x, y, 10)); }

    testkit::CopterPlanes world;
    qvGroupNode roomNode{"room_a"}, emptyNode{"room_empty"};
    int room = 0;
    _Way way;
};

TEST_F(CopterWayRoads, RecordsTheRoadsFlownOverAndUnwindsOnTheWayBack) {
    way.init(0, 1);
    EXPECT_EQ(at(50), _Way::kAlreadyOnTop);
    EXPECT_EQ(entries(way), (std::vector<int>{0, 1}));
    // Road 1-2 shares the top node: only its far end is pushed.
    EXPECT_EQ(at(150), _Way::kPushedB);
    EXPECT_EQ(entries(way), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(at(250), _Way::kPushedB);
    EXPECT_EQ(at(350), _Way::kPushedB);
    EXPECT_EQ(entries(way), (std::vector<int>{0, 1, 2, 3, 4}));
    // Back onto road 1-2: unwound to it.
    EXPECT_EQ(at(150), _Way::kUnwound);
    EXPECT_EQ(entries(way), (std::vector<int>{0, 1, 2}));
    // The side road from node 2.
    EXPECT_EQ(at(200, 60), _Way::kPushedB);
    EXPECT_EQ(entries(way), (std::vector<int>{0, 1, 2, 5}));
}

TEST_F(CopterWayRoads, PairsAndUnknownPlaces) {
    way.init(0, 1);
    // Road 3-4 shares no node with the top: a pair.
    EXPECT_EQ(at(350), _Way::kPushedPair);
    EXPECT_TRUE(way.pairAt(2));
    EXPECT_EQ(entries(way), (std::vector<int>{0, 1, 3, 4}));
    // Road 2-3 leaves the pair through its lower node 3: the pair is turned,
    // node 3 taken off, and the new road pushed as a pair.
    EXPECT_EQ(at(250), _Way::kPushedPair);
    EXPECT_EQ(entries(way), (std::vector<int>{0, 1, 4, 2, 3}));
    EXPECT_FALSE(way.pairAt(2));
    EXPECT_TRUE(way.pairAt(3));

    EXPECT_EQ(way.PushPos(world, "room_nowhere", qvVector()), _Way::kNoRoom);
    EXPECT_EQ(way.PushPos(world, "room_empty", qvVector()), _Way::kNoRoad);
}

TEST_F(CopterWayRoads, FullWayStartsAgainFromTheRoad) {
    way.init(0, 1);
    for (int i = 2; i < _Way::kCapacity; ++i) way.push(1000 + i);
    EXPECT_EQ(at(250), _Way::kFullPair);
    EXPECT_EQ(entries(way), (std::vector<int>{2, 3}));
    for (int i = 2; i < _Way::kCapacity; ++i) way.push(i == _Way::kCapacity - 1 ? 3 : 1000 + i);
    EXPECT_EQ(at(350), _Way::kFullSingle);
    EXPECT_EQ(entries(way), (std::vector<int>{3, 4}));
}

}  // namespace
