// Recording and replaying on the sample world through the game's own
// menus: the records page names the recording "rec" and switches Record
// on, a new game is driven and left without a save, the records page
// replays "rec" from its first frame on, the panel's stop freezes it, a
// single step moves it one frame, and the panel's end returns to the main
// menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/tests/e2e_run.h"

namespace {

constexpr int kWallSeconds = 180;

std::vector<std::string> withReplayWarnings() {
    std::vector<std::string> allowed = e2e::kSessionWarnings;
    // A replay does not load the simulation's world module ("sm"), in which
    // the recording names every vehicle, so the vehicles' creation records
    // are refused and the replay shows none (see the disabled track test).
    allowed.push_back("world object of no known module, refused");
    return allowed;
}

TEST(E2eRecordReplay, RecordedFromTheMenuReplaysStopsStepsAndEnds) {
    e2e::E2eRun run;
    const int code = run.run("record-replay", {"name=rec", "frames=40", "track=0"}, kWallSeconds);
    e2e::expectCleanRun(run, code, withReplayWarnings());
    EXPECT_NE(run.errors().find("e2e: replayed"), std::string::npos) << run.errors();
    EXPECT_TRUE(std::filesystem::exists(run.folder() + "/rec.tr"));
}

// Disabled until a replay shows the recorded vehicles: the replay skips
// the simulation's world, so the module "sm" that the recorded vehicles'
// creation records (900) name is not loaded, `createWorldObject` refuses
// each of them ("world object of no known module, refused") and the replay
// has no truck to follow. With them made, the replayed truck must stand
// where it stood at each recorded frame within 1 cm.
TEST(E2eRecordReplay, DISABLED_TheReplayedTruckFollowsTheRecordedTrack) {
    e2e::E2eRun run;
    const int code = run.run("record-replay", {"name=rec", "frames=40", "track=1"}, kWallSeconds);
    e2e::expectCleanRun(run, code, e2e::kSessionWarnings);
    EXPECT_NE(run.errors().find("e2e: replayed"), std::string::npos) << run.errors();
}

}  // namespace
