// Towns as the road map and the town screens read them: coordinates, name
// places, flags and the offers of a town with those of a few others.
#include "ai/rules/town_info.h"

#include <gtest/gtest.h>

#include "ai/rules/tests/order_world_fixture.h"
#include "ai/world/road_geometry.h"

namespace {

// Towns A, B and C stand at t0, t1 and t2 (100 m apart along x); each gets
// nine more nodes at its place, all offering coal to the next town.
class TownInfoTest : public OrderWorldTest {
protected:
    void SetUp() override {
        OrderWorldTest::SetUp();
        for (int t = 0; t < 3; ++t) {
            AI_Town& town = townAt(TownId(t));
            town.engineIndex = QvIndex(100 + t);
            for (int i = 0; i < 9; ++i) {
                TownNode n;
                n.node = town.unloadNode;
                n.order = std::make_unique<TownOrder>();
                n.order->merchandise = i % 2 ? kGrain : kCoal;
                n.order->destinationTown = TownId((t + 1) % 3);
                n.order->expiryTime = 1e6;
                town.nodes.push_back(std::move(n));
            }
        }
    }
    // The offers after the town's own: where each comes from and what it
    // carries.
    std::vector<std::pair<std::string, int>> extras(const TownInfo& info, size_t own) {
        std::vector<std::pair<std::string, int>> out;
        for (size_t i = own; i < info.orders.size(); ++i)
            out.emplace_back(info.orders[i].sourceTownName, info.orders[i].merchandise);
        return out;
    }
};

TEST_F(TownInfoTest, TheTownWithItsOffersAndFourOfOthers) {
    townAt(TownId(0)).flags = 3;
    TownInfo info;
    info.orders.resize(20);
    link.clock = 100.0;
    EXPECT_EQ(getTownInfo(noPlayer(), QvIndex(100), info), 0);
    EXPECT_STREQ(info.name, "townA");
    EXPECT_EQ(info.engineIndex, QvIndex(100));
    EXPECT_EQ(info.flags, 3);
    EXPECT_EQ(info.coordinates.x, 0.0f);
    // The nine offers of its own, then four of the other towns.
    ASSERT_EQ(info.orders.size(), 13u);
    EXPECT_EQ(info.orderCount, 13);
    EXPECT_EQ(info.firstOrder, info.orders.data());
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(info.orders[i].sourceTownName, "townA");
    const auto first = extras(info, 9);
    for (const auto& [town, goods] : first) EXPECT_NE(town, "townA");

    // Within the same 5,000 s of game time the same others are offered.
    link.clock = 4999.0;
    TownInfo again;
    getTownInfo(noPlayer(), TownId(0), again);
    EXPECT_EQ(extras(again, 9), first);
}

TEST_F(TownInfoTest, AloneATownOffersOnlyItsOwn) {
    worldTables().towns.resize(1);
    TownInfo info;
    getTownInfo(noPlayer(), TownId(0), info);
    EXPECT_EQ(info.orderCount, 9);
}

TEST_F(TownInfoTest, CoordinatesAndNamePlaces) {
    AI_Town& b = townAt(TownId(1));
    EXPECT_EQ(getTownCoordinates(TownId(1)).x, 100.0f);
    EXPECT_EQ(getNameCoordinates(b).x, 100.0f);
    b.labelNode = node("t3");
    EXPECT_EQ(getNameCoordinates(b).x, 300.0f);
    b.nodeLists[0] = {node("t0"), node("t2")};
    b.nodeLists[1] = {node("t3")};
    struct Case {
        int map, screen;
        float x;
    } cases[] = {
        {0, 0, 0.0f},    {0, 1, 200.0f}, {1, 0, 300.0f}, {0, 2, 300.0f},  // beyond the list: the label node
        {0, -1, 300.0f}, {1, 1, 300.0f}, {2, 0, 300.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.map << " " << c.screen);
        EXPECT_EQ(getNameCoordinates(TownId(1), c.map, c.screen).x, c.x);
    }
    EXPECT_EQ(getTownFlags(TownId(1)), 0);
    EXPECT_STREQ(getTownName(TownId(1)), "townB");

    // A town without any node has no coordinates.
    AI_Town& bare = *worldTables().towns.emplace_back(std::make_unique<AI_Town>());
    bare.setName("bare");
    EXPECT_EXIT(getCoordinates(bare), ::testing::ExitedWithCode(1), "");
}

TEST_F(TownInfoTest, TownIndexesAreChecked) {
    TownInfo info;
    for (TownId bad : {TownId(3), TownId(-1)}) {
        EXPECT_EXIT(getTownInfo(noPlayer(), bad, info), ::testing::ExitedWithCode(1), "");
        EXPECT_EXIT(getTownName(bad), ::testing::ExitedWithCode(1), "");
        EXPECT_EXIT(getNameCoordinates(bad, 0, 0), ::testing::ExitedWithCode(1), "");
    }
    EXPECT_EXIT(getTownInfo(noPlayer(), QvIndex(7), info), ::testing::ExitedWithCode(1), "");
}

}  // namespace
