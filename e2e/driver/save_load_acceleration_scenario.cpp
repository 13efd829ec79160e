// The truck's pull before a save and after its load ("save-load-
// acceleration"): a new single game with the engine started, optionally a
// load taken at the start ("load=1") and the engine's upgrade bought
// ("engine=<level>", as the service screen's purchase does it); Esc -> Save
// under "acc"; the throttle held for "frames=<n>" frames from rest. Then
// the game is loaded twice, from the Esc menu and, after leaving for the
// main menu, from the single game page; each time the engine is started on
// its key (a loaded game, like a new one, starts with it off: the saved
// streams hold no engine state) and the same throttle is held from the same
// place at rest. Both loaded trucks reach the speeds the saved one reached,
// frame by frame.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ai/rules/player_accessors.h"
#include "ai/world/player_list.h"
#include "ai/world/player_values.h"
#include "e2e/driver/autopilot.h"
#include "e2e/driver/scenarios.h"
#include "game/front_end/game_screens.h"
#include "game/front_end/main_menu_screen.h"
#include "game/front_end/single_game_screen.h"
#include "game/in_game/esc_menu.h"
#include "game/in_game/save_screens.h"
#include "game/session/player_vehicle_state.h"
#include "game/wiring/player_session_wiring.h"
#include "platform/window_messages.h"

namespace e2e {

namespace {

constexpr int kDefaultThrottleFrames = 60;
constexpr int kStopFrames = 200;
constexpr int kLoadFrames = 400;
constexpr const char* kGameName = "acc";
// The equipment entry of the engine's upgrade.
constexpr int kEngineEntry = 0;
// Frames the truck stands after a start or a load, before and after its
// engine starts.
constexpr int kRestFrames = 10;
// A loaded truck's speed lies within this share of the saved one's (and a
// little more while it settles from rest).
constexpr double kSpeedShare = 0.05;
constexpr double kSpeedSlack = 0.1;
// The loaded truck stands within this of the saved place (metres).
constexpr double kPlaceTolerance = 0.5;

GameState waitScreen(GameDriver& driver, const char* screen) {
    return driver.waitFor(
        std::string("the screen \"") + screen + "\"",
        [screen](const GameState& s) { return s.screen == screen; }, kScreenFrames);
}

// The states of `frames` frames of held throttle.
std::vector<GameState> pull(GameDriver& driver, int frames) {
    std::vector<GameState> states;
    driver.keyDown(platform::kVkUp);
    for (int k = 0; k < frames; ++k) {
        driver.frames(1);
        states.push_back(driver.state());
    }
    driver.keyUp(platform::kVkUp);
    return states;
}

// "e2e: <what> speeds ..." and the last state, for the run's log.
void note(const std::string& what, const std::vector<GameState>& states) {
    std::string text = "e2e: " + what + " speeds";
    for (const GameState& s : states) text += " " + std::to_string(s.speed).substr(0, 5);
    text += "\ne2e: " + what + " last " + states.back().describe() + "\n";
    std::fputs(text.c_str(), stderr);
}

void saveThroughTheMenu(GameDriver& driver) {
    driver.press(platform::kVkEscape);
    waitScreen(driver, "esc menu");
    driver.clickControl(escMenu(), kEscSave);
    waitScreen(driver, "save");
    auto* screen = dynamic_cast<SaveScreen*>(inGameScreen(kScreenSave));
    driver.check(screen != nullptr, "no save screen");
    driver.clickControl(screen, kSaveName);
    // The name field's default gives way to deletions from both sides.
    for (int k = 0; k < kSaveNameBuffer; ++k) {
        driver.keyDown(platform::kVkDelete);
        driver.keyUp(platform::kVkDelete);
        driver.keyDown(platform::kVkBack);
        driver.keyUp(platform::kVkBack);
    }
    driver.frames(1);
    driver.text(kGameName);
    driver.frames(1);
    driver.check(screen->name == std::string(kGameName),
                 "the name field holds \"" + std::string(screen->name) + "\"");
    driver.clickControl(screen, kSaveButton);
    waitScreen(driver, "world");
}

void loadInGame(GameDriver& driver) {
    driver.press(platform::kVkEscape);
    waitScreen(driver, "esc menu");
    driver.clickControl(escMenu(), kEscLoad);
    waitScreen(driver, "load");
    const int roomFrames = driver.state().roomFrames;
    driver.clickControl(inGameScreen(kScreenLoad), kLoadButton);
    // The load restarts the room.
    driver.waitFor(
        "the room's restart", [roomFrames](const GameState& s) { return s.roomFrames < roomFrames; },
        kWorldFrames);
}

// Esc -> main menu without a save -> Single -> Load.
void loadFromTheMenu(GameDriver& driver) {
    driver.press(platform::kVkEscape);
    waitScreen(driver, "esc menu");
    driver.clickControl(escMenu(), kEscMainMenu);
    waitScreen(driver, "exit save");
    driver.clickControl(inGameScreen(kScreenExitSave), kExitNoSave);
    driver.waitFor(
        "the main menu",
        [](const GameState& s) { return s.screen == "main menu" || s.screen == "main menu/page"; },
        kMenuFrames);
    driver.clickControl(mainMenu(), kMenuSingle);
    waitScreen(driver, "main menu/single");
    driver.clickControl(mainMenu()->page(kPageSingleGame), kSingleLoad);
}

// The loaded truck in the world, its engine started on its key, at rest
// where it was saved.
void restAfterLoad(GameDriver& driver, const GameState& rest, const std::string& load) {
    driver.waitFor(
        "the truck after " + load, [](const GameState& s) { return s.inWorld && s.hasTruck && s.hasPlayer; },
        kWorldFrames);
    driver.frames(kRestFrames);
    driver.press(platform::kVkSpace);
    driver.frames(kRestFrames);
    const GameState now = driver.state();
    std::fprintf(stderr, "e2e: after %s %s\n", load.c_str(), now.describe().c_str());
    driver.check(std::hypot(now.x - rest.x, now.y - rest.y) < kPlaceTolerance,
                 "after " + load + " the truck does not stand where it was saved");
}

// The loaded pull against the saved one, frame by frame.
void compare(GameDriver& driver, const std::string& load, const std::vector<GameState>& saved,
             const std::vector<GameState>& loaded) {
    note(load, loaded);
    for (size_t k = 0; k < saved.size() && k < loaded.size(); ++k) {
        const double allowed = saved[k].speed * kSpeedShare + kSpeedSlack;
        driver.check(std::fabs(loaded[k].speed - saved[k].speed) <= allowed,
                     "after " + load + " the truck reached " + std::to_string(loaded[k].speed) + " m/s in " +
                         std::to_string(k + 1) + " frames, before the save " +
                         std::to_string(saved[k].speed) + " m/s");
    }
}

}  // namespace

int saveLoadAccelerationScenario(GameDriver& driver, const ScenarioArgs& args) {
    const int frames = args.number("frames", kDefaultThrottleFrames);
    startNewSingleGame(driver);
    if (args.number("load", 0)) {
        driver.keyDown(platform::kVkAdd);
        driver.waitFor(
            "one load taken", [](const GameState& s) { return s.loads == 1; }, kLoadFrames);
        driver.keyUp(platform::kVkAdd);
    }
    if (const int level = args.number("engine", 0)) {
        Equipment equipment{};
        const PlayerId player = getLivePlayer();
        driver.check(getTruckEquipment(player, equipment) == 0, "the player has no truck record");
        equipment[kEngineEntry].level = level;
        driver.check(playerPay(player, equipment) == 0, "the engine's upgrade was not bought");
        applyPlayerVehicleState(*playerVehicle());
    }
    driver.frames(kRestFrames);
    const GameState rest = driver.state();
    std::fprintf(stderr, "e2e: before the save %s\n", rest.describe().c_str());
    saveThroughTheMenu(driver);

    const std::vector<GameState> saved = pull(driver, frames);
    note("saved", saved);
    stopTruck(driver, kStopFrames);

    loadInGame(driver);
    restAfterLoad(driver, rest, "the in-game load");
    compare(driver, "the in-game load", saved, pull(driver, frames));
    stopTruck(driver, kStopFrames);

    loadFromTheMenu(driver);
    restAfterLoad(driver, rest, "the menu's load");
    compare(driver, "the menu's load", saved, pull(driver, frames));
    noteTime("compared " + std::to_string(frames) + " frames at frame " +
             std::to_string(driver.frameCount()) + " after");
    driver.altF4();
    return driver.finish(kQuitFrames);
}

}  // namespace e2e
