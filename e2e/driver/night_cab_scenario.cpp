// The road ahead at night from the cab: a new single game at the hour the
// run's settings chose, the cab view with the lorry's lamps off and then
// switched on with the beams key. Both pictures go to the run's gallery;
// the brightness of the road a driver sees just over the dashboard is one
// line the test reads:
//   e2e: night cab: off=<brightness> on=<brightness>
#include <cstdio>
#include <string>

#include "e2e/driver/scenarios.h"
#include "e2e/driver/screen_picture.h"

namespace e2e {

namespace {

// Frames (of 40 ms) for the view to settle after the start and after a key.
constexpr int kSettleFrames = 10;
// The road straight ahead of the lorry standing at the start, where it
// first shows over the dashboard: the part of the picture the lamps' pool
// of light falls on.
const Area kRoadOverDashboard{0.40, 0.59, 0.60, 0.63};

}  // namespace

int nightCabScenario(GameDriver& driver, const ScenarioArgs& args) {
    Gallery gallery(args.text("pictures"));
    startNewSingleGame(driver);
    driver.frames(kSettleFrames);
    const Picture off = gallery.take("cab-lamps-off", "The cab view at night, the lamps off");
    driver.check(!off.empty(), "no picture of the cab with the lamps off");
    driver.press('L');
    driver.frames(kSettleFrames);
    const Picture on = gallery.take("cab-lamps-on", "The cab view at night, the lamps on");
    driver.check(!on.empty(), "no picture of the cab with the lamps on");
    char line[120];
    std::snprintf(line, sizeof line, "night cab: off=%.1f on=%.1f", meanBrightness(off, kRoadOverDashboard),
                  meanBrightness(on, kRoadOverDashboard));
    noteTime(line);
    driver.altF4();
    return driver.finish(kQuitFrames);
}

}  // namespace e2e
