// The sea seen from the coast road: the truck drives from Town AA along
// the roads to Town CC and on down the spur road to the beach north of it,
// in the outside view behind it, and stops by the water. The sea then
// shows beyond the beach on both sides of the truck. "game=host" plays a
// network game hosted alone instead of a single game. The moment is saved
// into the run's gallery.
#include <cstdio>
#include <string>

#include "e2e/driver/autopilot.h"
#include "e2e/driver/land_checks.h"
#include "e2e/driver/road_route.h"
#include "e2e/driver/scenarios.h"
#include "e2e/driver/screen_picture.h"
#include "marine/marine_task.h"
#include "platform/window_messages.h"
#include "testkit/sample_coast.h"

namespace e2e {

namespace {

constexpr int kSettleFrames = 10;
constexpr uint32_t kVkV = platform::kVkA + ('V' - 'A');
// Fast on the open road, and stopping near the road's end.
constexpr double kCruise = 30;
constexpr double kStopRadius = 12;
constexpr int kDriveFrames = 9000;
// The sea's surface is drawn some twenty frames after the camera comes to
// the coast; then a few more to settle.
constexpr int kSeaFrames = 40;
// The water beyond the beach, a band over the sand on both sides of the
// truck, covers at least this much of it (some 5000 pixels of 800 x 600).
constexpr double kSeaShare = 0.01;

}  // namespace

int coastScenario(GameDriver& driver, const ScenarioArgs& args) {
    Gallery gallery(args.text("pictures"));
    const bool host = args.text("game", "single") == "host";
    if (host) {
        hostAlone(driver);
        driver.press(platform::kVkSpace);
    } else {
        startNewSingleGame(driver);
    }
    driver.press(kVkV);
    driver.frames(kSettleFrames);

    const GameState start = driver.state();
    const std::vector<RoutePoint> route = roadRoute(start.x, start.y, testkit::kShoreNode);
    driver.check(!route.empty(), "no road leads to the beach");
    const GameState there = driveRoute(driver, route, kCruise, kStopRadius, kDriveFrames);
    noteTime("coast: the truck stands at (" + std::to_string(there.x) + ", " + std::to_string(there.y) +
             ") after frame " + std::to_string(driver.frameCount()));
    driver.frames(kSeaFrames);
    driver.check(marineTask && marineTask->hasSea(), "the sea is not switched on at the beach");

    const std::string name = host ? "host-coast" : "coast";
    const Picture coast = gallery.take(name, std::string(host ? "A network game hosted alone: t" : "T") +
                                                 "he truck at the end of the spur road north of Town "
                                                 "CC, seen from behind: the sand of the beach, the sea's "
                                                 "blue with white crests beyond it, the horizon band over "
                                                 "it hiding the panorama");
    driver.check(!coast.empty(), "no picture of the device at " + name);
    const double sea = shareOf(coast, seaColours(), kWorldPart);
    noteTime(name + ": sea " + percentText(sea));
    driver.check(sea >= kSeaShare, "the sea covers " + percentText(sea) +
                                       " of the view from the beach, expected at least " +
                                       percentText(kSeaShare));
    driver.altF4();
    return driver.finish(kQuitFrames);
}

}  // namespace e2e
