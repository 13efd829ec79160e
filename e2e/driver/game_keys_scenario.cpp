// The game's own keys in a new single game, pressed as a player presses
// them: W switches the wipers off (the wiping flag of the glass set) and on
// again; F1, F2 and F3 open the
// help, score and state pages and close them again. Before the keys, the
// session's start has set the far distance of the mirror's camera (200;
// the world's own follows the weather every frame).
#include <string>

#include "e2e/driver/scenarios.h"
#include "game/session_sky.h"
#include "game/session_wiring.h"
#include "game/still_picture.h"
#include "platform/window_messages.h"
#include "render/node.h"
#include "viewer/rear_mirror.h"
#include "viewer/secondary_view.h"

namespace e2e {

namespace {

// The glass is wiped while this flag is clear.
constexpr uint32_t kWipingFlag = 0x4;
constexpr int kKeyFrames = 3;

constexpr double kWorldFar = 1000.0, kMirrorFar = 200.0;

void checkFarDistances(GameDriver& driver) {
    SecondaryView* mirror = rearMirror().view;
    driver.check(mirror && mirror->viewParams().farPlane == kMirrorFar, "the mirror does not see 200 far");
}

void pressAndSettle(GameDriver& driver, uint32_t key) {
    driver.press(key);
    driver.frames(kKeyFrames);
}

void checkWipers(GameDriver& driver) {
    SessionWipers* wipers = sessionWipers();
    driver.check(wipers != nullptr, "the session has no wipers");
    driver.check(wipers->control.state == 1, "the wipers do not start on");
    pressAndSettle(driver, platform::kVkA + ('W' - 'A'));
    driver.check(wipers->control.state == 0, "W did not switch the wipers off");
    driver.check((wipers->glassFlags & kWipingFlag) != 0, "the glass is still wiped after W");
    // The run has no sound device, so the wipers' sound is not heard here.
    pressAndSettle(driver, platform::kVkA + ('W' - 'A'));
    driver.check(wipers->control.state == 1, "W did not switch the wipers on again");
    driver.check((wipers->glassFlags & kWipingFlag) == 0, "the glass is not wiped after W again");
}

// F1 to F3: each page opens on its key and closes on it again.
void checkInformationPages(GameDriver& driver) {
    struct Page {
        const char* key;
        int PanelSwitches::*shown;
    };
    const Page pages[] = {
        {"F1", &PanelSwitches::help}, {"F2", &PanelSwitches::score}, {"F3", &PanelSwitches::state}};
    for (int i = 0; i < 3; ++i) {
        const Page& page = pages[i];
        pressAndSettle(driver, platform::kVkF1 + i);
        driver.check(panelSwitches().*page.shown != 0, std::string(page.key) + " did not open its page");
        pressAndSettle(driver, platform::kVkF1 + i);
        driver.check(panelSwitches().*page.shown == 0, std::string(page.key) + " did not close its page");
    }
}

}  // namespace

int gameKeysScenario(GameDriver& driver, const ScenarioArgs&) {
    startNewSingleGame(driver);
    checkFarDistances(driver);
    checkWipers(driver);
    noteTime("the wipers answered their key at frame " + std::to_string(driver.frameCount()) + " after");
    checkInformationPages(driver);
    noteTime("F1 to F3 answered at frame " + std::to_string(driver.frameCount()) + " after");
    driver.altF4();
    return driver.finish(kQuitFrames);
}

}  // namespace e2e
