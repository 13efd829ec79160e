/*
 * Runs the start and the end of a player's session with each step swapped for a recorder, so a
 * test checks which steps ran and in what order, not their effects. The recorders append short
 * labels to one shared list, which the tests compare whole or search. Installed steps, options and
 * session outlive a test, so the fixture resets them after each one.
 */
#include "game/session/player_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/app/game_options.h"
#include "game/session/game_session.h"
#include "testkit/temp_dir.h"

namespace player_session_test {

// Stands outside the fixture so that the recorders can append to it without capturing anything.
std::vector<std::string> calls;

PlayerSessionSteps recordingSteps(bool vehicleExists) {
    PlayerSessionSteps k;
    k.restoreEventState = [](int a, int b) {
        calls.push_back("event " + std::to_string(a) + " " + std::to_string(b));
    };
    // The unary plus turns each lambda into a plain function pointer; the two closures have
    // different types, which the conditional could not join.
    k.playerVehicleExists = vehicleExists ? +[] { return true; } : +[] { return false; };
    k.loadPlayerTruck = [] { calls.push_back("truck"); };
    k.attachViewer = [] { calls.push_back("viewer"); };
    k.setSelfDriving = [] { calls.push_back("self-driving"); };
    k.setViewerReplayFlag = [] { calls.push_back("replay flag"); };
    k.createStateObject = [](bool guest) { calls.push_back(guest ? "state guest" : "state"); };
    k.createPager = [] { calls.push_back("pager"); };
    k.showJoinedBanner = [] { calls.push_back("joined banner"); };
    k.createTrafficLight = [] { calls.push_back("traffic light"); };
    k.loadSkySettings = [] { calls.push_back("sky"); };
    k.startSimulationCycle = [] { calls.push_back("cycle"); };
    k.openConnectionScreen = [] { calls.push_back("connection"); };
    k.releaseTaskNodeArrays = [] { calls.push_back("animations"); };
    k.deleteTerrain = [] { calls.push_back("terrain"); };
    return k;
}

class PlayerSessionTest : public ::testing::Test {
protected:
    void SetUp() override { calls.clear(); }
    void TearDown() override {
        installPlayerSessionSteps(PlayerSessionSteps{});
        gameOptions() = GameOptions{};
        resetSession();
    }
    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
};

TEST_F(PlayerSessionTest, ANewSingleGamePutsThePlayerIntoTheWorldInOrder) {
    installPlayerSessionSteps(recordingSteps(false));
    // These two values come back as the arguments of the event step, hence "event 7 9" below.
    session().stat[3] = 7;
    session().stat[4] = 9;
    initPlayerSession(".\\truck.ini");
    // Comparing the whole list also fails on an extra step: with no network role there is neither
    // "connection" nor "joined banner", and "truck" appears because no vehicle exists yet.
    EXPECT_EQ(calls, (std::vector<std::string>{"event 7 9", "truck", "viewer", "state", "pager",
                                               "traffic light", "sky", "cycle"}));
}

TEST_F(PlayerSessionTest, ReplaysHostsAndSelfDrivingTrucksTakeTheirOwnSteps) {
    // Only the replay run is given this file, and it expects "self-driving"; the later runs name
    // none.ini, which the test does not write.
    dir.write("truck.ini", "[EFFECTS]\nlive_absent=on\n");
    installPlayerSessionSteps(recordingSteps(true));
    gameOptions().recordingMode = kRecordDemoReplay;
    initPlayerSession(".\\truck.ini");
    // A replay starts no simulation cycle; the existing vehicle stays.
    EXPECT_EQ(calls, (std::vector<std::string>{"event -1 0", "viewer", "self-driving", "replay flag", "state",
                                               "pager", "traffic light", "sky"}));

    // Without clearing, the searches below could find labels left by the replay run.
    calls.clear();
    gameOptions().recordingMode = kRecordNone;
    gameOptions().networkRole = kRoleHost;
    initPlayerSession(".\\none.ini");
    EXPECT_EQ(calls.back(), "connection");
    EXPECT_NE(std::find(calls.begin(), calls.end(), "cycle"), calls.end());
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "joined banner"), calls.end());

    calls.clear();
    gameOptions().networkRole = kRoleGuest;
    initPlayerSession(".\\none.ini");
    EXPECT_NE(std::find(calls.begin(), calls.end(), "state guest"), calls.end());
    // A guest announces itself once its banner exists.
    const auto pager = std::find(calls.begin(), calls.end(), "pager");
    // Stops the test when no pager was recorded, since the next line would otherwise step past the
    // end of the list.
    ASSERT_NE(pager, calls.end());
    EXPECT_EQ(*(pager + 1), "joined banner");
}

TEST_F(PlayerSessionTest, LeavingTheRoomForgetsThePlayer) {
    installPlayerSessionSteps(recordingSteps(true));
    // A nonzero index, so that the 0 expected below proves a reset.
    session().playerIndex = 3;
    releaseSessionObjects();
    EXPECT_EQ(session().playerIndex, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"animations", "terrain"}));
}

}  // namespace player_session_test
