// A world loaded the way the game loads it, from road files written into a
// fresh folder, for the tests of the road network, places and moves.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ai/world/ai_cycle.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/position_id.h"
#include "ai/world/road_network.h"
#include "ai/world/tests/fake_game_link.h"
#include "platform/fs.h"
#include "scheme/scheme_messages.h"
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
    FakeGameLink link;
};
