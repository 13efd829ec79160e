// The player's truck a person sees on the sample world: the cab view's
// dashboard standing at town AA's loading point; after ten seconds of
// driving on the road from town AA toward town BB, the outside view shows
// the truck from behind near the picture's centre (its paint, cargo box
// and rear lamps, however lit); farther on, the police's ambush post
// stands right of the road; back in the cab at 50 km/h the needles have
// moved. The pictures go to the run's gallery.
#include <gtest/gtest.h>

#include <string>

#include "e2e/tests/e2e_run.h"

namespace {

constexpr int kWallSeconds = 300;

TEST(E2eTruckPicture, TheOutsideViewShowsTheTruckFromBehind) {
    e2e::E2eRun run;
    const int code = e2e::runInSmallWindow(run, "pictures", kWallSeconds);
    e2e::expectCleanRun(run, code, e2e::kSessionWarnings);
}

// The same outside view drawn by the software rasteriser ([ENV] d3d off):
// a window without DirectDraw, its frame shown as a device-independent
// picture. At the world's own size, so the window is never resized.
TEST(E2eTruckPicture, TheSoftwareRasteriserShowsTheTruckOnTheRoad) {
    e2e::E2eRun run;
    run.setSetting("ENV", "d3d", "off");
    run.setSetting("ENV", "xres", "800");
    run.setSetting("ENV", "yres", "600");
    // The cab view is the 3-D accelerator's only.
    const int code = run.run("pictures", {"cab=0"}, kWallSeconds);
    e2e::expectCleanRun(run, code, e2e::kSessionWarnings);
}

}  // namespace
