// Town lookups, random and weighted town picks, nearest towns and the
// merchandise class lookup.
#include "ai/world/town_queries.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include "ai/world/ai_cycle.h"
#include "ai/world/tests/road_world_fixture.h"
#include "ai/world/world_registries.h"
#include "scheme/scheme_string.h"

namespace {

using testkit::RoadNetworkBuilder;

// Four towns on nodes t0..t3 along x, 100 m apart; merchandise 0 "coal",
// 1 "petrol" (fuel). Town 3 has a fuel unloading node; town 2 has none.
class TownQueriesTest : public RoadWorldTest {
protected:
    void SetUp() override {
        RoadWorldTest::SetUp();
        load(RoadNetworkBuilder::chain(4, 100.0, "t"));
        WorldTables& t = worldTables();
        for (int i = 0; i < 4; ++i) {
            auto town = std::make_unique<AI_Town>();
            town->setName("town" + std::to_string(i));
            // The engine's index is kept apart from the town's slot, so a lookup that mixed them
            // up would show: index 102 is slot 2.
            town->engineIndex = QvIndex(100 + i);
            const NodeId at = node(("t" + std::to_string(i)).c_str());
            TownNode offer;
            offer.node = at;
            town->nodes.push_back(std::move(offer));
            // Town 2 keeps only its offer node, so it takes no merchandise and its coordinates
            // have to come from that node.
            if (i != 2) {
                TownNode unload;
                unload.node = at;
                unload.flags = kTownNodeUnload | (i == 3 ? kTownNodeFuel : 0);
                town->nodes.push_back(std::move(unload));
                // Read back from the list, because unload has already been moved from.
                town->unloadNode = town->nodes.back().node;
            }
            t.towns.push_back(std::move(town));
        }
        for (const char* name : {"coal", "petrol"}) {
            auto m = std::make_unique<MerchandiseRecord>();
            m->classKey = makeIdentifier(name);
            t.merchandise.push_back(std::move(m));
        }
        t.merchandise[1]->flags = kMerchandiseFuel;
    }
    void TearDown() override {
        worldTables().merchandise.clear();
        RoadWorldTest::TearDown();
    }
    // These ids are slots in the merchandise table, so they must follow the order in which SetUp
    // pushes the records.
    static constexpr MerchandiseId kCoal{0};
    static constexpr MerchandiseId kPetrol{1};
};

TEST_F(TownQueriesTest, WhatTownsTake) {
    // The fuel flags of the merchandise and of the unloading node must agree in both directions: a
    // plain node refuses petrol, and a fuel node refuses coal.
    EXPECT_TRUE(townTakesMerchandise(TownId(0), kCoal));
    EXPECT_FALSE(townTakesMerchandise(TownId(0), kPetrol));
    EXPECT_FALSE(townTakesMerchandise(TownId(2), kCoal));  // no unloading node
    EXPECT_TRUE(townTakesMerchandise(TownId(3), kPetrol));
    EXPECT_FALSE(townTakesMerchandise(TownId(3), kCoal));
    EXPECT_EQ(findTown(QvIndex(102)), TownId(2));
    EXPECT_EQ(townCoordinates(TownId(2)), dvector3(200, 0, 0));
    EXPECT_EQ(townAt(TownId(2)).coordinateNode(), node("t2"));
}

TEST_F(TownQueriesTest, RandomPicksDrawOnceAmongTheCandidates) {
    // The world's generator and a local twin start from the same seed, so the twin foretells each
    // pick. This holds only while both make the same draws in the same order, three per round.
    worldRandom().initialize(kWorldSeed);
    SubtractiveRandom draws(kWorldSeed);
    for (int i = 0; i < 50; ++i) {
        // Towns taking coal: 0 and 1; other than 0: 1 only (no draw needed
        // to know, but one is still made); any but 1: 0, 2, 3.
        const std::vector<int> coal{0, 1};
        // The draw is an index into the candidates in slot order: 0 gives town 0 and 1 gives town
        // 1.
        EXPECT_EQ(pickTownForMerchandise(kCoal), TownId(coal[draws(2)]));
        EXPECT_EQ(pickOtherTownForMerchandise(kCoal, TownId(0)), TownId(1));
        // Uses up the draw made for the single candidate above. Without it the twin would fall one
        // draw behind and the later expectations would be wrong.
        draws(1);
        const std::vector<int> others{0, 2, 3};
        EXPECT_EQ(pickOtherTown(TownId(1)), TownId(others[draws(3)]));
    }
    // Either flag rules a town out here, which leaves town 3. Once that is flagged too, the result
    // is the empty id.
    townAt(TownId(0)).flags = kTownDealsFlaggedGoods;
    townAt(TownId(1)).flags = kTownOutOfSearches;
    townAt(TownId(2)).flags = kTownDealsFlaggedGoods;
    EXPECT_EQ(pickUnmarkedTown(), TownId(3));
    townAt(TownId(3)).flags = kTownOutOfSearches;
    EXPECT_EQ(pickUnmarkedTown(), TownId());
    // The flags do not matter to this pick: town 3 is still flagged and is chosen as the only
    // taker of petrol.
    EXPECT_EQ(pickTownForMerchandise(MerchandiseId(1)), TownId(3));
}

TEST_F(TownQueriesTest, DestinationsWeighOffersAlreadyGoingThere) {
    // Petrol goes only to town 3: from town 3 nowhere.
    EXPECT_EQ(pickDestinationTown(TownId(3), kPetrol), TownId());
    EXPECT_EQ(pickDestinationTown(TownId(0), kPetrol), TownId(3));
    // From town 0, coal goes to town 1 only, even when an offer already
    // goes there.
    auto offer = std::make_unique<TownOrder>();
    offer->destinationTown = TownId(1);
    townAt(TownId(0)).nodes[0].order = std::move(offer);
    EXPECT_EQ(pickDestinationTown(TownId(0), kCoal), TownId(1));

    // From town 2 coal goes to 0 and 1; town 2's two offers go to town 0:
    // weights 0.001^2 and 1.
    AI_Town& source = townAt(TownId(2));
    // With the node from SetUp this makes two nodes, each owning its own order to town 0. Every
    // such order multiplies that town's weight by 0.001.
    source.nodes.push_back(TownNode());
    for (TownNode& n : source.nodes) {
        n.order = std::make_unique<TownOrder>();
        n.order->destinationTown = TownId(0);
    }
    worldRandom().initialize(kWorldSeed);
    SubtractiveRandom draws(kWorldSeed);
    const double w0 = 0.001 * 0.001, total = w0 + 1.0;
    int toZero = 0;
    for (int i = 0; i < 3000; ++i) {
        // The draw is scaled to the total weight of 1.000001. Draw 0 gives x = 0, which is town 0;
        // draw 1 already gives 0.000001000001, just above w0, so every other draw means town 1.
        const double x = draws(1000000) * total * 1e-6;
        const TownId expected = x <= w0 ? TownId(0) : TownId(1);
        const TownId got = pickDestinationTown(TownId(2), kCoal);
        EXPECT_EQ(got, expected) << i;
        toZero += got == TownId(0);
    }
    // Only one draw in a million leads to town 0, so 3000 picks should hardly ever reach it.
    EXPECT_LE(toZero, 1);
}

TEST_F(TownQueriesTest, NearestTownsKeepTheEarlierOnATie) {
    // At 150 towns 1 and 2 are both 50 m away and the lower slot wins; at 151 they are 51 m and 49
    // m away.
    EXPECT_EQ(findNearestTown({150, 0, 0}), TownId(1));
    EXPECT_EQ(findNearestTown({151, 0, 0}), TownId(2));
    townAt(TownId(1)).flags = kTownOutOfSearches;
    EXPECT_EQ(findNearestTownWithoutFlag2({150, 0, 0}), TownId(2));
    // This flag does not exclude a town from the search below, unlike the one set on town 1.
    townAt(TownId(2)).flags = kTownDealsFlaggedGoods;
    EXPECT_EQ(findNearestTownWithoutFlag2({150, 0, 0}), TownId(2));
    // Towns 1 and 2 are both marked now, so towns 0 and 3 remain, each 150 m away, and the tie
    // again goes to the earlier.
    EXPECT_EQ(findNearestUnmarkedTown({150, 0, 0}), TownId(0));
    EXPECT_EQ(findNearestOtherTown(TownId(1)), TownId(0));
    // Town 2 is found although it is flagged: this search leaves out only the town it starts from.
    EXPECT_EQ(findNearestOtherTown(TownId(3)), TownId(2));
}

TEST_F(TownQueriesTest, MerchandiseClassesAreIdentifiersWithoutRegardToCase) {
    EXPECT_EQ(findMerchandiseClass(makeIdentifier("COAL")), kCoal);
    EXPECT_EQ(findMerchandiseClass(worldTables().merchandise[1]->classKey), kPetrol);
}

using TownQueriesDeathTest = TownQueriesTest;

TEST_F(TownQueriesDeathTest, UnknownTownsAndClassesEndTheProgram) {
    // The engine indices run from 100 to 103, so 7 matches no town. The call ends a child process,
    // and its message is then read from the log on disk.
    EXPECT_EXIT(findTown(QvIndex(7)), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("[1 78]"), std::string::npos);
    EXPECT_NE(dir.read("aimsg.log").find("Can not find town with id 7"), std::string::npos);
    EXPECT_EXIT(findMerchandiseClass(makeIdentifier("wood")), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("Cannot find a merchandize class wood"), std::string::npos);
    // A string is not a class name.
    EXPECT_EXIT(findMerchandiseClass(makeString("coal")), ::testing::ExitedWithCode(1), "");
    // The interpreter's own errors for a value that is none.
    EXPECT_EXIT(
        findMerchandiseClass(SchemeRef()), [](int status) { return WIFEXITED(status); }, "");
    // Both sources of coordinates have to go, since a town without an unloading node still falls
    // back on its other nodes, as town 2 does.
    townAt(TownId(1)).nodes.clear();
    townAt(TownId(1)).unloadNode = NodeId();
    EXPECT_EXIT(townCoordinates(TownId(1)), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("No coordinates defined for town town1"), std::string::npos);
}

}  // namespace
