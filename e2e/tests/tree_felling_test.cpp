// A tree of the sample world felled in play: the truck driven into the tree
// beside the road from Town AA fells it, and a falling tree takes its
// place. The pictures go to the run's gallery.
#include <gtest/gtest.h>

#include <string>

#include "e2e/tests/e2e_run.h"

namespace {

constexpr int kWallSeconds = 300;

TEST(E2eTreeFelling, TheTruckFellsTheTreeBesideTheRoad) {
    e2e::E2eRun run;
    const int code = e2e::runInSmallWindow(run, "tree-felling", kWallSeconds);
    e2e::expectCleanRun(run, code, e2e::kSessionWarnings);
    EXPECT_NE(run.errors().find("e2e: tree felled at frame"), std::string::npos) << run.errors();
}

}  // namespace
