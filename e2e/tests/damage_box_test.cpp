// A damage box of the sample world hit in play: the truck driven into the
// box beside the road from Town AA damages it, throws car parts off it and
// knocks it off its place. The pictures go to the run's gallery.
#include <gtest/gtest.h>

#include <string>

#include "e2e/tests/e2e_run.h"

namespace {

constexpr int kWallSeconds = 300;

TEST(E2eDamageBox, TheTruckDamagesTheBoxBesideTheRoad) {
    e2e::E2eRun run;
    const int code = e2e::runInSmallWindow(run, "damage-box", kWallSeconds);
    e2e::expectCleanRun(run, code, e2e::kSessionWarnings);
    EXPECT_NE(run.errors().find("e2e: damage box: damaged="), std::string::npos) << run.errors();
}

}  // namespace
