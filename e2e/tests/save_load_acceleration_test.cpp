// A loaded game drives as it was saved: a new game's truck, with a load
// taken and the engine's upgrade bought, is saved at rest from the Esc menu
// and pulls away on held throttle; loaded from the Esc menu, and again from
// the single game page, it pulls away on the same throttle from the same
// place as fast, frame by frame. The load also finds every computer
// player's truck its player (their saved owner handles name nobody once
// the simulation has made its players anew).
#include <gtest/gtest.h>

#include <string>

#include "e2e/tests/e2e_run.h"

namespace {

// The drive beside the terrain's hills and their plants costs the
// sanitizer build's software rasteriser more than the flat land did.
constexpr int kWallSeconds = 240;

TEST(E2eSaveLoad, TheLoadedTruckPullsAwayAsTheSavedOneDid) {
    e2e::E2eRun run;
    const int code = run.run("save-load-acceleration", {"frames=60", "load=1", "engine=1"}, kWallSeconds);
    e2e::expectCleanRun(run, code, e2e::kSessionWarnings);
    EXPECT_NE(run.errors().find("e2e: compared"), std::string::npos) << run.errors();
}

}  // namespace
