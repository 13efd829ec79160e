// Delivery: main menu -> Single -> New; at Town AA's loading point the buy
// key takes one load and shows the state panel; along the roads to the
// load's town, whose petrol station fills the tank for 5 a unit of what it
// lacked; a stop in sight of the town's unloading point, whose signs stand
// out ahead (a picture for the gallery); the truck stops in the town's
// unloading zone, the cash grows by what the load was reported to pay, no
// load is left and the pager shows the payment.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "e2e/driver/autopilot.h"
#include "e2e/driver/road_route.h"
#include "e2e/driver/scenarios.h"
#include "e2e/driver/screen_picture.h"
#include "engine/display_device.h"
#include "game/front_end/main_menu_screen.h"
#include "game/front_end/single_game_screen.h"
#include "platform/gfx.h"
#include "platform/window_messages.h"
#include "testkit/sim_world.h"

namespace e2e {

namespace {

constexpr int kPageFrames = 50;
constexpr int kSettleFrames = 10;
constexpr int kBuyFrames = 100;
constexpr int kDriveFrames = 6000;
constexpr int kUnloadFrames = 100;
// The pager types and shows its lines by the game clock, which runs with the
// wall clock whatever the fixed frame step: a line takes some seconds, and
// the payment comes after the lines queued before it (a junction, the
// refuelling, the cargo's integrity). A fast build draws many frames in
// that time, so the wait is bounded in seconds, within the run's own limit.
constexpr std::chrono::seconds kPagerPatience{120};
// Metres a second on the open road.
constexpr int kCruise = 18;
constexpr int kWorldRunFrames = 100;
// What the petrol station asks a unit of fuel, and the shortfall it does
// not sell below.
constexpr double kFuelPrice = 5.0;
constexpr double kFuelNotWorthBuying = 5.0;
// Far more than a lorry burns in one frame of the run (about 0.05).
constexpr double kFuelBurnedInAFrame = 0.5;
// The pager's line of a delivery's payment (the sample world's text).
constexpr const char* kPaymentLine = "You made";
// The truck stops this far from the unloading point on the road to it, and
// the point's orange signs cover at least this share of the picture in the
// windscreen below the cab's roof (whose brown the orange class takes for
// a dim orange): some 0.002 in a run, nothing else there being orange. The
// point shows itself from the road.
constexpr double kSightOfThePoint = 60;
constexpr double kDockSignShare = 0.001;
// The sample world's result picture and its frame's colour.
constexpr int kResultPictureWidth = 250, kResultPictureHeight = 460;
constexpr uint32_t kPanelEdgeColour = 0x94aac6;

bool nearColour(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16}) {
        const int d = static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
        if (d > 16 || d < -16) return false;
    }
    return true;
}
constexpr Area kWindscreen{0, 0.25, 1, 0.6};

// Where a load's town takes it and sells fuel: the road nodes and the
// event nodes the game reacts to there.
struct LoadTown {
    std::string unloadNode, fuelNode;
    const testkit::SimEventNode* unload = nullptr;
    const testkit::SimEventNode* petrol = nullptr;
};

// The event of the kind whose zone holds the node (a petrol station's
// reaches from its crossing over the forecourt beside it).
const testkit::SimEventNode* eventAt(const std::vector<testkit::SimEventNode>& events, int code,
                                     const std::string& node) {
    for (const testkit::SimNode& n : testkit::simWorldNodes()) {
        if (n.name != node) continue;
        for (const testkit::SimEventNode& e : events)
            if (e.code == code && std::hypot(e.x - n.x, e.y - n.y) <= e.radius) return &e;
    }
    return nullptr;
}

LoadTown loadTown(GameDriver& driver, int townIndex) {
    static const std::vector<testkit::SimEventNode> events = testkit::simWorldEventNodes();
    for (const testkit::SimTown& t : testkit::simWorldTowns()) {
        if (t.index != townIndex) continue;
        LoadTown town;
        town.unloadNode = t.unloadNode;
        // A town's nodes share the two letters of its prefix.
        town.fuelNode = t.unloadNode.substr(0, t.unloadNode.find('_')) + "_fuel";
        town.unload = eventAt(events, testkit::kSimEventLoadingPoint, town.unloadNode);
        town.petrol = eventAt(events, testkit::kSimEventPetrol, town.fuelNode);
        if (!town.unload || !town.petrol) break;
        return town;
    }
    driver.fail("the sample world has no unloading point and petrol station for town " +
                std::to_string(townIndex));
}

// The sky (the clear colour) of the sample world's colour table as the
// device draws it.
constexpr uint32_t kSampleSky = 0x87AFD7;

// Pixels of the last drawn frame in `colour` (0 without a 3-D device).
int pixelsOf(uint32_t colour) {
    if (!d3dDevice) return 0;
    const std::vector<uint32_t> frame = d3dDevice->readTarget();
    return static_cast<int>(std::count(frame.begin(), frame.end(), colour));
}

// Pixels of the last drawn frame in the grass's greens, however lit (0
// without a 3-D device).
int grassPixels() {
    if (!d3dDevice) return 0;
    const std::vector<uint32_t> frame = d3dDevice->readTarget();
    return static_cast<int>(std::count_if(frame.begin(), frame.end(), [](uint32_t c) {
        const int r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
        return g > 30 && g * 10 > r * 12 && g * 10 > b * 15;
    }));
}

}  // namespace

// Main menu -> Single -> (ARCADE) -> New, up to the first frame of the world.
GameState enterNewSingleGame(GameDriver& driver, bool arcade) {
    driver.waitFor(
        "the main menu", [](const GameState& s) { return s.screen == "main menu"; }, kMenuFrames);
    driver.clickControl(mainMenu(), kMenuSingle);
    driver.waitFor(
        "the single game page", [](const GameState& s) { return s.screen == "main menu/single"; },
        kPageFrames);
    if (arcade) driver.clickControl(mainMenu()->page(kPageSingleGame), kSingleArcade);
    noteTime("New pressed at frame " + std::to_string(driver.frameCount()) + " after");
    driver.clickControl(mainMenu()->page(kPageSingleGame), kSingleNew);
    const GameState world = driver.waitFor(
        "the world", [](const GameState& s) { return s.inWorld; }, kWorldFrames);
    noteTime("first world frame at frame " + std::to_string(driver.frameCount()) + " after");
    return world;
}

GameState startNewSingleGame(GameDriver& driver, bool arcade) {
    enterNewSingleGame(driver, arcade);
    driver.waitFor(
        "the player's truck", [](const GameState& s) { return s.hasTruck && s.hasPlayer; }, kTruckFrames);
    driver.frames(kSettleFrames);
    // The engine starts on its key.
    driver.press(platform::kVkSpace);
    driver.frames(kSettleFrames);
    return driver.state();
}

int newGameScenario(GameDriver& driver, const ScenarioArgs& args) {
    enterNewSingleGame(driver);
    const int count = args.number("frames", kWorldRunFrames);
    noteTime("world frames begin");
    driver.frames(count);
    noteTime(std::to_string(count) + " world frames end");
    driver.check(driver.state().inWorld, "the world was left");
    Gallery(args.text("pictures"))
        .take("world", "A new single game after " + std::to_string(count) +
                           " frames: the cab view at town AA's loading point");
    // The world's scene reaches the picture: its sky and its ground, not
    // only the panels over them.
    driver.check(pixelsOf(kSampleSky) > 0, "no sky in the world's picture");
    driver.check(grassPixels() > 0, "no ground in the world's picture");
    driver.altF4();
    return driver.finish(kQuitFrames);
}

int deliveryScenario(GameDriver& driver, const ScenarioArgs& args) {
    const double cruise = args.number("cruise", kCruise);
    startNewSingleGame(driver);

    // The buy key at the loading point where the truck starts.
    driver.keyDown(platform::kVkAdd);
    const GameState loaded = driver.waitFor(
        "one load taken", [](const GameState& s) { return s.loads == 1; }, kBuyFrames);
    driver.keyUp(platform::kVkAdd);
    driver.check(loaded.statePanel, "the state panel is not shown after loading");
    driver.check(loaded.firstLoadPayment > 0, "the load pays nothing");
    noteTime("loaded at frame " + std::to_string(driver.frameCount()) + " after");

    // Along the roads to the petrol station of the load's town: the cash
    // drops by 5 a unit of what the tank lacked.
    const LoadTown town = loadTown(driver, loaded.firstLoadTown);
    bool refuelled = false;
    const FrameObserver payAtThePump = [&](const GameState& before, const GameState& after) {
        if (refuelled || !(after.cash < before.cash)) return;
        refuelled = true;
        // The pump reads the tank within the frame, after that frame's
        // burn: the price lies between what it lacked a frame before and
        // that plus at most one frame's fuel.
        const double cost = before.cash - after.cash;
        const double least = std::floor(before.fuelMissing * kFuelPrice);
        const double most = std::floor((before.fuelMissing + kFuelBurnedInAFrame) * kFuelPrice);
        driver.check(before.fuelMissing > kFuelNotWorthBuying, "fuel sold to a tank that lacked too little");
        driver.check(cost >= least && cost <= most, "refuelling cost " + std::to_string(cost) +
                                                        ", expected " + std::to_string(least) + " to " +
                                                        std::to_string(most));
    };
    GameState now = driver.state();
    driveRoute(driver, roadRoute(now.x, now.y, town.fuelNode), cruise, town.petrol->radius / 2, kDriveFrames,
               payAtThePump);
    driver.waitFor(
        "the tank filled", [&](const GameState&) { return refuelled; }, kSettleFrames);
    noteTime("refuelled at frame " + std::to_string(driver.frameCount()) + " after");

    // On to the town's unloading point: the load goes, and the cash grows by
    // what it was reported to pay on the frame before.
    bool delivered = false, paymentShown = false;
    const auto showsPayment = [](const GameState& s) {
        return s.pagerLine.find(kPaymentLine) != std::string::npos;
    };
    // The delivery's result stands at the right edge for a few seconds
    // after the load goes off: a picture of it goes to the gallery.
    Gallery gallery(args.text("pictures"));
    Picture result;
    int framesSinceDelivery = 0;
    const FrameObserver paidOnDelivery = [&](const GameState& before, const GameState& after) {
        // The pager types the line and clears it again while the truck stops.
        paymentShown = paymentShown || (delivered && showsPayment(after));
        if (delivered && result.empty() && ++framesSinceDelivery == kSettleFrames)
            result =
                gallery.take("delivery-result",
                             "Paid: the delivery's result at the right edge, its figures inside its frame");
        if (delivered || before.loads != 1 || after.loads != 0) return;
        delivered = true;
        driver.check(std::fabs(after.cash - (before.cash + before.firstLoadPayment)) < 1.0,
                     "the delivery paid " + std::to_string(after.cash - before.cash) + ", reported " +
                         std::to_string(before.firstLoadPayment));
    };
    // A stop in sight of the point: what a person sees of it from the road
    // goes to the gallery.
    now = driver.state();
    driveRoute(driver, roadRoute(now.x, now.y, town.unloadNode), cruise, kSightOfThePoint, kDriveFrames,
               paidOnDelivery);
    const Picture approach = gallery.take("unloading-point",
                                          "On the road to the load town's unloading point: "
                                          "its UNLOAD board in view ahead");
    const double signs = shareOf(approach, dockSignColours(), kWindscreen);
    driver.check(signs > kDockSignShare,
                 "the unloading point's signs cover " + std::to_string(signs) + " of the picture");
    // Onto the point, every frame drawn: the result's picture is taken on
    // the frame the drive reaches it.
    const GameDriver::SeenFrames seen(driver);
    now = driver.state();
    driveRoute(driver, roadRoute(now.x, now.y, town.unloadNode), cruise, town.unload->radius / 2,
               kDriveFrames, paidOnDelivery);
    driver.waitFor(
        "the load delivered", [&](const GameState&) { return delivered; }, kUnloadFrames);
    const auto patience = std::chrono::steady_clock::now() + kPagerPatience;
    driver.waitFor(
        "the payment on the pager",
        [&](const GameState& s) {
            paymentShown = paymentShown || showsPayment(s);
            return paymentShown || std::chrono::steady_clock::now() > patience;
        },
        INT_MAX);
    driver.check(paymentShown, "waited too long for the payment on the pager");
    // The result picture is wide enough for the figures the banner writes
    // into it (the cargo kept, the loss, the price and what was paid): its
    // frame's left edge stands a result picture's width in from the right.
    driver.check(!result.empty(), "no picture of the delivery's result");
    if (!result.empty()) {
        int frameRows = 0;
        const int edge = result.width - kResultPictureWidth;
        for (int y = 0; y < result.height; ++y) frameRows += nearColour(result.at(edge, y), kPanelEdgeColour);
        driver.check(frameRows > kResultPictureHeight / 2, "the delivery's result frame stands on " +
                                                               std::to_string(frameRows) + " rows at x " +
                                                               std::to_string(edge));
    }
    noteTime("delivered at frame " + std::to_string(driver.frameCount()) + " after");
    driver.altF4();
    return driver.finish(kQuitFrames);
}

}  // namespace e2e
