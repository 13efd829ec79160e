// The land a person sees on the sample world, judged by the picture: at
// Town AA's loading point a building and the dock's sign are in view; a
// network game hosted alone shows the same hills and trees on the road to
// Town BB as single play. The pictures go to the run's gallery.
#include <gtest/gtest.h>

#include <string>

#include "e2e/tests/e2e_run.h"

namespace {

constexpr int kWallSeconds = 300;

TEST(E2eLandPictures, ABuildingAndTheDockSignAtTownAAsLoadingPoint) {
    e2e::E2eRun run;
    const int code = e2e::runInSmallWindow(run, "land-pictures", kWallSeconds);
    e2e::expectCleanRun(run, code, e2e::kSessionWarnings);
    EXPECT_NE(run.errors().find("e2e: loading point:"), std::string::npos) << run.errors();
}

// The network game's world starts the land as single play does: its
// height-file hills break the horizon and trees stand beside the road.
TEST(E2eLandPictures, ANetworkGameHostedAloneShowsTheHillsAndTrees) {
    e2e::E2eRun run;
    const int code = e2e::runInSmallWindow(run, "host-land", kWallSeconds);
    e2e::expectCleanRun(run, code, e2e::kSessionWarnings);
    EXPECT_NE(run.errors().find("e2e: host-toward-bb: horizon bent in"), std::string::npos) << run.errors();
}

}  // namespace
