// The game's own keys in a new single game, pressed as a player presses
// them: W switches the wipers off (the wiping flag of the glass set) and on
// again, and their sound is asked for as they go (the run has no sound
// device: the sound's own record of requests tells); F1, F2 and F3 open the
// help, score and state pages and close them again; the buy key (numeric +)
// takes a load at the loading point the truck starts at and the sell key
// (numeric -) gives it up: the load is gone, the cash drops by its value
// and "order1Sound" is asked for. A fire on the truck put out asks for
// "shieldSound". Last, the police stop and the racketeers' attack (the
// simulation's police events 2 and 3) play their clips "trp.bne" and
// "trmm.bne" over the game on the main menu's video screen, letting go of
// the accelerator held as they come, and the world, with the keys, comes
// back when each ends. With [CAR] f5f6f7 on (the test turns it on), F5 writes
// the world's view into "F5DIR" (and opens the radio page, as without the
// switch) and F6 shows the statistics report in a message box. Before the
// keys, the session's
// start has set the far distance of the mirror's camera (200; the world's
// own follows the weather every frame).
#include <cstdio>
#include <fstream>
#include <string>

#include "e2e/driver/scenarios.h"
#include "game/app/still_picture.h"
#include "game/front_end/avi_screen.h"
#include "game/front_end/main_menu_screen.h"
#include "game/hud/hud_link.h"
#include "game/session/session_sky.h"
#include "game/wiring/session_wiring.h"
#include "platform/app.h"
#include "platform/fs.h"
#include "platform/window_messages.h"
#include "render/node.h"
#include "sound/sound_source.h"
#include "testkit/avi_writer.h"
#include "vehicles/vehicle/vehicle.h"
#include "viewer/input_state.h"
#include "viewer/rear_mirror.h"
#include "viewer/secondary_view.h"
#include "viewer/viewer.h"

namespace e2e {

namespace {

// The glass is wiped while this flag is clear.
constexpr uint32_t kWipingFlag = 0x4;
constexpr int kKeyFrames = 3;

constexpr double kMirrorFar = 200.0;
constexpr int kBuyFrames = 100;

// The requests made of a named sound of the world so far (-1: no such sound).
int soundRequests(const char* name) {
    const auto* sound = static_cast<const SoundSource*>(findObject(name));
    return sound ? sound->requests : -1;
}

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
    const int asked = soundRequests("wipersSound");
    driver.check(asked >= 0, "the world has no \"wipersSound\"");
    pressAndSettle(driver, platform::kVkA + ('W' - 'A'));
    driver.check(wipers->control.state == 0, "W did not switch the wipers off");
    driver.check((wipers->glassFlags & kWipingFlag) != 0, "the glass is still wiped after W");
    // Inside the cab the wipers' sound is asked for as they go.
    driver.check(soundRequests("wipersSound") > asked, "the wipers' sound was not asked for");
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

void checkSellKey(GameDriver& driver) {
    driver.keyDown(platform::kVkAdd);
    driver.waitFor(
        "one load taken", [](const GameState& s) { return s.loads == 1; }, kBuyFrames);
    driver.keyUp(platform::kVkAdd);
    driver.frames(kKeyFrames);
    const GameState loaded = driver.state();
    driver.check(loaded.loads == 1 && loaded.loadMass > 0, "the buy key left no load on the truck");
    const int asked = soundRequests("order1Sound");
    pressAndSettle(driver, platform::kVkSubtract);
    const GameState sold = driver.state();
    driver.check(sold.loads == 0, "the sell key left the load on the truck");
    driver.check(sold.loadMass == 0, "the truck still weighs its load after the sell key");
    driver.check(sold.cash < loaded.cash, "the sell key cost nothing");
    driver.check(asked < 0 || soundRequests("order1Sound") > asked, "\"order1Sound\" was not asked for");
    std::fprintf(stderr, "e2e: sold a load for %.2f\n", loaded.cash - sold.cash);
}

// F5 and F6 as a person presses them: the screenshot's file and the
// report's box.
void checkScreenshotAndStatistics(GameDriver& driver) {
    std::string caption, report;
    platform::setMessageBoxLogHook([&](const std::string& c, const std::string& text) {
        caption = c;
        report = text;
    });
    pressAndSettle(driver, platform::kVkF1 + 4);
    const std::string photo = platform::resolvePath(".\\F5DIR\\photo0000.tga");
    std::ifstream file(photo, std::ios::binary);
    unsigned char header[18] = {};
    file.read(reinterpret_cast<char*>(header), sizeof header);
    const GameState s = driver.state();
    const int width = header[12] | header[13] << 8, height = header[14] | header[15] << 8;
    driver.check(file.gcount() == sizeof header, "F5 wrote no picture into F5DIR");
    // The world's view: the display's width, its height less the board's
    // strip where the view leaves one.
    driver.check(width == s.displayWidth && height > s.displayHeight / 2 && height <= s.displayHeight,
                 "F5's picture is " + std::to_string(width) + " x " + std::to_string(height) +
                     ", not the world's view on the display of " + std::to_string(s.displayWidth) + " x " +
                     std::to_string(s.displayHeight));
    // F5 also reached the game's own keys, which opened the radio page; F5
    // closes it again.
    driver.check(driver.state().screen == "radio", "F5 did not open the radio page");
    pressAndSettle(driver, platform::kVkF1 + 4);
    pressAndSettle(driver, platform::kVkF1 + 5);
    platform::setMessageBoxLogHook(nullptr);
    driver.check(caption == "Statistic" && report.find("length frame : ") == 0 &&
                     report.find("room ") != std::string::npos,
                 "F6 showed no statistics report (\"" + caption + "\")");
}

// A clip of three frames (0.3 s) in the game's folder.
void writeClip(const char* name) {
    const std::vector<uint8_t> bytes = testkit::aviFile({}, testkit::numberedFrames(3, 64, 48));
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The truck catches fire (as from the helicopter's gun) and the fire is put
// out: the extinguishing sound "shieldSound" is asked for.
void checkExtinguishing(GameDriver& driver) {
    _Vehicle* truck = theViewer ? theViewer->liveVehicle() : nullptr;
    driver.check(truck != nullptr, "no truck to set on fire");
    truck->fire.ignite();
    driver.frames(kKeyFrames);
    driver.check(truck->fire.state() == kFireBurning, "the truck does not burn");
    const int asked = soundRequests("shieldSound");
    driver.check(asked >= 0, "the world has no \"shieldSound\"");
    truck->extinguish(1);
    driver.check(truck->fire.state() == kFirePutOut, "the fire was not put out");
    driver.check(soundRequests("shieldSound") > asked, "the extinguishing sound was not asked for");
    driver.frames(kKeyFrames);
}

// A police event whose clip plays over the game: the clip on the main
// menu's video screen, then the world with the keys again.
// The controls that count as active now.
int activeControls() {
    int n = 0;
    for (const ControlSlot& slot : inputState.controls) n += slot.down != 0;
    return n;
}

void checkClipOverGame(GameDriver& driver, int event, const char* clip) {
    writeClip(clip);
    // The accelerator is held as the police stop the truck: the event lets
    // every control go, so the truck does not drive on when the game resumes.
    driver.keyDown(platform::kVkUp);
    driver.frames(1);
    driver.check(activeControls() > 0, "the held accelerator is not an active control");
    policeEvent(event);
    driver.check(activeControls() == 0, "police event " + std::to_string(event) + " left controls active");
    driver.keyUp(platform::kVkUp);
    const AviScreen* video = mainMenu() ? mainMenu()->videoScreen() : nullptr;
    driver.check(video && video->state() == kMoviePlaying, std::string(clip) + " does not play");
    driver.waitFor(
        "the clip over the game", [](const GameState& s) { return s.screen == "intro"; }, kKeyFrames * 4);
    // The clip plays on the wall clock, however fast the frames run.
    driver.waitForWithin(
        "the world after the clip", [](const GameState& s) { return s.inWorld; }, 20.0);
    // The world has the keys again: W still switches the wipers.
    SessionWipers* wipers = sessionWipers();
    const int before = wipers ? wipers->control.state : -1;
    pressAndSettle(driver, platform::kVkA + ('W' - 'A'));
    driver.check(wipers && wipers->control.state != before, "the keys do not reach the world after the clip");
}

// The police stop (event 2) and the racketeers' attack (event 3).
void checkPoliceStop(GameDriver& driver) {
    checkClipOverGame(driver, 2, "trp.bne");
    checkClipOverGame(driver, 3, "trmm.bne");
    std::fprintf(stderr, "e2e: the police stop's clip played over the game\n");
}

}  // namespace

int gameKeysScenario(GameDriver& driver, const ScenarioArgs&) {
    // The single game page starts on SIMULATION: the truck's realism
    // switch is on.
    driver.check(startNewSingleGame(driver).realism == 1, "a simulation game's truck drives as in arcade");
    checkFarDistances(driver);
    checkWipers(driver);
    noteTime("the wipers answered their key at frame " + std::to_string(driver.frameCount()) + " after");
    checkInformationPages(driver);
    noteTime("F1 to F3 answered at frame " + std::to_string(driver.frameCount()) + " after");
    checkSellKey(driver);
    noteTime("the sell key answered at frame " + std::to_string(driver.frameCount()) + " after");
    checkScreenshotAndStatistics(driver);
    noteTime("F5 and F6 answered at frame " + std::to_string(driver.frameCount()) + " after");
    checkExtinguishing(driver);
    checkPoliceStop(driver);
    driver.altF4();
    return driver.finish(kQuitFrames);
}

}  // namespace e2e
