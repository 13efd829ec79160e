// The start-up smoke: the program reaches its main menu in the menu's own
// display mode and ends on Alt+F4 with its quit code.
#include "e2e/driver/scenarios.h"

namespace e2e {

namespace {

// Start-up, the intro (ended by a key as it shows) and the menu's first
// drawing take a few frames; a generous limit only guards against a hang.
constexpr int kMenuFrameLimit = 600;
constexpr int kQuitFrameLimit = 20;

}  // namespace

int smokeScenario(GameDriver& driver, const ScenarioArgs&) {
    driver.waitFor(
        "the main menu", [](const GameState& s) { return s.screen == "main menu"; }, kMenuFrameLimit);
    noteTime("main menu at frame " + std::to_string(driver.frameCount()) + " after");
    // The menu is laid out for 800 x 600; after the intro it must not stay
    // in the movie's 640 x 480, where its right and lower buttons are off
    // the screen.
    const GameState menu = driver.state();
    driver.check(menu.displayWidth == 800 && menu.displayHeight == 600,
                 "the main menu shows in 800 x 600, not " + std::to_string(menu.displayWidth) + " x " +
                     std::to_string(menu.displayHeight));
    driver.altF4();
    return driver.finish(kQuitFrameLimit);
}

}  // namespace e2e
