// Saving and loading through the game's own menus. "save-load": a new
// single game, a short drive, Esc -> Save under "name=<name>" (default
// "e2e"), the game resumed and driven on, Esc -> Load of that game: the
// truck stands where it was saved, with the cash, loads and hour of the
// save. The saved state goes to the standard error as
// "e2e: saved x=.. y=.. cash=.. loads=.." for a later run. "load-game":
// main menu -> Single -> Load of the first saved game, checked against
// "x=", "y=", "cash=" and "loads=" given on the command line.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "e2e/driver/autopilot.h"
#include "e2e/driver/scenarios.h"
#include "engine/list_box.h"
#include "game/esc_menu.h"
#include "game/game_screens.h"
#include "game/main_menu_screen.h"
#include "game/save_screens.h"
#include "game/saved_game.h"
#include "game/single_game_screen.h"
#include "platform/window_messages.h"

namespace e2e {

namespace {

constexpr int kStopFrames = 200;
// The first drive (before the save) and the one after it, in frames of
// held throttle; "frames=<n>" sets the second.
constexpr int kFirstDriveFrames = 15;
constexpr int kSecondDriveFrames = 30;
// The loaded truck stands within this of the saved place (metres); the
// drive after the save takes it farther than kMovedAway.
constexpr double kPlaceTolerance = 0.5;
constexpr double kMovedAway = 1.0;
constexpr double kCashTolerance = 0.01;
// The weather clock runs on while the loaded world settles (hours).
constexpr double kHourTolerance = 0.05;
// The name field's buffer: a longer default name is cleared by this many
// deletions.
constexpr int kClearKeys = kSaveNameBuffer;

bool on(const GameState& s, const char* screen) {
    return s.screen == screen;
}

GameState waitScreen(GameDriver& driver, const char* screen) {
    return driver.waitFor(
        std::string("the screen \"") + screen + "\"", [screen](const GameState& s) { return on(s, screen); },
        kScreenFrames);
}

// The truck standing in the world after a start or a load.
GameState waitTruckInWorld(GameDriver& driver, const char* what) {
    driver.waitFor(
        what, [](const GameState& s) { return s.inWorld; }, kWorldFrames);
    return driver.waitFor(
        std::string("the truck after ") + what,
        [](const GameState& s) { return s.inWorld && s.hasTruck && s.hasPlayer; }, kTruckFrames);
}

void openEscMenu(GameDriver& driver) {
    driver.press(platform::kVkEscape);
    waitScreen(driver, "esc menu");
}

// Deletes what the focused field holds, from either side of its cursor.
void clearField(GameDriver& driver) {
    for (int k = 0; k < kClearKeys; ++k) {
        driver.keyDown(platform::kVkDelete);
        driver.keyUp(platform::kVkDelete);
        driver.keyDown(platform::kVkBack);
        driver.keyUp(platform::kVkBack);
    }
    driver.frames(1);
}

void saveThroughTheMenu(GameDriver& driver, const std::string& name) {
    openEscMenu(driver);
    driver.clickControl(escMenu(), kEscSave);
    waitScreen(driver, "save");
    auto* screen = dynamic_cast<SaveScreen*>(inGameScreen(kScreenSave));
    driver.check(screen != nullptr, "no save screen");
    driver.clickControl(screen, kSaveName);
    clearField(driver);
    driver.text(name);
    driver.frames(1);
    driver.check(screen->name == name,
                 "the name field holds \"" + std::string(screen->name) + "\", typed \"" + name + "\"");
    driver.clickControl(screen, kSaveButton);
    waitScreen(driver, "world");
    bool listed = false;
    for (const std::string& game : currentSavedGames()) listed = listed || game == name;
    driver.check(listed, "the driver's profile does not list the saved game \"" + name + "\"");
}

void drive(GameDriver& driver, int frames) {
    driver.hold(platform::kVkUp, frames);
    stopTruck(driver, kStopFrames);
}

double distance(const GameState& a, double x, double y) {
    return std::hypot(a.x - x, a.y - y);
}

// The loaded state against the saved one; fails naming what differs.
void checkLoaded(GameDriver& driver, const GameState& loaded, double x, double y, double cash, int loads) {
    const double off = distance(loaded, x, y);
    driver.check(off < kPlaceTolerance, "the loaded truck stands " + std::to_string(off) +
                                            " m from the saved place (" + std::to_string(x) + ", " +
                                            std::to_string(y) + ")");
    driver.check(std::fabs(loaded.cash - cash) < kCashTolerance,
                 "the loaded cash is " + std::to_string(loaded.cash) + ", saved " + std::to_string(cash));
    driver.check(loaded.loads == loads, "the loaded game has " + std::to_string(loaded.loads) +
                                            " loads, saved " + std::to_string(loads));
}

double real(GameDriver& driver, const ScenarioArgs& args, const char* name) {
    const std::string text = args.text(name);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || !end || *end != '\0') driver.fail(std::string("expected a number for ") + name + "=");
    return value;
}

}  // namespace

int saveLoadScenario(GameDriver& driver, const ScenarioArgs& args) {
    const std::string name = args.text("name", "e2e");
    startNewSingleGame(driver);
    drive(driver, kFirstDriveFrames);
    const GameState saved = driver.state();
    saveThroughTheMenu(driver, name);
    std::fprintf(stderr, "e2e: saved x=%.3f y=%.3f cash=%.2f loads=%d hour=%.4f\n", saved.x, saved.y,
                 saved.cash, saved.loads, saved.hour);
    noteTime("saved at frame " + std::to_string(driver.frameCount()) + " after");

    drive(driver, args.number("frames", kSecondDriveFrames));
    const GameState away = driver.state();
    driver.check(distance(away, saved.x, saved.y) > kMovedAway,
                 "the truck did not drive away from the saved place");

    openEscMenu(driver);
    driver.clickControl(escMenu(), kEscLoad);
    waitScreen(driver, "load");
    auto* screen = dynamic_cast<LoadScreen*>(inGameScreen(kScreenLoad));
    driver.check(screen != nullptr, "no load screen");
    driver.check(screen->list()->selectedText() == name,
                 "the load screen offers \"" + std::string(screen->list()->selectedText()) + "\"");
    const int roomFrames = driver.state().roomFrames;
    driver.clickControl(screen, kLoadButton);
    // The load restarts the room.
    driver.waitFor(
        "the room's restart", [roomFrames](const GameState& s) { return s.roomFrames < roomFrames; },
        kWorldFrames);
    const GameState loaded = waitTruckInWorld(driver, "the loaded game");
    checkLoaded(driver, loaded, saved.x, saved.y, saved.cash, saved.loads);
    driver.check(
        std::fabs(loaded.hour - saved.hour) < kHourTolerance,
        "the loaded hour is " + std::to_string(loaded.hour) + ", saved " + std::to_string(saved.hour));
    noteTime("loaded at frame " + std::to_string(driver.frameCount()) + " after");
    driver.altF4();
    return driver.finish(kQuitFrames);
}

int loadGameScenario(GameDriver& driver, const ScenarioArgs& args) {
    const double x = real(driver, args, "x"), y = real(driver, args, "y"), cash = real(driver, args, "cash");
    const int loads = args.number("loads", 0);
    driver.waitFor(
        "the main menu", [](const GameState& s) { return s.screen == "main menu"; }, kMenuFrames);
    driver.clickControl(mainMenu(), kMenuSingle);
    waitScreen(driver, "main menu/single");
    driver.clickControl(mainMenu()->page(kPageSingleGame), kSingleLoad);
    const GameState loaded = waitTruckInWorld(driver, "the loaded game");
    checkLoaded(driver, loaded, x, y, cash, loads);
    noteTime("loaded at frame " + std::to_string(driver.frameCount()) + " after");
    driver.altF4();
    return driver.finish(kQuitFrames);
}

}  // namespace e2e
