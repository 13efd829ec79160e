// What the screen shows while driving on the sample world, judged by the
// picture: the wind's dust never stands as a solid box; a panel closed by
// another key or by its time-out gives the world back; the software
// rasteriser draws the land, the road, the truck and its shadow, and the
// board's gauges over the cab view. The pictures go to the run's gallery.
#include <gtest/gtest.h>

#include <string>

#include "e2e/tests/e2e_run.h"

namespace {

constexpr int kWallSeconds = 300;

// The weather slider at 35 (of 100, the finest): dry, with the wind that
// raises the most dust.
TEST(E2eScreenPictures, TheWindsDustIsSeeThroughAllTheWayEastOfTownAA) {
    e2e::E2eRun run;
    run.setSetting("EFFECTS", "weats", "35");
    const int code = e2e::runInSmallWindow(run, "dust-drive", kWallSeconds);
    e2e::expectCleanRun(run, code, e2e::kSessionWarnings);
}

TEST(E2eScreenPictures, APanelClosedByTheMapOrItsTimeOutGivesTheWorldBack) {
    e2e::E2eRun run;
    const int code = e2e::runInSmallWindow(run, "panel-closed", kWallSeconds);
    e2e::expectCleanRun(run, code, e2e::kSessionWarnings);
}

// [ENV] d3d off, at the world's own size so the window is never resized.
TEST(E2eScreenPictures, TheSoftwareRasteriserDrawsTheLandTheTruckAndTheGauges) {
    e2e::E2eRun run;
    run.setSetting("ENV", "d3d", "off");
    run.setSetting("ENV", "xres", "800");
    run.setSetting("ENV", "yres", "600");
    const int code = run.run("software-views", {}, kWallSeconds);
    e2e::expectCleanRun(run, code, e2e::kSessionWarnings);
}

}  // namespace
