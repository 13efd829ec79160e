// The start-up smoke: the program reaches its main menu and ends on Alt+F4
// with its quit code.
#include "e2e/driver/scenarios.h"

namespace e2e {

namespace {

// Start-up, the intro (the sample world has none) and the menu's first
// drawing take a few frames; a generous limit only guards against a hang.
constexpr int kMenuFrameLimit = 600;
constexpr int kQuitFrameLimit = 20;

}  // namespace

int smokeScenario(GameDriver& driver, const ScenarioArgs&) {
    driver.waitFor(
        "the main menu", [](const GameState& s) { return s.screen == "main menu"; }, kMenuFrameLimit);
    noteTime("main menu at frame " + std::to_string(driver.frameCount()) + " after");
    driver.altF4();
    return driver.finish(kQuitFrameLimit);
}

}  // namespace e2e
