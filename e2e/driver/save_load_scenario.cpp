// Saving and loading through the game's own menus and keys. "save-load": a
// new single game, a short drive, Esc -> Save under "name=<name>" (default
// "e2e"), the game resumed and driven on, the quick save key, a drive on,
// Esc -> Load of the named game: the truck stands where it was saved, with
// the cash, loads and hour of the save; then the quick load key brings back
// the quick save's; a cut copy of the profile put in its place is refused
// by the load screen and the quick load key and the game goes on. The saved
// state goes to the standard error as
// "e2e: saved x=.. y=.. cash=.. loads=.." for a later run. "load-game":
// main menu -> Single -> Load of the named game, checked against "x=",
// "y=", "cash=" and "loads=" given on the command line.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "e2e/driver/autopilot.h"
#include "e2e/driver/scenarios.h"
#include "engine/list_box.h"
#include "game/front_end/game_screens.h"
#include "game/front_end/main_menu_screen.h"
#include "game/front_end/single_game_screen.h"
#include "game/in_game/esc_menu.h"
#include "game/in_game/save_screens.h"
#include "game/saves/driver_profile.h"
#include "game/saves/saved_game.h"
#include "platform/fs.h"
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
// Frames a room runs before its Esc menu opens or a load that must show as
// its restart.
constexpr int kRoomSettleFrames = 10;
// The default keys of the quick save and the quick load.
constexpr uint32_t kVkQuickSave = platform::kVkF1 + 7;
constexpr uint32_t kVkQuickLoad = platform::kVkF1 + 8;

void drive(GameDriver& driver, int frames) {
    driver.hold(platform::kVkUp, frames);
    stopTruck(driver, kStopFrames);
}

double distance(const GameState& a, double x, double y) {
    return std::hypot(a.x - x, a.y - y);
}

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

// A load restarts the room: its frame count falls back, then the truck
// stands in the world again.
GameState waitRestartedWorld(GameDriver& driver, int roomFrames, const char* what) {
    driver.waitFor(
        "the room's restart", [roomFrames](const GameState& s) { return s.roomFrames < roomFrames; },
        kWorldFrames);
    return waitTruckInWorld(driver, what);
}

// A started or loaded room runs a few frames: the Esc menu opens only
// then, and a later restart shows as its frame count falling. The count.
int settleRoom(GameDriver& driver) {
    return driver
        .waitFor(
            "the room's first frames", [](const GameState& s) { return s.roomFrames >= kRoomSettleFrames; },
            kRoomSettleFrames)
        .roomFrames;
}

bool listed(const std::string& name) {
    for (const std::string& game : currentSavedGames())
        if (game == name) return true;
    return false;
}

// Picks the named entry of a screen's list as a player does: a click into
// the list, then the arrow keys.
void pickListed(GameDriver& driver, ScreenController* screen, int listId, const ListBox& list,
                const std::string& name) {
    const int wanted = list.indexOf(name.c_str());
    driver.check(wanted >= 0, "the list does not offer \"" + name + "\"");
    driver.clickControl(screen, listId);
    for (int k = 0; k <= list.count() && list.selectedIndex() != wanted; ++k)
        driver.press(list.selectedIndex() < wanted ? platform::kVkDown : platform::kVkUp);
    driver.check(list.selectedText() == name,
                 "the list offers \"" + std::string(list.selectedText()) + "\", not \"" + name + "\"");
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
    driver.check(listed(name), "the driver's profile does not list the saved game \"" + name + "\"");
}

GameState loadThroughTheMenu(GameDriver& driver, const std::string& name) {
    openEscMenu(driver);
    driver.clickControl(escMenu(), kEscLoad);
    waitScreen(driver, "load");
    auto* screen = dynamic_cast<LoadScreen*>(inGameScreen(kScreenLoad));
    driver.check(screen != nullptr, "no load screen");
    pickListed(driver, screen, kLoadList, *screen->list(), name);
    const int roomFrames = driver.state().roomFrames;
    driver.clickControl(screen, kLoadButton);
    return waitRestartedWorld(driver, roomFrames, "the loaded game");
}

// What a load must bring back; a negative hour is not checked.
struct SavedPlace {
    double x = 0, y = 0, cash = 0;
    int loads = 0;
    double hour = -1;
};

SavedPlace placeOf(const GameState& s) {
    return {s.x, s.y, s.cash, s.loads, s.hour};
}

// The loaded state against the saved one; fails naming what differs.
void checkLoaded(GameDriver& driver, const GameState& loaded, const SavedPlace& saved) {
    const double off = distance(loaded, saved.x, saved.y);
    driver.check(off < kPlaceTolerance, "the loaded truck stands " + std::to_string(off) +
                                            " m from the saved place (" + std::to_string(saved.x) + ", " +
                                            std::to_string(saved.y) + ")");
    driver.check(
        std::fabs(loaded.cash - saved.cash) < kCashTolerance,
        "the loaded cash is " + std::to_string(loaded.cash) + ", saved " + std::to_string(saved.cash));
    driver.check(loaded.loads == saved.loads, "the loaded game has " + std::to_string(loaded.loads) +
                                                  " loads, saved " + std::to_string(saved.loads));
    driver.check(
        saved.hour < 0 || std::fabs(loaded.hour - saved.hour) < kHourTolerance,
        "the loaded hour is " + std::to_string(loaded.hour) + ", saved " + std::to_string(saved.hour));
}

void driveAway(GameDriver& driver, const GameState& from, int frames, const char* what) {
    drive(driver, frames);
    driver.check(distance(driver.state(), from.x, from.y) > kMovedAway,
                 std::string("the truck did not drive away from ") + what);
}

std::vector<uint8_t> profileBytes(GameDriver& driver) {
    const std::optional<std::vector<uint8_t>> bytes = platform::readFile(profilePath(currentDriverName()));
    driver.check(bytes.has_value(), "the driver's profile cannot be read");
    return *bytes;
}

// The room runs on without a restart: its frame count keeps rising and the
// truck stays in the world.
void checkGoesOn(GameDriver& driver, const char* after) {
    const int before = driver.state().roomFrames;
    driver.frames(kRoomSettleFrames);
    const GameState now = driver.state();
    driver.check(now.inWorld && now.hasTruck && now.roomFrames >= before + kRoomSettleFrames,
                 std::string("the game did not go on after ") + after);
}

// A cut copy of the driver's profile in its place: the load screen's Load
// and the quick load key refuse it (the warning is the run's to check), the
// quick save key does not write over it, and the game goes on. The whole
// profile put back holds both saved games.
void refuseCutProfile(GameDriver& driver, const std::string& name) {
    const std::string path = profilePath(currentDriverName());
    const std::vector<uint8_t> whole = profileBytes(driver);
    const std::vector<uint8_t> cut(whole.begin(),
                                   whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2));

    settleRoom(driver);
    openEscMenu(driver);
    driver.clickControl(escMenu(), kEscLoad);
    waitScreen(driver, "load");
    auto* screen = dynamic_cast<LoadScreen*>(inGameScreen(kScreenLoad));
    driver.check(screen != nullptr, "no load screen");
    pickListed(driver, screen, kLoadList, *screen->list(), name);
    driver.check(platform::writeFile(path, cut.data(), cut.size()), "the cut profile cannot be written");
    driver.clickControl(screen, kLoadButton);
    driver.frames(kRoomSettleFrames);
    driver.check(on(driver.state(), "load"), "the load screen closed on a cut profile");
    driver.press(platform::kVkEscape);
    waitScreen(driver, "esc menu");
    driver.press(platform::kVkEscape);
    waitScreen(driver, "world");
    checkGoesOn(driver, "a load from a cut profile");

    driver.press(kVkQuickLoad);
    checkGoesOn(driver, "the quick load key on a cut profile");
    driver.press(kVkQuickSave);
    checkGoesOn(driver, "the quick save key on a cut profile");
    driver.check(profileBytes(driver) == cut, "the cut profile was written over");

    driver.check(platform::writeFile(path, whole.data(), whole.size()), "the profile cannot be put back");
    driver.check(listed(name) && listed(defaultSaveName()), "the profile put back lacks a saved game");
    noteTime("cut profile refused at frame " + std::to_string(driver.frameCount()) + " after");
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
    const int frames = args.number("frames", kSecondDriveFrames);
    startNewSingleGame(driver);
    drive(driver, kFirstDriveFrames);
    const GameState saved = driver.state();
    saveThroughTheMenu(driver, name);
    std::fprintf(stderr, "e2e: saved x=%.3f y=%.3f cash=%.2f loads=%d hour=%.4f\n", saved.x, saved.y,
                 saved.cash, saved.loads, saved.hour);
    noteTime("saved at frame " + std::to_string(driver.frameCount()) + " after");
    driveAway(driver, saved, frames, "the saved place");

    // The quick save key: a saved game of its own beside the menu's.
    const GameState quick = driver.state();
    driver.press(kVkQuickSave);
    driver.check(listed(defaultSaveName()) && listed(name),
                 "after the quick save key the profile does not list both \"" + defaultSaveName() +
                     "\" and \"" + name + "\"");
    noteTime("quick saved at frame " + std::to_string(driver.frameCount()) + " after");
    driveAway(driver, quick, frames, "the quick save's place");

    const GameState loaded = loadThroughTheMenu(driver, name);
    checkLoaded(driver, loaded, placeOf(saved));
    noteTime("loaded at frame " + std::to_string(driver.frameCount()) + " after");

    // The quick load key, in the loaded game: back to the quick save.
    const int roomFrames = settleRoom(driver);
    driver.press(kVkQuickLoad);
    const GameState quickLoaded = waitRestartedWorld(driver, roomFrames, "the quick load");
    checkLoaded(driver, quickLoaded, placeOf(quick));
    noteTime("quick loaded at frame " + std::to_string(driver.frameCount()) + " after");
    refuseCutProfile(driver, name);
    driver.altF4();
    return driver.finish(kQuitFrames);
}

int loadGameScenario(GameDriver& driver, const ScenarioArgs& args) {
    const std::string name = args.text("name", "e2e");
    const double x = real(driver, args, "x"), y = real(driver, args, "y"), cash = real(driver, args, "cash");
    const int loads = args.number("loads", 0);
    driver.waitFor(
        "the main menu", [](const GameState& s) { return s.screen == "main menu"; }, kMenuFrames);
    driver.clickControl(mainMenu(), kMenuSingle);
    waitScreen(driver, "main menu/single");
    auto* page = dynamic_cast<SingleGameScreen*>(mainMenu()->page(kPageSingleGame));
    driver.check(page != nullptr, "no single game page");
    pickListed(driver, page, kSingleGames, *page->games(), name);
    driver.clickControl(page, kSingleLoad);
    const GameState loaded = waitTruckInWorld(driver, "the loaded game");
    checkLoaded(driver, loaded, {x, y, cash, loads});
    noteTime("loaded at frame " + std::to_string(driver.frameCount()) + " after");
    driver.altF4();
    return driver.finish(kQuitFrames);
}

}  // namespace e2e
