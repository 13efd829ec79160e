// Recording and replaying through the game's own menus ("record-replay"):
// the records page, the recording's name typed ("name=<name>", default
// "rec"), Record on, Single -> New; the truck driven for "frames=<n>"
// frames (its place noted at each recorded frame); the game left for the
// main menu without a save. Then the records page replays the recording:
// at each replayed frame the truck stands where it stood at that recorded
// frame (within 1 cm), frames 100, 200 and 300 among them when the
// recording holds them; with "vehicles=on" every other vehicle the
// recording announced has its copy at frames 100, 200 and 300, where it
// stood then (within 1 cm), reported as "e2e: replay frame <f>: <n> of <m>
// recorded vehicles shown, ...". The panel shows each of its buttons big
// enough to be hit; the stop button freezes the replay, a
// single step moves it one frame on; the panel's end button returns to the
// main menu.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ai/world/ai_player.h"
#include "e2e/driver/autopilot.h"
#include "e2e/driver/scenarios.h"
#include "engine/anm_registry.h"
#include "engine/control_container.h"
#include "game/app/game_options.h"
#include "game/front_end/game_screens.h"
#include "game/front_end/main_menu_screen.h"
#include "game/front_end/records_screen.h"
#include "game/front_end/single_game_screen.h"
#include "game/hud/hud_link.h"
#include "game/in_game/esc_menu.h"
#include "game/in_game/replay_control_screen.h"
#include "game/in_game/save_screens.h"
#include "game/wiring/save_wiring.h"
#include "game/world/game_world.h"
#include "net/net_world.h"
#include "platform/window_messages.h"
#include "render/display_format.h"
#include "vehicles/helicopters/copter_record.h"

namespace e2e {

namespace {

constexpr int kReplayStartFrames = 300;
constexpr int kDefaultDriveFrames = 60;
// Held throttle, then a left turn, so the track is no straight line.
constexpr int kThrottleShare = 2;
// A replayed place matches the recorded one within 1 cm.
constexpr double kReplayTolerance = 0.01;
// Frames the stopped replay runs to show the truck frozen, after the
// frames it takes to settle.
constexpr int kFrozenFrames = 5;
constexpr int kSettleFrames = 3;
// The replay clock may stand a millisecond past the frame it shows (frame
// times are cut to whole milliseconds; a single step leaves the clock one
// past the frame it stepped to), which the truck shows blended that far
// towards the next: about a fortieth of a frame's travel on the runs' 40 ms
// step.
constexpr double kClockShare = 1.0 / 20;
// The replay stops itself (and asks for its restart) a few frames before
// the recording's end; the comparison ends before that.
constexpr int kReplayEndMargin = 8;
// The replayed truck has pulled away from its start once it stands this far
// from it (metres): by then a frame's travel tells the frames apart.
constexpr double kPulledAway = 0.05;
// Recorded frames the replay must show (those inside the recording).
constexpr int kCheckpoints[] = {100, 200, 300};

// The smallest button a pointer can be expected to hit, in pixels each way.
constexpr int kSmallestButton = 8;

// The width and height of the control with the command id below
// `container`; false when there is none.
bool controlSize(const ControlContainer& container, int id, int& width, int& height) {
    for (Control* child = container.firstChild(); child; child = child->nextSibling()) {
        if (child->id == id) {
            width = child->right - child->left;
            height = child->bottom - child->top;
            return true;
        }
        if (child->isContainer() && controlSize(*static_cast<ControlContainer*>(child), id, width, height))
            return true;
    }
    return false;
}

struct Place {
    double x, y;
};

// What the board shows of the truck at a recorded frame: its gear (1
// neutral) and engine speed.
struct Board {
    int gear = 1;
    double engineSpeed = 0;
};

Board boardNow() {
    const HudTruck t = hudLink().truck();
    return {t.gear, t.engineSpeed};
}

// Every other vehicle the recording announced, by recorded frame and net
// id, with what it is ("truck", "police", "helicopter", ...).
struct RecordedVehicles {
    std::map<int, std::map<int, Place>> places;
    std::map<int, std::string> kinds;
};

std::string vehicleKind(const GameState::OwnVehicle& v) {
    if (v.helicopter) return "helicopter";
    switch (v.kind) {
        case kKindAI:
            return "truck";
        case kKindPolice:
            return "police";
        case kKindMafia:
            return "racketeer";
        case kKindDumb:
            return "traffic";
        case kKindDealer:
            return "dealer";
        default:
            return "object " + std::to_string(v.anmIndex);
    }
}

double apart(const GameState& s, const Place& p) {
    return std::hypot(s.x - p.x, s.y - p.y);
}

// The recorded frame whose place lies nearest the truck's.
int nearestRecordedFrame(const std::map<int, Place>& track, const GameState& now) {
    int nearest = track.begin()->first;
    for (const auto& [frame, place] : track)
        if (apart(now, place) < apart(now, track.at(nearest))) nearest = frame;
    return nearest;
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

// Drives for `frames` frames; the truck's place at each recorded frame,
// and every other vehicle's at the frames the replay is checked at.
std::map<int, Place> driveRecorded(GameDriver& driver, int frames, RecordedVehicles& others,
                                   std::map<int, Board>& boards) {
    std::map<int, Place> track;
    driver.keyDown(platform::kVkUp);
    for (int k = 0; k < frames; ++k) {
        if (k == frames / kThrottleShare) driver.keyDown(platform::kVkLeft);
        driver.frames(1);
        const GameState now = driver.state();
        track[now.historyFrame] = {now.x, now.y};
        boards[now.historyFrame] = boardNow();
        for (const GameState::OwnVehicle& v : now.announcedVehicles) {
            if (v.netId == now.truckNetId) continue;
            others.places[now.historyFrame][v.netId] = {v.x, v.y};
            others.kinds[v.netId] = vehicleKind(v);
        }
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

std::string objectState(const AnmRegistry* registry, int id) {
    const AnmObject* o = registry ? registry->getObject(id) : nullptr;
    if (!o) return " (no object " + std::to_string(id) + ")";
    return " (object " + std::to_string(id) + " state " + std::to_string(o->state) + " size " +
           std::to_string(o->size) + " flags " + std::to_string(o->flags) + (o->loaded ? ", built" : "") +
           " module \"" + o->moduleName() + "\"" +
           (o->module ? " state " + std::to_string(o->module->state()) : std::string()) + ")";
}

// What the registry holds of the object a copy with the net id stands for:
// " (object <id> state <s> size <n> flags <f>)", or " (no object <id>)";
// for a vehicle numbered in the station's own range (a helicopter), each
// object of the helicopters' block.
std::string registryStateOf(int netId) {
    GameWorld* world = gameWorld();
    const AnmRegistry* registry = world ? world->anmRegistry() : nullptr;
    if (netId >= qvNetWorld::kPresetBase)
        return objectState(registry, (netId - qvNetWorld::kPresetBase) / qvNetWorld::kIdsPerSlot);
    std::string states;
    for (int id = kCopterIdBase; id < kCopterIdBase + kCopterIdBlock; ++id)
        if (registry && registry->getObject(id)) states += objectState(registry, id);
    return states.empty() ? " (no helicopter object)" : states;
}

// At a replayed frame that shows the recorded frame `shown`: every other
// vehicle recorded at that frame has its copy, standing where it stood
// (blended towards its next place as the truck is); says so on the
// standard error: "e2e: replay frame <f>: <n> of <m> recorded vehicles
// shown, farthest <d> m; <kind>=<count> ...".
void checkRecordedVehicles(GameDriver& driver, const RecordedVehicles& others, int shown,
                           const GameState& now) {
    const auto at = others.places.find(shown);
    const auto next = others.places.find(shown + 1);
    int recorded = 0, shownCount = 0;
    double farthest = 0;
    std::map<std::string, int> kinds;
    std::string faults;
    if (at != others.places.end()) {
        for (const auto& [netId, place] : at->second) {
            ++recorded;
            ++kinds[others.kinds.at(netId)];
            const auto copy =
                std::find_if(now.replicaPlaces.begin(), now.replicaPlaces.end(),
                             [netId = netId](const GameState::ReplicaPlace& r) { return r.netId == netId; });
            if (copy == now.replicaPlaces.end()) {
                faults += " " + others.kinds.at(netId) + " " + std::to_string(netId) + " missing";
                faults += registryStateOf(netId);
                faults += ";";
                continue;
            }
            double travel = 0;
            if (next != others.places.end())
                if (const auto later = next->second.find(netId); later != next->second.end())
                    travel = std::hypot(later->second.x - place.x, later->second.y - place.y);
            const double off = std::hypot(copy->x - place.x, copy->y - place.y) - travel * kClockShare;
            farthest = std::max(farthest, off);
            if (off >= kReplayTolerance)
                faults += " " + others.kinds.at(netId) + " " + std::to_string(netId) + " " +
                          std::to_string(off) + " m off;";
            else
                ++shownCount;
        }
    }
    std::string line = "e2e: replay frame " + std::to_string(shown) + ": " + std::to_string(shownCount) +
                       " of " + std::to_string(recorded) + " recorded vehicles shown, farthest " +
                       std::to_string(farthest) + " m;";
    for (const auto& [kind, count] : kinds) line += " " + kind + "=" + std::to_string(count);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    driver.check(faults.empty(), "at the replayed frame " + std::to_string(shown) + ":" + faults);
}

}  // namespace

int recordReplayScenario(GameDriver& driver, const ScenarioArgs& args) {
    const std::string name = args.text("name", "rec");
    const int frames = args.number("frames", kDefaultDriveFrames);
    // "vehicles=on": every other recorded vehicle is held against the
    // recording too.
    const bool everyVehicle = args.text("vehicles", "off") == "on";
    // The run judges places and the game's own records, never a picture:
    // none of its frames is rasterised.
    const GameDriver::UnseenFrames unseen(driver);
    // The front end's pictures are read for the texture depth of its first
    // showing; every return to it must keep that depth, or a page first
    // drawn after a game has masks that no longer fit its textures.
    driver.waitFor(
        "the main menu", [](const GameState& s) { return s.screen == "main menu"; }, kMenuFrames);
    const int frontEndDepth = displayFormat().textureBytesPerPixel;
    const auto checkFrontEndDepth = [&](const std::string& after) {
        const int depth = displayFormat().textureBytesPerPixel;
        driver.check(depth == frontEndDepth, "back from " + after + " the front end has " +
                                                 std::to_string(depth) + "-byte textures, not the " +
                                                 std::to_string(frontEndDepth) + " of its first showing");
    };
    startRecordedGame(driver, name);
    RecordedVehicles others;
    std::map<int, Board> boards;
    const std::map<int, Place> track = driveRecorded(driver, frames, others, boards);
    driver.check(track.size() > static_cast<size_t>(frames / 2),
                 "only " + std::to_string(track.size()) + " recorded frames in " + std::to_string(frames));
    const Place first = track.begin()->second, last = track.rbegin()->second;
    driver.check(std::hypot(last.x - first.x, last.y - first.y) > 1.0, "the recorded truck did not move");
    leaveWithoutSaving(driver);
    checkFrontEndDepth("the game");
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
    driver.waitFor(
        "the replayed truck", [](const GameState& s) { return s.replaying && s.hasTruck; },
        kReplayStartFrames);
    noteTime("replay begins at frame " + std::to_string(driver.frameCount()) + " after");

    // Every recorded frame the replay shows, against the recording, one
    // recorded frame a replayed frame. The replay reads two frames at a
    // time and blends the earlier towards the later by its clock; on a
    // fixed frame step the clock stands on the earlier one (or a
    // millisecond past it: frame times are cut to whole milliseconds), which
    // the truck shows. The frame counter names the last frame read, which
    // may lie one or two ahead, so the run finds the recorded frame shown
    // by place once the truck has pulled away from its start (the frames
    // standing there look alike) and follows the recording frame by frame.
    const Place start = track.begin()->second;
    const int lastRecorded = track.rbegin()->first;
    int shown = -1;
    int compared = 0;
    double worst = 0;
    int worstFrame = -1;
    // The board during the replay shows the gear the recorded truck had
    // (the gear of the frame shown or of one beside it, as the replay
    // blends towards the next frame). The engine speed is not held against
    // the recording: the record carries it in steps of 100, more than the
    // engine turns, so every replayed engine speed arrives as 0.
    int boardsCompared = 0;
    std::string boardFaults;
    const auto gearAround = [&boards](int frame, int gear) {
        for (int f = frame - 1; f <= frame + 2; ++f)
            if (const auto b = boards.find(f); b != boards.end() && b->second.gear == gear) return true;
        return false;
    };
    std::vector<int> checkpointsSeen;
    for (;;) {
        driver.frames(1);
        const GameState now = driver.state();
        driver.check(now.replaying && now.hasTruck,
                     "the replay ended before frame " + std::to_string(lastRecorded - kReplayEndMargin));
        if (shown < 0) {
            const bool standing = apart(now, start) < kPulledAway;
            if (standing && now.historyFrame < lastRecorded - kReplayEndMargin) continue;
            driver.check(!standing, "the replayed truck never pulled away from its start");
            shown = nearestRecordedFrame(track, now);
        } else {
            ++shown;
        }
        const auto it = track.find(shown);
        const auto after = track.find(shown + 1);
        if (it == track.end() || after == track.end() || shown >= lastRecorded - kReplayEndMargin) break;
        ++compared;
        if (const auto recorded = boards.find(shown); recorded != boards.end()) {
            const Board replayed = boardNow();
            ++boardsCompared;
            if (!gearAround(shown, replayed.gear))
                boardFaults += " frame " + std::to_string(shown) + ": gear " + std::to_string(replayed.gear) +
                               " engine " + std::to_string(replayed.engineSpeed) +
                               " where the recording had gear " + std::to_string(recorded->second.gear) +
                               " engine " + std::to_string(recorded->second.engineSpeed) + ";";
        }
        for (int checkpoint : kCheckpoints)
            if (shown == checkpoint) {
                checkpointsSeen.push_back(checkpoint);
                if (everyVehicle) checkRecordedVehicles(driver, others, shown, now);
            }
        const double travel = std::hypot(after->second.x - it->second.x, after->second.y - it->second.y);
        const double off = apart(now, it->second) - travel * kClockShare;
        if (off > worst) {
            worst = off;
            worstFrame = shown;
        }
    }
    driver.check(compared > 0, "no replayed frame matched a recorded one");
    std::fprintf(stderr, "e2e: the replay's board matched the recorded gear at %d frames\n", boardsCompared);
    driver.check(boardFaults.empty(), "the replay's board:" + boardFaults.substr(0, 600));
    driver.check(worst < kReplayTolerance, "the replayed truck stood " + std::to_string(worst) +
                                               " m too far from its recorded place at frame " +
                                               std::to_string(worstFrame));
    for (int checkpoint : kCheckpoints)
        if (track.count(checkpoint + 1) != 0 && checkpoint < lastRecorded - kReplayEndMargin)
            driver.check(std::find(checkpointsSeen.begin(), checkpointsSeen.end(), checkpoint) !=
                             checkpointsSeen.end(),
                         "the replay never showed frame " + std::to_string(checkpoint));
    noteTime("replayed " + std::to_string(compared) + " frames at frame " +
             std::to_string(driver.frameCount()) + " after");

    // Stop freezes the replay; a single step moves it one frame on.
    ReplayControlScreen* panel = replayPanel();
    driver.check(panel != nullptr, "no replay panel");
    // A person stops, turns and steps the replay with the panel's buttons:
    // each shows its picture, big enough to be hit.
    for (int id : {kReplayFaster, kReplaySlower, kReplayForward, kReplayBackward, kReplayStop,
                   kReplayStepForward, kReplayStepBack, kReplayRestart, kReplayEnd}) {
        int width = 0, height = 0;
        driver.check(controlSize(panel->panel, id, width, height),
                     "the replay panel has no button " + std::to_string(id));
        driver.check(width >= kSmallestButton && height >= kSmallestButton,
                     "the replay panel's button " + std::to_string(id) + " shows " + std::to_string(width) +
                         " x " + std::to_string(height) + " pixels");
    }
    driver.clickControl(panel, kReplayStop);
    // The stopped replay settles on the frame its clock stands on (it still
    // takes up the blend it was heading for), then holds it.
    driver.frames(kSettleFrames);
    const GameState stopped = driver.state();
    GameState frozen = stopped;
    for (int k = 0; k < kFrozenFrames; ++k) {
        driver.frames(1);
        frozen = driver.state();
        driver.check(
            frozen.historyFrame == stopped.historyFrame && apart(frozen, {stopped.x, stopped.y}) == 0,
            "the stopped replay moved from frame " + std::to_string(stopped.historyFrame) + " at (" +
                std::to_string(stopped.x) + ", " + std::to_string(stopped.y) + ") to frame " +
                std::to_string(frozen.historyFrame) + " at (" + std::to_string(frozen.x) + ", " +
                std::to_string(frozen.y) + ")");
    }
    // It holds on a recorded frame (or a millisecond past it, as above); a
    // single step takes it to the next.
    const int held = nearestRecordedFrame(track, frozen);
    driver.check(track.count(held + 1) != 0, "the replay stopped on the recording's last frame");
    const Place& heldPlace = track.at(held);
    const Place& next = track.at(held + 1);
    const double travel = std::hypot(next.x - heldPlace.x, next.y - heldPlace.y);
    driver.check(apart(frozen, heldPlace) < kReplayTolerance + travel * kClockShare,
                 "the stopped truck stands " + std::to_string(apart(frozen, heldPlace)) +
                     " m from its nearest recorded place, frame " + std::to_string(held) + "'s");
    driver.clickControl(panel, kReplayStepForward);
    driver.frames(kFrozenFrames);
    const GameState stepped = driver.state();
    driver.check(stepped.historyFrame > frozen.historyFrame &&
                     apart(stepped, next) < kReplayTolerance + travel * kClockShare,
                 "a single step from frame " + std::to_string(held) + " took the truck " +
                     std::to_string(apart(stepped, next)) + " m from frame " + std::to_string(held + 1) +
                     "'s place");

    driver.clickControl(panel, kReplayEnd);
    waitMainMenu(driver);
    checkFrontEndDepth("the replay");
    driver.altF4();
    return driver.finish(kQuitFrames);
}

}  // namespace e2e
