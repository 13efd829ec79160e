// Pictures of a new single game, checked for what a person sees, and kept
// in the run's gallery (screen_picture.h): the cab view standing at town
// AA's loading point, the outside view after ten seconds of driving on the
// road toward town BB, the outside view farther on that road (the land's
// hills break the horizon, trees and the panorama stand in view), the
// outside view before the police's ambush post east of Town AA (its booth,
// roof, light bar and barrier right of the road), and the cab view at
// 50 km/h.
//
// "cab=0" leaves the cab view out (the software renderer draws no cab).
#include <cmath>
#include <string>

#include "e2e/driver/autopilot.h"
#include "e2e/driver/land_checks.h"
#include "e2e/driver/road_route.h"
#include "e2e/driver/scenarios.h"
#include "e2e/driver/screen_picture.h"
#include "platform/window_messages.h"

namespace e2e {

namespace {

constexpr int kSettleFrames = 10;
// Ten seconds at the runs' frame step of 40 ms.
constexpr int kDrivingFrames = 250;
constexpr int kAccelerationFrames = 1500;
// Metres a second on the road, and 50 km/h.
constexpr double kCruise = 12;
constexpr double kFiftyKmh = 50 / 3.6;
constexpr const char* kTowardNode = "bb_unload";
constexpr uint32_t kVkV = platform::kVkA + ('V' - 'A');

// The truck seen from behind fills this much of the picture near its
// centre, and the dashboard this much of the cab view's lower half.
constexpr double kTruckShare = 0.01;
constexpr Area kNearCentre{0.25, 0.2, 0.75, 0.9};
constexpr double kDashboardShare = 0.05;
constexpr Area kLowerHalf{0, 0.5, 1, 1};

// The ground the truck stands on: the rows of its lowest tenth, half its
// width out on either side, is asphalt for a good part (the lane lines
// and the verge beside the outer lane are not).
constexpr double kRoadShare = 0.25;

double roadBeside(const Picture& picture) {
    const Area truck = extentOf(picture, playerLorryColours(), kNearCentre);
    const double width = truck.right - truck.left, height = truck.bottom - truck.top;
    if (width <= 0 || height <= 0) return 0;
    const double top = truck.bottom - height / 10;
    const Area left{truck.left - width / 2, top, truck.left, truck.bottom};
    const Area right{truck.right, top, truck.right + width / 2, truck.bottom};
    const int road = countIn(picture, roadColours(), left) + countIn(picture, roadColours(), right);
    const double area = (width / 2) * (truck.bottom - top) * 2 * picture.width * picture.height;
    return area > 0 ? road / area : 0;
}

// On the road from town AA to town BB, this far east of AA's entry, the
// hills beside the road are in view; the drive there gives up after
// kRoadFrames frames.
constexpr double kOnTheRoadX = 250;
constexpr int kRoadFrames = 1500;
constexpr int kRoadStep = 50;
// How far a column's horizon lies off a straight line to count as bent,
// and the share of columns that must be.
constexpr double kBentBy = 0.01;
constexpr double kBentShare = 0.2;
// The trees' pixels in view: some 500 of an 800 x 600 picture.
constexpr double kTreeShare = 0.001;
// The panorama's mountains over the land's horizon: some 1000 pixels.
constexpr double kPanoramaShare = 0.002;
// The police's first ambush post stands at x = 500, 11 m south of the road;
// from some 25 m before it, clear of the truck's own box, its roof and
// light bar cover some 200 pixels right of the road (where no oncoming
// traffic drives). The truck goes there in short steps, so as not to pass
// the post before the picture.
constexpr double kBeforePostX = 490;
constexpr int kPostStep = 10;
constexpr Area kRightOfTheRoad{0.55, 0.2, 1, 0.85};
constexpr double kPostShare = 0.0004;

void switchView(GameDriver& driver) {
    driver.press(kVkV);
    driver.frames(kSettleFrames);
}

// The cab view's dashboard is drawn: its panel and gauge faces fill the
// lower half, and the needles show on it.
void checkDashboard(GameDriver& driver, const Picture& picture, const std::string& moment) {
    const double share = shareOf(picture, dashboardColours(), kLowerHalf);
    driver.check(share >= kDashboardShare,
                 "the dashboard covers " + percentText(share) + " of the cab view " + moment);
    driver.check(countIn(picture, needleColours(), kLowerHalf) > 0, "no needle on the dashboard " + moment);
}

// The speed of the last frame (metres a second), from the truck's move.
double speedOf(const GameState& before, const GameState& after) {
    const double step = after.frameStep > 0 ? after.frameStep : 0.04;
    return std::hypot(after.x - before.x, after.y - before.y) / step;
}

// Drives on toward town BB until the truck is past town AA, then takes the
// view: the hills beside the road break the horizon, trees stand in it and
// the panorama's mountains behind it.
void seeTheHillsTowardBb(GameDriver& driver, Gallery& gallery, const std::string& name,
                         const std::string& caption) {
    for (int k = 0; k < kRoadFrames / kRoadStep && driver.state().x < kOnTheRoadX; ++k) {
        const GameState now = driver.state();
        driveRouteFor(driver, roadRoute(now.x, now.y, kTowardNode), kCruise, kRoadStep);
    }
    driver.check(driver.state().x >= kOnTheRoadX, "the truck did not get past town AA toward town BB");
    const Picture towardBb = gallery.take(name, caption);
    driver.check(!towardBb.empty(), "no picture of the device at " + name);
    const Horizon horizon = horizonOf(towardBb, kWorldPart, kBentBy);
    driver.check(horizon.columns > 0, "no horizon in the view toward town BB");
    driver.check(horizon.bent >= kBentShare * horizon.columns,
                 "the horizon toward town BB is one straight line: " + std::to_string(horizon.bent) + " of " +
                     std::to_string(horizon.columns) + " columns off it");
    const double trees = shareOf(towardBb, treeColours(), kWorldPart);
    noteTime(name + ": horizon bent in " + std::to_string(horizon.bent) + " of " +
             std::to_string(horizon.columns) + " columns, trees " + percentText(trees));
    driver.check(trees >= kTreeShare, "trees cover " + percentText(trees) + " of the view toward town BB");
    const double panorama = shareOf(towardBb, panoramaColours(), kWorldPart);
    noteTime(name + ": panorama " + percentText(panorama));
    driver.check(panorama >= kPanoramaShare,
                 "the panorama covers " + percentText(panorama) + " of the view toward town BB");
}

}  // namespace

int picturesScenario(GameDriver& driver, const ScenarioArgs& args) {
    Gallery gallery(args.text("pictures"));
    const bool cab = args.number("cab", 1) != 0;
    GameState now = startNewSingleGame(driver);

    Picture standing;
    if (cab) {
        standing = gallery.take("cab-standing",
                                "Cab view, standing at town AA's loading point with the engine "
                                "running: the dashboard with its speedometer, rev counter and "
                                "fuel gauge");
        checkDashboard(driver, standing, "while standing");
    }

    // The outside view follows the truck from behind along the road.
    switchView(driver);
    now = driver.state();
    const std::vector<RoutePoint> route = roadRoute(now.x, now.y, kTowardNode);
    driveRouteFor(driver, route, kCruise, kDrivingFrames);
    const Picture outside = gallery.take("outside-driving",
                                         "Outside view after ten seconds of driving on the "
                                         "road from town AA toward town BB: the truck from "
                                         "behind");
    const double truck = shareOf(outside, playerLorryColours(), kNearCentre);
    driver.check(truck >= kTruckShare, "the truck covers " + percentText(truck) +
                                           " of the outside view near its centre, expected at least " +
                                           percentText(kTruckShare));
    const double road = roadBeside(outside);
    driver.check(road >= kRoadShare, "the road makes " + percentText(road) +
                                         " of the ground beside the truck's wheels, expected at least " +
                                         percentText(kRoadShare));

    // On along the road toward town BB, past town AA: the hills beside the
    // road and their trees.
    seeTheHillsTowardBb(driver, gallery, "toward-bb",
                        "Outside view on the road from town AA to town BB: hills on both sides "
                        "break the horizon, trees stand on them and beside the road, the "
                        "panorama's mauve mountains behind them");

    // On to the police's first ambush post south of the road: its booth
    // stands to the right of the road ahead.
    for (int k = 0; k < kRoadFrames / kPostStep && driver.state().x < kBeforePostX; ++k) {
        now = driver.state();
        driveRouteFor(driver, roadRoute(now.x, now.y, kTowardNode), kCruise, kPostStep);
    }
    driver.check(driver.state().x >= kBeforePostX, "the truck did not get near the police post");
    const Picture post =
        gallery.take("police-post",
                     "Outside view before the police's ambush post east of town AA: "
                     "its white booth under a blue roof with a light bar, right of the road");
    const double postShare = shareOf(post, policePostColours(), kRightOfTheRoad);
    noteTime("police post: " + percentText(postShare));
    driver.check(postShare >= kPostShare, "the police post covers " + percentText(postShare) +
                                              " of the view right of the road before it");

    if (cab) {
        // Back in the cab, on up to 50 km/h.
        switchView(driver);
        double speed = 0;
        bool fast = false;
        now = driver.state();
        const FrameObserver watch = [&](const GameState& before, const GameState& after) {
            speed = speedOf(before, after);
        };
        for (int k = 0; k < kAccelerationFrames / 50 && !fast; ++k) {
            now = driver.state();
            driveRouteFor(driver, roadRoute(now.x, now.y, kTowardNode), kFiftyKmh + 2, 50, watch);
            fast = speed >= kFiftyKmh - 0.5;
        }
        driver.check(fast, "the truck did not reach 50 km/h (" + std::to_string(speed * 3.6) + " km/h)");
        const Picture moving = gallery.take("cab-50kmh",
                                            "Cab view at 50 km/h on the road toward town BB: the "
                                            "speedometer's needle has moved on");
        checkDashboard(driver, moving, "at 50 km/h");
        const Place rest = centreOf(standing, needleColours(), kLowerHalf);
        const Place going = centreOf(moving, needleColours(), kLowerHalf);
        const double moved =
            std::hypot((rest.x - going.x) * moving.width, (rest.y - going.y) * moving.height);
        driver.check(moved >= 1.0, "the needles show the same between standing and 50 km/h");
    }
    driver.altF4();
    return driver.finish(kQuitFrames);
}

int hostLandScenario(GameDriver& driver, const ScenarioArgs& args) {
    Gallery gallery(args.text("pictures"));
    hostAlone(driver);
    driver.press(platform::kVkSpace);
    switchView(driver);
    seeTheHillsTowardBb(driver, gallery, "host-toward-bb",
                        "A network game hosted alone, outside view on the road from town AA to "
                        "town BB: the same hills and trees as in single play");
    driver.altF4();
    return driver.finish(kQuitFrames);
}

}  // namespace e2e
