// Recording and replaying through the game's own menus ("record-replay"):
// the records page, the recording's name typed ("name=<name>", default
// "rec"), Record on, Single -> New; the truck driven for "frames=<n>"
// frames (its place noted at each recorded frame); the game left for the
// main menu without a save. Then the records page replays the recording:
// at each replayed frame the truck stands where it stood at that recorded
// frame (within 1 cm); the stop button freezes it, a single step moves it
// one frame on; the panel's end button returns to the main menu.
// "track=0" leaves the truck out of the replay's checks.
#include <cmath>
#include <map>
#include <string>

#include "e2e/driver/autopilot.h"
#include "e2e/driver/scenarios.h"
#include "game/esc_menu.h"
#include "game/game_options.h"
#include "game/game_screens.h"
#include "game/main_menu_screen.h"
#include "game/records_screen.h"
#include "game/replay_control_screen.h"
#include "game/save_screens.h"
#include "game/save_wiring.h"
#include "game/single_game_screen.h"
#include "platform/window_messages.h"

namespace e2e {

namespace {

constexpr int kMenuFrames = 600;
constexpr int kScreenFrames = 20;
constexpr int kWorldFrames = 3000;
constexpr int kTruckFrames = 200;
constexpr int kQuitFrames = 20;
constexpr int kReplayStartFrames = 300;
constexpr int kDefaultDriveFrames = 60;
// Held throttle, then a left turn, so the track is no straight line.
constexpr int kThrottleShare = 2;
// A replayed place matches the recorded one within 1 cm.
constexpr double kReplayTolerance = 0.01;
// Frames the stopped replay runs to show the truck frozen.
constexpr int kFrozenFrames = 5;

struct Place {
    double x, y;
};

double apart(const GameState& s, const Place& p) {
    return std::hypot(s.x - p.x, s.y - p.y);
}

GameState waitScreen(GameDriver& driver, const std::string& screen, int limit = kScreenFrames) {
    return driver.waitFor(
        "the screen \"" + screen + "\"", [screen](const GameState& s) { return s.screen == screen; }, limit);
}

// The main menu, with or without the page a game was started from.
void waitMainMenu(GameDriver& driver) {
    driver.waitFor(
        "the main menu",
        [](const GameState& s) { return s.screen == "main menu" || s.screen == "main menu/page"; },
        kMenuFrames);
}

RecordsScreen* recordsPage() {
    return dynamic_cast<RecordsScreen*>(mainMenu() ? mainMenu()->page(kPageRecords) : nullptr);
}

void openRecordsPage(GameDriver& driver) {
    driver.clickControl(mainMenu(), kMenuRecords);
    waitScreen(driver, "main menu/records");
    driver.check(recordsPage() != nullptr, "no records page");
}

// Records page -> name -> Record on -> Single -> New, up to the truck.
void startRecordedGame(GameDriver& driver, const std::string& name) {
    driver.waitFor(
        "the main menu", [](const GameState& s) { return s.screen == "main menu"; }, kMenuFrames);
    openRecordsPage(driver);
    RecordsScreen* page = recordsPage();
    driver.clickControl(page, kRecordsName);
    // The page's default name gives way to the first typed character.
    driver.text(name);
    driver.frames(1);
    driver.check(page->recordingName == name,
                 "the recording's name field holds \"" + std::string(page->recordingName) + "\"");
    driver.clickControl(page, kRecordsRecordOn);
    driver.check(driver.state().recordingMode == kRecordRecording,
                 "Record on did not switch the recording on");
    driver.clickControl(mainMenu(), kMenuSingle);
    waitScreen(driver, "main menu/single");
    driver.clickControl(mainMenu()->page(kPageSingleGame), kSingleNew);
    driver.waitFor(
        "the recorded world", [](const GameState& s) { return s.inWorld; }, kWorldFrames);
    driver.waitFor(
        "the player's truck", [](const GameState& s) { return s.hasTruck && s.hasPlayer; }, kTruckFrames);
    driver.check(driver.state().recording, "the world does not record");
    driver.press(platform::kVkSpace);
}

// Drives for `frames` frames; the truck's place at each recorded frame.
std::map<int, Place> driveRecorded(GameDriver& driver, int frames) {
    std::map<int, Place> track;
    driver.keyDown(platform::kVkUp);
    for (int k = 0; k < frames; ++k) {
        if (k == frames / kThrottleShare) driver.keyDown(platform::kVkLeft);
        driver.frames(1);
        const GameState now = driver.state();
        track[now.historyFrame] = {now.x, now.y};
    }
    driver.keyUp(platform::kVkLeft);
    driver.keyUp(platform::kVkUp);
    driver.frames(1);
    return track;
}

// Esc -> back to the main menu -> leave without a save.
void leaveWithoutSaving(GameDriver& driver) {
    driver.press(platform::kVkEscape);
    waitScreen(driver, "esc menu");
    driver.clickControl(escMenu(), kEscMainMenu);
    waitScreen(driver, "exit save");
    driver.clickControl(inGameScreen(kScreenExitSave), kExitNoSave);
    waitMainMenu(driver);
}

}  // namespace

int recordReplayScenario(GameDriver& driver, const ScenarioArgs& args) {
    const std::string name = args.text("name", "rec");
    const int frames = args.number("frames", kDefaultDriveFrames);
    startRecordedGame(driver, name);
    const std::map<int, Place> track = driveRecorded(driver, frames);
    driver.check(track.size() > static_cast<size_t>(frames / 2),
                 "only " + std::to_string(track.size()) + " recorded frames in " + std::to_string(frames));
    const Place first = track.begin()->second, last = track.rbegin()->second;
    driver.check(std::hypot(last.x - first.x, last.y - first.y) > 1.0, "the recorded truck did not move");
    leaveWithoutSaving(driver);
    noteTime("recorded " + std::to_string(track.size()) + " frames, left at frame " +
             std::to_string(driver.frameCount()) + " after");

    // The replay of the recording.
    openRecordsPage(driver);
    bool listed = false;
    for (const std::string& recording : listRecordings()) listed = listed || recording == name;
    driver.check(listed, "the records page does not list \"" + name + "\"");
    driver.check(selectedRecordingName() == name,
                 "the records page selects \"" + selectedRecordingName() + "\", not \"" + name + "\"");
    driver.clickControl(recordsPage(), kRecordsReplay);
    // "track=0": the replay's frames and panel without the truck's track.
    const bool withTruck = args.number("track", 1) != 0;
    driver.waitFor(
        "the replay", [withTruck](const GameState& s) { return s.replaying && (s.hasTruck || !withTruck); },
        kReplayStartFrames);
    noteTime("replay begins at frame " + std::to_string(driver.frameCount()) + " after");

    // Every recorded frame the replay shows, against the recording.
    const int lastRecorded = track.rbegin()->first;
    const int stopAt = track.begin()->first + (lastRecorded - track.begin()->first) * 3 / 4;
    int compared = 0;
    double worst = 0;
    int worstFrame = -1;
    GameState now = driver.state();
    while (now.historyFrame < stopAt) {
        driver.frames(1);
        now = driver.state();
        driver.check(now.replaying && (now.hasTruck || !withTruck),
                     "the replay ended before frame " + std::to_string(stopAt));
        if (!withTruck) {
            ++compared;
            continue;
        }
        const auto it = track.find(now.historyFrame);
        if (it == track.end()) continue;
        ++compared;
        if (apart(now, it->second) > worst) {
            worst = apart(now, it->second);
            worstFrame = now.historyFrame;
        }
    }
    driver.check(compared > 0, "no replayed frame matched a recorded one");
    driver.check(worst < kReplayTolerance, "the replayed truck stood " + std::to_string(worst) +
                                               " m from its recorded place at frame " +
                                               std::to_string(worstFrame));
    noteTime("replayed " + std::to_string(compared) + " frames at frame " +
             std::to_string(driver.frameCount()) + " after");

    // Stop freezes the replay; a single step moves it one frame on.
    ReplayControlScreen* panel = replayPanel();
    driver.check(panel != nullptr, "no replay panel");
    driver.clickControl(panel, kReplayStop);
    // The replay's next step still reads the frame it was heading for.
    driver.frames(1);
    const GameState stopped = driver.state();
    driver.frames(kFrozenFrames);
    const GameState frozen = driver.state();
    driver.check(frozen.historyFrame == stopped.historyFrame && apart(frozen, {stopped.x, stopped.y}) == 0,
                 "the stopped replay moved from frame " + std::to_string(stopped.historyFrame) + " to " +
                     std::to_string(frozen.historyFrame));
    driver.clickControl(panel, kReplayStepForward);
    driver.frames(kFrozenFrames);
    const GameState stepped = driver.state();
    driver.check(stepped.historyFrame == frozen.historyFrame + 1,
                 "a single step went from frame " + std::to_string(frozen.historyFrame) + " to " +
                     std::to_string(stepped.historyFrame));
    if (const auto it = track.find(stepped.historyFrame); withTruck && it != track.end())
        driver.check(apart(stepped, it->second) < kReplayTolerance,
                     "the stepped truck stands off its recorded place");

    driver.clickControl(panel, kReplayEnd);
    waitMainMenu(driver);
    driver.altF4();
    return driver.finish(kQuitFrames);
}

}  // namespace e2e
