// Recording and replaying on the sample world through the game's own
// menus: the records page names the recording "rec" and switches Record
// on, a new game is driven for 300 frames and left without a save, the
// records page replays "rec" from its first frame on with the truck where
// it stood at each recorded frame (frames 100, 200 and 300 among them),
// the panel's stop freezes it, a single step moves it one frame, and the
// panel's end returns to the main menu.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e/tests/e2e_run.h"

namespace {

// 300 recorded and replayed frames take 85-90 s under the sanitizers, alone
// or beside two other end-to-end runs on a machine at load 9-19.
constexpr int kWallSeconds = 290;

TEST(E2eRecordReplay, TheReplayedTruckFollowsTheRecordedTrack) {
    e2e::E2eRun run;
    const int code = run.run("record-replay", {"name=rec", "frames=300"}, kWallSeconds);
    e2e::expectCleanRun(run, code, e2e::kSessionWarnings);
    EXPECT_NE(run.errors().find("e2e: replayed"), std::string::npos) << run.errors();
    EXPECT_TRUE(std::filesystem::exists(run.folder() + "/rec.tr"));
    // The board showed the recorded gear while the replay ran (the run
    // fails on a frame that did not).
    const std::string head = "e2e: the replay's board matched the recorded gear at ";
    const size_t at = run.errors().find(head);
    ASSERT_NE(at, std::string::npos) << run.errors();
    EXPECT_GT(std::atoi(run.errors().c_str() + at + head.size()), 100) << run.errors();
}

// Every other vehicle the recording announced (the computer players'
// trucks, the police car, the racketeer, the dealers' trucks, the
// semitrailers at the start and the police helicopter of the start town's
// base) has its copy in the replay, where it stood, at frames 100, 200 and
// 300 (a failure names each missing one with its registry state).
TEST(E2eRecordReplay, EveryRecordedVehicleStandsAtItsRecordedPlace) {
    e2e::E2eRun run;
    const int code = run.run("record-replay", {"name=rec", "frames=320", "vehicles=on"}, kWallSeconds);
    e2e::expectCleanRun(run, code, e2e::kSessionWarnings);
    for (const char* frame : {"100", "200", "300"}) {
        const std::string head = std::string("e2e: replay frame ") + frame + ": ";
        const size_t at = run.errors().find(head);
        ASSERT_NE(at, std::string::npos) << run.errors();
        int shown = 0, recorded = 0;
        ASSERT_EQ(std::sscanf(run.errors().c_str() + at + head.size(), "%d of %d", &shown, &recorded), 2);
        EXPECT_GT(recorded, 0) << frame;
        EXPECT_EQ(shown, recorded) << frame;
        const std::string line = run.errors().substr(at, run.errors().find('\n', at) - at);
        EXPECT_NE(line.find(" helicopter=1"), std::string::npos) << line;
    }
}

}  // namespace
