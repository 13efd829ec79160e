// A world loaded the way the game loads it, from road files written into a
// fresh folder, for the tests of the road network, places and moves.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ai/world/ai_cycle.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/hop.h"
#include "ai/world/position_id.h"
#include "ai/world/road_network.h"
#include "ai/world/road_queries.h"
#include "platform/fs.h"
#include "scheme/scheme_messages.h"
#include "testkit/recording_game_link.h"
#include "testkit/road_network_builder.h"
#include "testkit/temp_dir.h"

// A place on a road (no node).
inline PositionId roadPlace(RoadId road, double offset, int segment = 0, int curve = 0, int flags = 0) {
    PositionId p;
    p.road = road;
    p.offset = offset;
    p.segment = segment;
    p.curve = curve;
    p.flags = flags;
    return p;
}

class RoadWorldTest : public ::testing::Test {
public:
    RoadWorldTest() : dir(testkit::TempDir::Enter::Yes) { platform::makeDirectory("ENV"); }
    void SetUp() override {
        installGameLink(&link);
        clearTasks();
    }
    void TearDown() override {
        shutdownAI();
        setSchemeErrorCallback(nullptr);
        schemeLog = stderr;
        installGameLink(nullptr);
    }
    // Writes the network as "ENV/<file>" and loads the world folder.
    void load(const testkit::RoadNetworkBuilder& network, const std::string& file = "roads.way") {
        ASSERT_TRUE(network.save("ENV/" + file));
        loadWorld();
    }
    void loadWorld() {
        clearTasks();
        loadAIWorld("ENV", &link);
    }
    AI_Road& road(int i) { return roadAt(RoadId(i)); }
    NodeId node(const char* name) { return findNodeByName(name); }

    testkit::TempDir dir;
    testkit::RecordingGameLink link;
};

// A chain c0 - c1 - c2 - c3 of 10 m roads along x; the walk from c0 puts
// the road c2 -> c3 first, so the roads are named by their nodes: r[i] is
// the road leaving c_i.
class ChainWorldTest : public RoadWorldTest {
protected:
    void SetUp() override {
        RoadWorldTest::SetUp();
        load(testkit::RoadNetworkBuilder::chain(4, 10.0));
        for (int i = 0; i < 3; ++i) r[i] = findRoadConnecting(c(i), c(i + 1));
    }
    NodeId c(int i) { return node(("c" + std::to_string(i)).c_str()); }
    // From c0 to c3 along the chain.
    Route chainRoute() { return {Hop(c(0), r[0]), Hop(c(1), r[1]), Hop(c(2), r[2]), Hop(c(3), RoadId())}; }
    RoadId r[3];
};
