/*
 * Checks what links a running session to its surroundings: prop changes that reach the world's
 * recording, the current player's id, and the start light turning green. The session links, the
 * light's steps, the game options and the player list outlive a single test, so each test installs
 * what it needs and TearDown puts them all back.
 */
#include "game/session/session_links.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ai/rules/player_accessors.h"
#include "ai/world/player_list.h"
#include "game/app/game_options.h"
#include "game/session/prop_records.h"
#include "game/session/world_objects.h"
#include "net/net_system.h"
#include "testkit/temp_dir.h"

namespace {

bool contains(const std::string& file, const std::vector<uint8_t>& bytes) {
    // The needle is built from a range with its length, so zero bytes inside a record do not cut
    // the search short.
    const std::string needle(bytes.begin(), bytes.end());
    return file.find(needle) != std::string::npos;
}

class SessionLinksTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The world a test installs is a local of its body and has ended by now, so the pointer to
        // it must go before the next test runs.
        installSessionLinks(nullptr);
        installStartLightSteps(StartLightSteps{});
        gameOptions() = GameOptions{};
        clearPlayers();
    }
    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
};

TEST_F(SessionLinksTest, PropStatesGoIntoTheRecordingOnlyWhileRecording) {
    qvNetSystem world;
    ASSERT_TRUE(world.history.openForRecording("tr.tr"));
    world.writeHistoryHeader();
    installSessionLinks(&world);
    PropRecord record;
    record.id = 2005;
    SessionProp pin(kClassPin, record);
    pin.setState(7);  // not recording: nothing goes out
    // The file has been open since before the 7, so it is this option that lets a state through,
    // not the open file.
    gameOptions().recordingMode = kRecordRecording;
    pin.setState(1);
    world.closeHistory();
    const std::string file = dir.read("tr.tr");
    EXPECT_FALSE(contains(file, encodeObjectState(2005, 7)));
    // A pin's change: the opposite value first, then the new one.
    EXPECT_TRUE(contains(file, encodeObjectState(2005, 0)));
    EXPECT_TRUE(contains(file, encodeObjectState(2005, 1)));
}

TEST_F(SessionLinksTest, WithoutAViewerThereIsNoCurrentPlayer) {
    EXPECT_TRUE(currentPlayerId() == noPlayer());
}

int cleared = 0;

TEST_F(SessionLinksTest, TheGreenLightLiftsTheRacersHoldUnlessAGuestInTheMtbWorld) {
    cleared = 0;
    StartLightSteps steps;
    steps.clearStartState = [] { ++cleared; };
    installStartLightSteps(steps);
    AI_Player& racer = addPlayer("racer");
    AI_Player& other = addPlayer("other");
    // Only this player races. The other one has the hold alone and must keep it when the light
    // turns green.
    racer.flags = kRacing | kRacerHold;
    other.flags = kRacerHold;
    onStartLightGreen();
    EXPECT_EQ(racer.flags & kRacerHold, 0u);
    EXPECT_NE(other.flags & kRacerHold, 0u);
    EXPECT_EQ(cleared, 0);  // a single game

    // The first green took the hold away, so it is set again; as host the same call also runs
    // clearStartState, once.
    racer.flags = kRacing | kRacerHold;
    gameOptions().networkRole = kRoleHost;
    onStartLightGreen();
    EXPECT_EQ(racer.flags & kRacerHold, 0u);
    EXPECT_EQ(cleared, 1);
}

}  // namespace
