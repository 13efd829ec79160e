// Delivery: main menu -> Single -> New; at Town AA's loading point the buy
// key takes one load and shows the state panel; at the petrol station the
// tank is filled for 5 a unit of what it lacked; at the load's town the
// truck stops in the unloading zone, the cash grows by what the load was
// reported to pay, no load is left and the pager shows the payment.
#include <cmath>
#include <string>

#include "e2e/driver/autopilot.h"
#include "e2e/driver/scenarios.h"
#include "game/main_menu_screen.h"
#include "game/single_game_screen.h"
#include "platform/window_messages.h"
#include "testkit/sim_world.h"

namespace e2e {

namespace {

constexpr int kMenuFrames = 600;
constexpr int kPageFrames = 50;
constexpr int kWorldFrames = 3000;
constexpr int kTruckFrames = 200;
constexpr int kSettleFrames = 10;
constexpr int kBuyFrames = 100;
constexpr int kDriveFrames = 6000;
constexpr int kUnloadFrames = 100;
constexpr int kWorldRunFrames = 100;
constexpr int kQuitFrames = 20;
// What the petrol station asks a unit of fuel.
constexpr double kFuelPrice = 5.0;
// A town's nodes by their numbers in its list.
constexpr int kUnloadNode = 0;

const testkit::SimEventNode& eventNode(GameDriver& driver, int code, int value) {
    static const std::vector<testkit::SimEventNode> nodes = testkit::simWorldEventNodes();
    for (const testkit::SimEventNode& e : nodes)
        if (e.code == code && (value < 0 || e.value == value)) return e;
    driver.fail("the sample world has no event node " + std::to_string(code) + "/" + std::to_string(value));
}

}  // namespace

// Main menu -> Single -> New, up to the first frame of the world.
GameState enterNewSingleGame(GameDriver& driver) {
    driver.waitFor(
        "the main menu", [](const GameState& s) { return s.screen == "main menu"; }, kMenuFrames);
    driver.clickControl(mainMenu(), kMenuSingle);
    driver.waitFor(
        "the single game page", [](const GameState& s) { return s.screen == "main menu/single"; },
        kPageFrames);
    noteTime("New pressed at frame " + std::to_string(driver.frameCount()) + " after");
    driver.clickControl(mainMenu()->page(kPageSingleGame), kSingleNew);
    const GameState world = driver.waitFor(
        "the world", [](const GameState& s) { return s.inWorld; }, kWorldFrames);
    noteTime("first world frame at frame " + std::to_string(driver.frameCount()) + " after");
    return world;
}

GameState startNewSingleGame(GameDriver& driver) {
    enterNewSingleGame(driver);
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
    driver.altF4();
    return driver.finish(kQuitFrames);
}

int deliveryScenario(GameDriver& driver, const ScenarioArgs&) {
    startNewSingleGame(driver);

    // The buy key at the loading point where the truck starts.
    driver.keyDown(platform::kVkAdd);
    const GameState loaded = driver.waitFor(
        "one load taken", [](const GameState& s) { return s.loads == 1; }, kBuyFrames);
    driver.keyUp(platform::kVkAdd);
    driver.check(loaded.statePanel, "the state panel is not shown after loading");
    driver.check(loaded.firstLoadPayment > 0, "the load pays nothing");

    // The petrol station: the cash drops by 5 a unit of what the tank lacked.
    const testkit::SimEventNode& petrol = eventNode(driver, testkit::kSimEventPetrol, -1);
    bool refuelled = false;
    driveTo(driver, {"the petrol station", petrol.x, petrol.y, petrol.radius / 2}, kDriveFrames,
            [&](const GameState& before, const GameState& after) {
                if (refuelled || !(after.cash < before.cash)) return;
                refuelled = true;
                const double price = std::floor(before.fuelMissing * kFuelPrice);
                driver.check(std::fabs((before.cash - after.cash) - price) < 1.0,
                             "refuelling cost " + std::to_string(before.cash - after.cash) + ", expected " +
                                 std::to_string(price));
            });
    driver.check(refuelled, "the petrol station took no money");

    // To the load's town, by its entry, into its unloading zone.
    const GameState before = driver.state();
    const int town = before.firstLoadTown;
    const testkit::SimEventNode& unload =
        eventNode(driver, testkit::kSimEventLoadingPoint, town * 100 + kUnloadNode);
    const testkit::SimEventNode& entry = eventNode(driver, testkit::kSimEventLoadingPoint, town * 100 + 1);
    driveTo(driver, {"the town's entry", entry.x, entry.y, entry.radius / 2, 14.0, false}, kDriveFrames);
    const double payment = driver.state().firstLoadPayment;
    const double cash = driver.state().cash;
    driveTo(driver, {"the unloading point", unload.x, unload.y, unload.radius / 2}, kDriveFrames);
    const GameState paid = driver.waitFor(
        "the load delivered", [](const GameState& s) { return s.loads == 0; }, kUnloadFrames);
    driver.check(
        std::fabs(paid.cash - (cash + payment)) < 1.0,
        "the delivery paid " + std::to_string(paid.cash - cash) + ", reported " + std::to_string(payment));
    driver.check(!paid.pagerLine.empty(), "the pager shows no payment line");
    noteTime("delivered at frame " + std::to_string(driver.frameCount()) + " after");
    driver.altF4();
    return driver.finish(kQuitFrames);
}

}  // namespace e2e
