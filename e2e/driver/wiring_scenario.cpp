// The wiring of the running game: "game=single" enters a new single game
// from the menus, "game=host" hosts "MENV" alone on loopback and starts it
// without a guest; once the player's truck stands in the world every empty
// entry of the hook tables is written to the standard error as
// "e2e: wiring gap <game> <Table.entry>", then "e2e: wiring checked <game>".
// A hosted game then waits for its start light: the weather's clock, held
// since the start so that every station begins the day together, runs from
// the green light on ("e2e: the green light let the day run"). Alt+F4 ends
// the program.
#include <cstdio>
#include <string>

#include "e2e/driver/scenarios.h"
#include "effects/weather.h"
#include "game/front_end/game_screens.h"
#include "game/front_end/main_menu_screen.h"
#include "game/front_end/popup_screen.h"
#include "game/network/connect_screen.h"
#include "game/network/front_end_network.h"
#include "game/network/host_screen.h"
#include "game/network/multiplayer_screen.h"
#include "game/session/session_sky.h"
#include "game/wiring/wiring_check.h"
#include "platform/window_messages.h"

namespace e2e {

namespace {

GameState waitScreen(GameDriver& driver, const std::string& screen, int limit = kScreenFrames) {
    return driver.waitFor(
        "the screen \"" + screen + "\"", [screen](const GameState& s) { return s.screen == screen; }, limit);
}

// Frames the start light may take to turn green (2 s, three beeps, green).
constexpr int kStartLightFrames = 1500;

bool weatherHeld() {
    const weatherandtime* weather = currentWeather();
    return weather && (weather->weatherFlags & kSharedWeather) != 0;
}

void checkStartLightFreesTheDay(GameDriver& driver) {
    driver.waitFor(
        "the green start light", [](const GameState&) { return currentWeather() && !weatherHeld(); },
        kStartLightFrames);
    const double hour = currentWeather()->hour;
    driver.frames(kScreenFrames);
    driver.check(currentWeather() && currentWeather()->hour > hour,
                 "the day does not run after the green light");
    std::fprintf(stderr, "e2e: the green light let the day run\n");
}

}  // namespace

void hostAlone(GameDriver& driver) {
    driver.waitFor(
        "the main menu", [](const GameState& s) { return s.screen == "main menu"; }, kMenuFrames);
    driver.clickControl(mainMenu(), kMenuMultiplayer);
    waitScreen(driver, "main menu/multiplayer");
    setHostingPort(0);
    driver.clickControl(mainMenu()->page(kPageMultiplayer), kMultiplayerHost);
    waitScreen(driver, "main menu/host");
    driver.clickControl(mainMenu()->page(kPageHost), kHostWorldFirst);
    driver.clickControl(mainMenu()->page(kPageHost), kHostNext);
    driver.waitFor(
        "the hosted session's port", [](const GameState& s) { return s.hostPort != 0; }, kScreenFrames);
    PopupScreen* waiting = mainMenu()->popup(kPopupHosting);
    driver.check(waiting && waiting->isOpen(), "the host's waiting popup is not open");
    driver.clickControl(waiting, kHostStartCommand);
    waitScreen(driver, "connect", kWorldFrames);
    driver.clickControl(inGameScreen(kScreenConnect), kConnectStart);
    driver.waitFor(
        "the network world", [](const GameState& s) { return s.inWorld && s.hasTruck; }, kWorldFrames);
    driver.frames(kScreenFrames);
}

int wiringScenario(GameDriver& driver, const ScenarioArgs& args) {
    const std::string game = args.text("game", "single");
    if (game == "host")
        hostAlone(driver);
    else
        startNewSingleGame(driver);
    driver.check(driver.state().inWorld, "not in the world");
    for (const std::string& gap : hookTableGaps())
        std::fprintf(stderr, "e2e: wiring gap %s %s\n", game.c_str(), gap.c_str());
    std::fprintf(stderr, "e2e: wiring checked %s\n", game.c_str());
    if (game == "host") {
        driver.check(weatherHeld(), "the hosted game's day runs before its start light");
        checkStartLightFreesTheDay(driver);
    }
    std::fflush(stderr);
    driver.altF4();
    return driver.finish(kQuitFrames);
}

}  // namespace e2e
