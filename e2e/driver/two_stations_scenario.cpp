// Two stations through the game's own menus, each a process of the driver,
// talking through files in the folder "talk=<path>" beside the network:
//
// "host": Multiplayer -> Host -> "MENV" -> next on any free port (written
// to the standard error as "e2e: hosting port=<n>"), the guest awaited in
// the station list, the host's start, "start" on the connection screen; in
// the world the host drives, writes its truck's net id ("host-truck") and
// waits until it sees the guest's truck (its net id in "guest-truck") as a
// copy. Then the two go in step: the host runs one frame, appends its
// truck's place to "host-track" ("<frame> <x> <y>") and waits until the
// guest has answered that frame in "guest-ack", until the guest has written
// "guest-done". Then it looks at the guest's vehicles until one moves,
// writes "host-saw-others", awaits "guest-saw-others", leaves through the
// Esc menu's main-menu command and sees the result screen of type 4, then
// the main menu.
//
// With "lose=1" the host, once it sees the guest's truck, writes
// "host-saw-guest" and awaits "guest-lost" (the test ends the guest's
// process meanwhile), plays on alone, then ends the game as above; the
// guest, once it sees the host's truck, writes "guest-saw-host", awaits
// "host-lost", plays on alone and leaves through its Esc menu's main-menu
// command to the main menu.
//
// "join": Multiplayer -> Join, "127.0.0.1:<port>" typed, the host's start
// awaited; in the world it writes its truck's net id and, for each frame the
// host wrote, runs one frame and finds the copy of the host's truck within
// 2 m of where the host's truck was in that frame or one of the two before;
// after enough frames with the truck moving it writes "guest-done", looks
// at the host's vehicles until one moves, writes "guest-saw-others", awaits
// "host-saw-others" and then the host's end of the game: the result screen
// of type 4, then the main menu. Both end on Alt+F4.
//
// In the world each station first reports the order panel of the loading
// place where its truck starts ("e2e: the <who>'s order panel: ..."), then
// holds the buy key there until the load is aboard and reports what it
// took and what its panels show ("e2e: the <who> took a load: ..."), and
// after the steps in frames both drive freely for 10 s, stop and report how
// far their copy of the other's truck stands from where that truck rests
// (driveFreely); back on the main menu each reports the message it is told
// there ("e2e: the <who> is told on the main menu: ...").
//
// Each look is bounded (kOthersFrames) and reports what it saw
// ("e2e: the <who>'s view of the other station: ..."); then each station
// writes the net ids of the vehicles it announces ("host-vehicles",
// "guest-vehicles") and reports which of the other's it holds copies of
// ("e2e: the <who> holds copies of N of the other station's M vehicles");
// the test judges both.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/driver/scenarios.h"
#include "e2e/driver/screen_picture.h"
#include "engine/anm_registry.h"
#include "engine/warning_log.h"
#include "game/front_end/front_end_hooks.h"
#include "game/front_end/game_screens.h"
#include "game/front_end/main_menu_screen.h"
#include "game/front_end/popup_screen.h"
#include "game/in_game/esc_menu.h"
#include "game/in_game/result_screen.h"
#include "game/network_pages/connect_screen.h"
#include "game/network_pages/front_end_network.h"
#include "game/network_pages/host_screen.h"
#include "game/network_pages/multiplayer_screen.h"
#include "game/session/game_session.h"
#include "game/session/network_truck_ids.h"
#include "game/world/game_world.h"
#include "platform/window_messages.h"
#include "vehicles/placement/anm_obj_record.h"

namespace e2e {

namespace {

// Waits on the other station: frames paced by kPeerPause, so the limit is
// about kPeerFrames × kPeerPause of the other process's time at least.
constexpr int kPeerFrames = 3000;
constexpr auto kPeerPause = std::chrono::milliseconds(20);
constexpr auto kPeerPatience = std::chrono::seconds(120);
// A station waiting in step for the other's file, without frames.
constexpr auto kStepPatience = std::chrono::seconds(60);
constexpr auto kStepPoll = std::chrono::milliseconds(2);
// The frames compared at least, and how far the host's truck moves over
// them at least (metres): several times what it moves in a frame.
constexpr int kComparedFrames = 25;
constexpr double kSeenMoving = 5.0;
// The most frames the host goes in step.
constexpr int kStepFrames = 600;
// The most frames a station looks for one of the other station's vehicles
// to move (30 s of game time at the runs' frame step): the computer
// vehicles settle into their lanes right after they are made, then many
// stand a while; a vehicle made later, or one that sets off, moves within
// that. A station then waits this long for the other's look.
constexpr int kOthersFrames = 750;
constexpr auto kLookPatience = std::chrono::seconds(150);
// How far the copy may be from the host's truck, and how many frames late.
constexpr double kCopyReach = 2.0;
constexpr int kFramesLate = 2;
// The frames a host plays on alone once its guest is lost (10 s of game
// time at the runs' frame step, well past the network's notice of the loss).
constexpr int kAloneFrames = 250;
// and as long as the network may take at most to notice a silent station.
constexpr auto kAloneWall = std::chrono::seconds(35);
// The host's result screen returns to the menu after 5 s; a guest follows.
constexpr int kResultFrames = 600;
// Driving freely: each station at its own pace, neither waiting for the
// other, for this long of the wall clock ("drive=<seconds>" for a longer
// look at the frames); then each brakes to a stop and gives the other this
// long to see its copy come to rest by it.
constexpr int kFreeDriveSeconds = 10;
constexpr auto kCopySettles = std::chrono::seconds(5);
constexpr auto kStopPatience = std::chrono::seconds(20);
constexpr float kStopped = 0.3f;
// How far the copy of a truck at rest may face and tilt from the truck
// itself (degrees): a fraction of what a copy left at its start or on a
// slope it never drove would show.
constexpr double kCopyTurn = 5.0;
constexpr double kCopyTilt = 5.0;
// A vehicle near a station's start (metres) lies over once its up axis
// leans further than this (degrees): far past any slope of the roads.
constexpr double kNearStart = 150.0;
constexpr double kLyingOver = 60.0;
// How long the host waits for the guest's look at its world before it
// presses "start".
constexpr auto kBeforeStartPatience = std::chrono::seconds(90);
// How far a grey's channels may differ (of 255).
constexpr int kGreySpread = 4;
// Frames the guest lets its world settle before that look.
constexpr int kBeforeStartFrames = 10;
// Frames the station looks for its order panel once in the world.
constexpr int kPanelFrames = 100;
// Frames the buy key is held at most for the load to come aboard.
constexpr int kBuyFrames = 100;
// The screen's left side, where the state panel opens over the world
// beside the order panel.
constexpr Area kPanelSide{0, kWorldPart.top, 0.34, kWorldPart.bottom};
// Frames a station back on the main menu looks for a message popup.
constexpr int kMessageFrames = 30;

// The files the stations talk through.
constexpr const char* kHostTruckFile = "host-truck";
constexpr const char* kGuestTruckFile = "guest-truck";
constexpr const char* kHostTrackFile = "host-track";
constexpr const char* kGuestAckFile = "guest-ack";
constexpr const char* kGuestDoneFile = "guest-done";
constexpr const char* kHostSawOthersFile = "host-saw-others";
constexpr const char* kGuestSawOthersFile = "guest-saw-others";
constexpr const char* kHostVehiclesFile = "host-vehicles";
constexpr const char* kGuestVehiclesFile = "guest-vehicles";
constexpr const char* kHostSawGuestFile = "host-saw-guest";
constexpr const char* kGuestLostFile = "guest-lost";
constexpr const char* kGuestSawHostFile = "guest-saw-host";
constexpr const char* kHostLostFile = "host-lost";
constexpr const char* kHostFreeFile = "host-free";
constexpr const char* kGuestFreeFile = "guest-free";
constexpr const char* kHostRestFile = "host-rest";
constexpr const char* kGuestBeforeStartFile = "guest-before-start";
constexpr const char* kGuestRestFile = "guest-rest";

class TalkFolder {
public:
    explicit TalkFolder(std::string path) : path_(std::move(path)) {}
    std::string file(const char* name) const { return path_ + "/" + name; }
    bool exists(const char* name) const { return access(file(name).c_str(), F_OK) == 0; }
    std::string read(const char* name) const {
        std::ifstream in(file(name), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Written whole under a name of its own, then renamed: the reader sees
    // the old text or the new one.
    void write(const char* name, const std::string& text) const {
        const std::string temporary = file(name) + ".new";
        if (std::FILE* f = std::fopen(temporary.c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
            std::rename(temporary.c_str(), file(name).c_str());
        }
    }
    void append(const char* name, const std::string& line) const {
        if (std::FILE* f = std::fopen(file(name).c_str(), "ab")) {
            std::fputs(line.c_str(), f);
            std::fclose(f);
        }
    }
    int number(const char* name) const {
        int n = 0;
        return std::sscanf(read(name).c_str(), "%d", &n) == 1 ? n : 0;
    }

private:
    std::string path_;
};

// One frame of the host's track.
struct TrackPoint {
    int frame = 0;
    double x = 0, y = 0;
};

std::vector<TrackPoint> readTrack(const TalkFolder& talk) {
    std::vector<TrackPoint> track;
    std::istringstream lines(talk.read(kHostTrackFile));
    std::string line;
    while (std::getline(lines, line)) {
        TrackPoint p;
        if (std::sscanf(line.c_str(), "%d %lf %lf", &p.frame, &p.x, &p.y) == 3) track.push_back(p);
    }
    return track;
}

// Waits without frames until `ready` holds; past the patience the scenario
// fails.
template <class Ready>
void waitInStep(GameDriver& driver, const std::string& what, Ready ready) {
    const auto limit = std::chrono::steady_clock::now() + kStepPatience;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > limit) driver.fail("waited too long for " + what);
        std::this_thread::sleep_for(kStepPoll);
    }
}

GameState waitScreen(GameDriver& driver, const std::string& screen, int limit = kScreenFrames) {
    return driver.waitFor(
        "the screen \"" + screen + "\"", [screen](const GameState& s) { return s.screen == screen; }, limit);
}

// A wait on the other process: each frame that does not find `done` gives
// it a little time; past the patience (well within the process's own
// limit) the scenario fails with the last states read.
GameState waitForPeer(GameDriver& driver, const std::string& what, const GameDriver::Condition& done,
                      int limit = kPeerFrames, std::chrono::seconds wallLimit = kPeerPatience) {
    const auto patience = std::chrono::steady_clock::now() + wallLimit;
    const GameState s = driver.waitFor(
        what,
        [&done, patience](const GameState& s) {
            if (done(s) || std::chrono::steady_clock::now() > patience) return true;
            std::this_thread::sleep_for(kPeerPause);
            return false;
        },
        limit);
    driver.check(done(s), "waited too long for " + what);
    return s;
}

std::chrono::seconds freeDriveOf(const ScenarioArgs& args) {
    return std::chrono::seconds(std::max(1, args.number("drive", kFreeDriveSeconds)));
}

// The station's pictures, one gallery for the whole run in a folder of
// its own beside the other station's ("<pictures>-host", "<pictures>-guest"):
// a gallery empties its folder when it is made, and the two stations'
// processes would empty each other's.
Gallery& stationGallery(const ScenarioArgs& args, const char* who) {
    const std::string folder = args.text("pictures", "");
    static Gallery gallery(folder.empty() ? folder : folder + "-" + who);
    return gallery;
}

// The signed angle from one heading in the ground plane to another.
double degreesBetween(double ax, double ay, double bx, double by) {
    return std::atan2(ax * by - ay * bx, ax * bx + ay * by) * 180.0 / 3.14159265358979;
}

// How far an up axis whose height is `upZ` leans from the vertical.
double tiltDegrees(double upZ) {
    return std::acos(std::clamp(upZ, -1.0, 1.0)) * 180.0 / 3.14159265358979;
}

const GameState::ReplicaPlace* copyOf(const GameState& s, int netId) {
    for (const GameState::ReplicaPlace& r : s.replicaPlaces)
        if (r.netId == netId) return &r;
    return nullptr;
}

// The other station's vehicles but its driver's truck (its computer
// players' trucks and dealers), as copies here: where each stood when first
// seen and how far it has gone since.
class OthersVehicles {
public:
    explicit OthersVehicles(int othersTruck) : othersTruck_(othersTruck) {}
    void look(const GameState& s) {
        for (const GameState::ReplicaPlace& r : s.replicaPlaces) {
            if (r.netId == othersTruck_) continue;
            auto [seen, fresh] = first_.try_emplace(r.netId, r);
            if (!fresh) gone_[r.netId] = std::hypot(r.x - seen->second.x, r.y - seen->second.y);
        }
        ++looks_;
        if (firstMoving_ < 0 && moving() > 0) firstMoving_ = looks_;
    }
    int seen() const { return static_cast<int>(first_.size()); }
    int moving() const {
        int n = 0;
        for (const auto& [id, metres] : gone_) n += metres > kOthersMoving ? 1 : 0;
        return n;
    }
    // "e2e: the <who>'s view of the other station: N vehicles, M of them
    // moving (...)", then each vehicle: where first seen, how far gone.
    void report(const char* who) const {
        std::fprintf(stderr,
                     "e2e: the %s's view of the other station: %d vehicles, %d of them moving (the first "
                     "seen moving at look %d of %d)\n",
                     who, seen(), moving(), firstMoving_, looks_);
        for (const auto& [id, place] : first_) {
            const auto gone = gone_.find(id);
            std::fprintf(stderr, "e2e:   %d from (%.1f %.1f) gone %.1f m\n", id, place.x, place.y,
                         gone == gone_.end() ? 0.0 : gone->second);
        }
        std::fflush(stderr);
    }

private:
    static constexpr double kOthersMoving = 1.0;
    int othersTruck_;
    int looks_ = 0, firstMoving_ = -1;
    std::map<int, GameState::ReplicaPlace> first_;
    std::map<int, double> gone_;
};

// Which trucks and semitrailers (of every station's range) the registry
// holds and how: where a copy is missing, whether its record came.
// "e2e: the <who>'s registry: <id>:<state>/<size>/<module state>/<flags> ...".
void reportTruckObjects(const char* who) {
    GameWorld* world = gameWorld();
    AnmRegistry* registry = world ? world->anmRegistry() : nullptr;
    if (!registry) return;
    std::string line = std::string("e2e: the ") + who + "'s registry:";
    for (int block : {kAnmBlockPlayerTrucks, kAnmBlockSemitrailers})
        for (int n = 0; n < 2 * kStationVehicleNumbers; ++n)
            if (const AnmObject* o = registry->getObject(block * kAnmIdsPerBlock + n)) {
                // A piece at a time: GCC 12's release build warns of a
                // string built from a literal and a temporary.
                char entry[64];
                std::snprintf(entry, sizeof entry, " %d:%d/%u/%d/%d", block * kAnmIdsPerBlock + n, o->state,
                              static_cast<unsigned>(o->size), o->module ? o->module->state() : -1,
                              static_cast<int>(o->flags));
                line += entry;
            }
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

// The net ids of the vehicles the station announces, one a line.
std::string announcedIds(const GameState& s) {
    std::string text;
    for (const GameState::OwnVehicle& v : s.announcedVehicles) text += std::to_string(v.netId) + "\n";
    return text;
}

// Which of the other station's vehicles (the net ids it wrote in
// `peerFile`) this station holds a copy of now: "e2e: the <who> holds
// copies of N of the other station's M vehicles", then those missing.
void reportCopiesHeld(const GameState& s, const char* who, const TalkFolder& talk, const char* peerFile) {
    std::istringstream lines(talk.read(peerFile));
    int announced = 0, held = 0, netId = 0;
    std::string missing;
    while (lines >> netId) {
        ++announced;
        if (copyOf(s, netId))
            ++held;
        else
            missing += " " + std::to_string(netId);
    }
    std::fprintf(stderr, "e2e: the %s holds copies of %d of the other station's %d vehicles (missing:%s)\n",
                 who, held, announced, missing.c_str());
    std::fflush(stderr);
}

// The station looks at the other station's vehicles frame by frame until
// one of them has moved (at most kOthersFrames frames: the test judges the
// report), says so in `ownFile`, and goes on until the other station has
// written `peerFile`. Then each station writes the vehicles it announces
// (`ownVehicles`), and once the other's list (`peerVehicles`) is there,
// tells which of them it holds copies of.
void lookUntilMoving(GameDriver& driver, OthersVehicles& others, const char* who, const TalkFolder& talk,
                     const char* ownFile, const char* peerFile, const char* ownVehicles,
                     const char* peerVehicles) {
    // A world without computer vehicles (the ball world) shows none by now.
    for (int k = 0; k < kOthersFrames && others.seen() > 0 && others.moving() == 0; ++k) {
        driver.frames(1);
        others.look(driver.state());
    }
    others.report(who);
    reportTruckObjects(who);
    talk.write(ownFile, "looked");
    waitForPeer(
        driver, std::string("the other station's look (") + peerFile + ")",
        [&talk, peerFile](const GameState&) { return talk.exists(peerFile); }, kPeerFrames, kLookPatience);
    talk.write(ownVehicles, announcedIds(driver.state()));
    const GameState s =
        waitForPeer(driver, std::string("the other station's vehicles (") + peerVehicles + ")",
                    [&talk, peerVehicles](const GameState&) { return talk.exists(peerVehicles); });
    reportCopiesHeld(s, who, talk, peerVehicles);
}

// Every vehicle near the station's truck at the start, its own and the
// copies of the other's, that lies over (its up axis leaning past
// kLyingOver): "e2e: the <who>'s vehicles lying over near its start: N",
// then each with its place and lean.
void reportVehiclesLyingOver(const GameState& s, const char* who) {
    std::string list;
    int lying = 0;
    const auto look = [&](int netId, double x, double y, double upZ) {
        if (std::hypot(x - s.x, y - s.y) > kNearStart || tiltDegrees(upZ) <= kLyingOver) return;
        ++lying;
        char line[128];
        std::snprintf(line, sizeof line, "\ne2e:   %d at (%.1f %.1f) leaning %.0f degrees", netId, x, y,
                      tiltDegrees(upZ));
        list += line;
    };
    for (const GameState::OwnVehicle& v : s.announcedVehicles) look(v.netId, v.x, v.y, v.upZ);
    for (const GameState::ReplicaPlace& r : s.replicaPlaces) look(r.netId, r.x, r.y, r.upZ);
    std::fprintf(stderr, "e2e: the %s's vehicles lying over near its start: %d%s\n", who, lying,
                 list.c_str());
    std::fflush(stderr);
}

// The texts the info panel draws, " | " between them.
std::string panelText(const GameState& s) {
    std::string line;
    for (const std::string& text : s.infoPanelLines) line += (line.empty() ? "" : " | ") + text;
    return line;
}

// The order panel of the loading place where the station's truck starts,
// as the station draws it: "e2e: the <who>'s order panel: <text> | <text>
// ...", and its picture in the gallery.
Picture reportOrderPanel(GameDriver& driver, const char* who, const ScenarioArgs& args) {
    GameState s = driver.state();
    for (int k = 0; k < kPanelFrames && s.infoPanelLines.empty(); ++k) {
        driver.frames(1);
        s = driver.state();
    }
    std::fprintf(stderr, "e2e: the %s's order panel: %s\n", who, panelText(s).c_str());
    std::fflush(stderr);
    reportVehiclesLyingOver(s, who);
    return stationGallery(args, who).take(
        std::string(who) + "-order-panel",
        std::string("The ") + who + "'s order panel at the loading place where its truck starts");
}

// The station holds the buy key at its loading place, as a person does,
// until the load is aboard (at most kBuyFrames), and reports "e2e: the
// <who> took a load: N loads, the first paying $P, L of M kg aboard; its
// order panel: <texts>; its panel side changed in S of the picture" (the
// picture against `before`, the order panel's alone), and the picture.
void buyTheLoad(GameDriver& driver, const char* who, const ScenarioArgs& args, const Picture& before) {
    driver.keyDown(platform::kVkAdd);
    GameState s = driver.state();
    for (int k = 0; k < kBuyFrames && s.loads == 0; ++k) {
        driver.frames(1);
        s = driver.state();
    }
    driver.keyUp(platform::kVkAdd);
    driver.frames(2);
    s = driver.state();
    const Picture after = stationGallery(args, who).take(
        std::string(who) + "-after-the-buy-key",
        std::string("The ") + who + "'s panels after the buy key at its loading place: the load aboard");
    double changed = 0;
    if (!before.empty() && after.width == before.width && after.height == before.height) {
        const int w = after.width, h = after.height;
        const double area =
            (kPanelSide.right - kPanelSide.left) * w * (kPanelSide.bottom - kPanelSide.top) * h;
        changed = area > 0 ? differingPixels(before, after, kPanelSide) / area : 0;
    }
    std::fprintf(stderr,
                 "e2e: the %s took a load: %d loads, the first paying $%.0f, %.0f of %.0f kg aboard; its "
                 "order panel: %s; its panel side changed in %s of the picture\n",
                 who, s.loads, s.firstLoadPayment, s.loadMass, s.maxLoadMass, panelText(s).c_str(),
                 percentText(changed).c_str());
    std::fflush(stderr);
}

// Both stations drive straight on freely for `drive`, each at its own
// frame rate, then brake to a stop and write where their truck rests and
// how it stands (`ownRest`: "x y forward-x forward-y up-z"). Each then
// looks at its copy of the other's truck until it stands within kCopyReach
// of the other's resting place, facing and leaning as the truck does (at
// most kCopySettles), and reports "e2e: the <who>'s copy of the <other>'s
// truck after 10 s of driving: N m from the <other>'s own place (x y),
// facing F degrees and tilted T degrees off", and its frames meanwhile.
void driveFreely(GameDriver& driver, const char* who, const char* other, int othersTruck,
                 const TalkFolder& talk, const char* ownFree, const char* peerFree, const char* ownRest,
                 const char* peerRest, std::chrono::seconds drive) {
    talk.write(ownFree, "ready");
    waitForPeer(driver, std::string("the ") + other + "'s free drive",
                [&talk, peerFree](const GameState&) { return talk.exists(peerFree); });
    using Clock = std::chrono::steady_clock;
    double slowest = 0, total = 0;
    int frames = 0;
    const auto frame = [&driver, &slowest, &total, &frames] {
        const auto start = Clock::now();
        driver.frames(1);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        slowest = std::max(slowest, ms);
        total += ms;
        ++frames;
        return driver.state();
    };
    driver.keyDown(platform::kVkUp);
    const auto began = Clock::now();
    GameState s = driver.state();
    const GameState from = s;
    while (Clock::now() - began < drive) s = frame();
    driver.keyUp(platform::kVkUp);
    driver.keyDown(platform::kVkDown);
    const auto braking = Clock::now();
    while (std::fabs(s.speed) > kStopped && Clock::now() - braking < kStopPatience) s = frame();
    driver.keyUp(platform::kVkDown);
    for (int k = 0; k < 10; ++k) s = frame();
    char rest[128];
    std::snprintf(rest, sizeof rest, "%.4f %.4f %.5f %.5f %.5f\n", s.x, s.y, s.forwardX, s.forwardY, s.upZ);
    talk.write(ownRest, rest);
    std::fprintf(stderr, "e2e: the %s drove freely from (%.2f %.2f) to (%.2f %.2f), speed %.2f at rest\n",
                 who, from.x, from.y, s.x, s.y, s.speed);
    waitForPeer(driver, std::string("the ") + other + "'s resting place",
                [&talk, peerRest](const GameState&) { return talk.exists(peerRest); });
    double x = 0, y = 0, fx = 0, fy = 1, upZ = 1;
    driver.check(std::sscanf(talk.read(peerRest).c_str(), "%lf %lf %lf %lf %lf", &x, &y, &fx, &fy, &upZ) == 5,
                 std::string("the ") + other + "'s resting place does not read");
    const auto looking = Clock::now();
    double distance = 1e9, headingOff = 180, tiltOff = 180;
    for (;;) {
        s = frame();
        if (const GameState::ReplicaPlace* copy = copyOf(s, othersTruck)) {
            distance = std::hypot(copy->x - x, copy->y - y);
            headingOff = std::fabs(degreesBetween(copy->forwardX, copy->forwardY, fx, fy));
            tiltOff = std::fabs(tiltDegrees(copy->upZ) - tiltDegrees(upZ));
        }
        const bool settled = distance <= kCopyReach && headingOff <= kCopyTurn && tiltOff <= kCopyTilt;
        if (settled || Clock::now() - looking > kCopySettles) break;
    }
    std::fprintf(stderr,
                 "e2e: the %s's copy of the %s's truck after 10 s of driving: %.2f m from the %s's own place "
                 "(%.2f %.2f), facing %.1f degrees and tilted %.1f degrees off\n",
                 who, other, distance, other, x, y, headingOff, tiltOff);
    std::fprintf(stderr,
                 "e2e: the %s's frames while driving freely: %d, %.1f ms on average, the slowest %.0f ms\n",
                 who, frames, frames ? total / frames : 0.0, slowest);
    std::fflush(stderr);
}

// The share of the world part of the picture that one flat grey covers
// (the most common colour whose channels agree within a few steps):
// "e2e: <what>: grey 0x<colour> covers N % of the world".
void reportGreyShare(const char* what, const Picture& picture) {
    std::map<uint32_t, int> counts;
    int total = 0;
    const int top = static_cast<int>(picture.height * kWorldPart.top);
    const int bottom = static_cast<int>(picture.height * kWorldPart.bottom);
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const uint32_t c = picture.at(x, y);
            const int r = static_cast<int>(c >> 16) & 0xFF, g = static_cast<int>(c >> 8) & 0xFF,
                      b = static_cast<int>(c) & 0xFF;
            ++total;
            if (std::abs(r - g) <= kGreySpread && std::abs(g - b) <= kGreySpread) ++counts[c];
        }
    uint32_t grey = 0;
    int most = 0;
    for (const auto& [colour, n] : counts)
        if (n > most) {
            most = n;
            grey = colour;
        }
    std::fprintf(stderr, "e2e: %s: grey 0x%06x covers %.1f %% of the world\n", what, grey,
                 total ? 100.0 * most / total : 0.0);
    std::fflush(stderr);
}

// The guest in the world before the host's start, as a person sees it
// from the cab: its picture "guest-before-the-start" and "e2e: the guest
// before the start: ..." with what the picture shows; then the host is
// told to start ("guest-before-start").
void lookBeforeTheStart(GameDriver& driver, const TalkFolder& talk, const ScenarioArgs& args) {
    driver.waitFor(
        "the guest's truck before the start", [](const GameState& s) { return s.inWorld && s.hasTruck; },
        kTruckFrames);
    driver.frames(kBeforeStartFrames);
    const Picture picture =
        stationGallery(args, "guest")
            .take("guest-before-the-start", "The guest's world from its cab before the host's start");
    reportGreyShare("the guest before the start", picture);
    talk.write(kGuestBeforeStartFile, "looked");
}

void openMultiplayerPage(GameDriver& driver) {
    driver.waitFor(
        "the main menu", [](const GameState& s) { return s.screen == "main menu"; }, kMenuFrames);
    driver.clickControl(mainMenu(), kMenuMultiplayer);
    waitScreen(driver, "main menu/multiplayer");
}

GameState enterNetworkWorld(GameDriver& driver) {
    driver.waitFor(
        "the network world", [](const GameState& s) { return s.inWorld; }, kWorldFrames);
    const GameState s = driver.waitFor(
        "the station's truck", [](const GameState& s) { return s.inWorld && s.hasTruck; }, kTruckFrames);
    noteTime("in the world as role " + std::to_string(s.networkRole) + " at frame " +
             std::to_string(driver.frameCount()) + " after");
    std::fprintf(stderr, "e2e: the station's truck starts at x=%.2f y=%.2f in %s\n", s.x, s.y,
                 s.room.c_str());
    std::fflush(stderr);
    // The engine starts on its key.
    driver.press(platform::kVkSpace);
    return s;
}

// ---- the ball game ("MTB")

// The most frames a station drives for its goal (half a minute at least,
// each frame paced by kPeerPause): its ball lies 14 m ahead of it and its
// goal 46 m beyond the ball.
constexpr int kGoalFrames = 1500;
constexpr const char* kHostBallFile = "host-ball-done";
constexpr const char* kGuestBallFile = "guest-ball-done";
constexpr int kHostStation = 0, kGuestStation = 1;
// Frames (paced by kPeerPause) a station still waits for the other's
// counter once the other has said it is done.
constexpr int kFramesAfterPeerDone = 250;

bool ballWorld() {
    return networkWorldKind() == kWorldMtb;
}

double counterOf(const GameState& s, int station) {
    return station < static_cast<int>(s.scoreCounters.size()) ? s.scoreCounters[station] : 0;
}

// "e2e: the <who>'s score counters after <what>: <host> <guest>", then
// where its balls are.
void reportCounters(const char* who, const char* what, const GameState& s) {
    std::fprintf(stderr, "e2e: the %s's score counters after %s: %.0f %.0f\n", who, what,
                 counterOf(s, kHostStation), counterOf(s, kGuestStation));
    for (const GameState::BallPlace& b : s.balls)
        std::fprintf(stderr, "e2e:   a ball%s at (%.2f %.2f %.2f)\n", b.copy ? " (a copy)" : "", b.x, b.y,
                     b.z);
    std::fflush(stderr);
}

// The station drives straight on (the up key held) and pushes the ball
// in front of it into the goal in front of it, until its own counter
// rises (bounded: the test judges the report); then it waits, driving no
// more, until the other station's counter has risen here too or the other
// station is done, and opens the score panel (its key, F2) with the table
// of the stations' points, saving the picture.
void playBall(GameDriver& driver, const char* who, int own, int other, const TalkFolder& talk,
              const char* ownFile, const char* peerFile, Gallery& gallery) {
    reportCounters(who, "the drive's start", driver.state());
    driver.keyDown(platform::kVkUp);
    GameState s = driver.state();
    for (int k = 0; k < kGoalFrames && counterOf(s, own) <= 0; ++k) {
        driver.frames(1);
        s = driver.state();
        // Paced as the other station's frames are while it waits, so that
        // neither station takes the processor from the other. (The ball
        // world's runs step each frame by its own length, as a person's
        // game does: with a fixed step per frame the station whose frames
        // came slowly lived in slow motion, and its ball came to the other
        // station's truck slowed down.)
        std::this_thread::sleep_for(kPeerPause);
    }
    driver.keyUp(platform::kVkUp);
    std::fprintf(stderr, "e2e: the %s's truck at (%.2f %.2f) after its drive for a goal\n", who, s.x, s.y);
    reportCounters(who, "its own goal", s);
    talk.write(ownFile, "done");
    const auto patience = std::chrono::steady_clock::now() + kLookPatience;
    // The other station says it is done once its own counter has risen
    // there; its counter's message may still be on its way here, so the
    // wait goes on a while after that.
    int doneSeenAt = -1;
    for (int k = 0; k < kPeerFrames && counterOf(s, other) <= 0; ++k) {
        if (doneSeenAt < 0 && talk.exists(peerFile)) doneSeenAt = k;
        if (doneSeenAt >= 0 && k > std::max(50, doneSeenAt + kFramesAfterPeerDone)) break;
        if (std::chrono::steady_clock::now() > patience) break;
        driver.frames(1);
        s = driver.state();
        std::this_thread::sleep_for(kPeerPause);
    }
    reportCounters(who, "the other's goal", s);
    // A few frames for the other's last messages, then the score panel.
    driver.frames(10);
    driver.press(platform::kVkF1 + 1);
    s = driver.waitFor(
        "the score panel", [](const GameState& s) { return s.scorePanel; }, kScreenFrames);
    driver.frames(2);
    gallery.take(std::string(who) + "-score-panel",
                 std::string("The ") + who + "'s score panel in the ball world");
    std::string table;
    for (const GameState::ResultRow& row : s.resultTable)
        table += " " + row.name + "=" + std::to_string(static_cast<int>(row.value));
    std::fprintf(stderr, "e2e: the %s's result table (outcome %d):%s\n", who, s.resultOutcome, table.c_str());
    std::fflush(stderr);
    driver.press(platform::kVkF1 + 1);
    driver.frames(2);
    waitForPeer(
        driver, std::string("the other station's goal (") + peerFile + ")",
        [&talk, peerFile](const GameState&) { return talk.exists(peerFile); }, kPeerFrames, kLookPatience);
}

// The host's end of the game, seen on either station: the result screen of
// type 4 over the world, then the main menu.
void seeTheGameEnd(GameDriver& driver) {
    waitForPeer(
        driver, "the result screen of type 4",
        [](const GameState& s) { return s.resultType == kResultNetworkMainMenu; }, kResultFrames);
    noteTime("the result screen of type 4 at frame " + std::to_string(driver.frameCount()) + " after");
    // A result with a table (the ball world's) stands its full showing time
    // before the host moves on, longer than kResultFrames of a fast build.
    waitForPeer(
        driver, "the main menu after the result", [](const GameState& s) { return s.screen == "main menu"; },
        kPeerFrames);
    noteTime("the main menu at frame " + std::to_string(driver.frameCount()) + " after");
}

// What the station is told on the main menu after the game ended: "e2e:
// the <who> is told on the main menu: <message number> \"<text>\"" (0 and
// no text when no message popup is open), and its picture.
void reportMainMenuMessage(GameDriver& driver, const char* who, const ScenarioArgs& args) {
    GameState s = driver.state();
    for (int k = 0; k < kMessageFrames && s.popupMessage == 0; ++k) {
        driver.frames(1);
        s = driver.state();
    }
    const char* text = s.popupMessage == kMessageHostEnded ? messageText(kHostEndedText) : nullptr;
    std::fprintf(stderr, "e2e: the %s is told on the main menu: %d \"%s\"\n", who, s.popupMessage,
                 text ? text : "");
    std::fflush(stderr);
    stationGallery(args, who).take(std::string(who) + "-main-menu-after-the-game",
                                   std::string("The ") + who + "'s main menu after the host ended the game");
}

// The host's end of the game: the Esc menu's main-menu command ends it for
// every station, then Alt+F4.
void endTheGame(GameDriver& driver, const ScenarioArgs& args) {
    driver.press(platform::kVkEscape);
    waitScreen(driver, "esc menu");
    driver.clickControl(escMenu(), kEscMainMenu);
    seeTheGameEnd(driver);
    reportMainMenuMessage(driver, "host", args);
    driver.altF4();
}

// The other station is lost without a word (the test ends its process once
// this station has written `sawFile`, then writes `lostFile`): the station
// plays on alone in the world ("e2e: the <who> goes on without the <other>
// ...").
void goOnAlone(GameDriver& driver, const TalkFolder& talk, const char* who, const char* other,
               const char* sawFile, const char* lostFile) {
    talk.write(sawFile, "seen");
    waitForPeer(driver, std::string("the ") + other + "'s end",
                [&talk, lostFile](const GameState&) { return talk.exists(lostFile); });
    const GameState before = driver.state();
    const long firstFrame = driver.frameCount();
    const auto lost = std::chrono::steady_clock::now();
    for (int k = 0; k < kAloneFrames || std::chrono::steady_clock::now() - lost < kAloneWall; ++k) {
        driver.check(k < kPeerFrames, "the host's frames without the guest ran out");
        driver.frames(1);
    }
    const GameState after = driver.state();
    driver.check(after.inWorld && after.hasTruck, std::string("the ") + who + " left the world alone");
    std::fprintf(stderr,
                 "e2e: the %s goes on without the %s for %ld frames, its truck from (%.2f %.2f) to (%.2f "
                 "%.2f)\n",
                 who, other, driver.frameCount() - firstFrame, before.x, before.y, after.x, after.y);
    std::fflush(stderr);
}

}  // namespace

int hostScenario(GameDriver& driver, const ScenarioArgs& args) {
    const TalkFolder talk(args.text("talk", "."));
    openMultiplayerPage(driver);
    // Any free port: the guest is told the one the session took.
    setHostingPort(0);
    driver.clickControl(mainMenu()->page(kPageMultiplayer), kMultiplayerHost);
    waitScreen(driver, "main menu/host");
    driver.clickControl(mainMenu()->page(kPageHost), kHostWorldFirst + args.number("world", 0));
    stationGallery(args, "host")
        .take("host-page", "The host page: the worlds, the modes and the three sliders");
    driver.clickControl(mainMenu()->page(kPageHost), kHostNext);
    const GameState hosting = driver.waitFor(
        "the hosted session's port", [](const GameState& s) { return s.hostPort != 0; }, kScreenFrames);
    std::fprintf(stderr, "e2e: hosting port=%d\n", hosting.hostPort);
    std::fflush(stderr);

    PopupScreen* waiting = mainMenu()->popup(kPopupHosting);
    driver.check(waiting && waiting->isOpen(), "the host's waiting popup is not open");
    waitForPeer(driver, "the guest listed", [](const GameState&) {
        return frontEndHooks().stationCount && frontEndHooks().stationCount() >= 2;
    });
    driver.clickControl(waiting, kHostStartCommand);
    // The world starts under the connection screen, whose "start" begins
    // the game.
    waitScreen(driver, "connect", kWorldFrames);
    // The guest looks at its world before the start (bounded: a guest that
    // never gets there is the test's to judge).
    waitForPeer(
        driver, "the guest's look before the start",
        [&talk](const GameState&) { return talk.exists(kGuestBeforeStartFile); }, kPeerFrames,
        kBeforeStartPatience);
    driver.clickControl(inGameScreen(kScreenConnect), kConnectStart);
    const GameState start = enterNetworkWorld(driver);
    talk.write(kHostTruckFile, std::to_string(start.truckNetId));
    if (!ballWorld()) buyTheLoad(driver, "host", args, reportOrderPanel(driver, "host", args));

    driver.keyDown(platform::kVkUp);
    waitForPeer(driver, "the guest's truck's net id",
                [&talk](const GameState&) { return talk.number(kGuestTruckFile) != 0; });
    const int guestTruck = talk.number(kGuestTruckFile);
    OthersVehicles others(guestTruck);
    const GameState seen =
        waitForPeer(driver, "the guest's truck", [guestTruck, &others](const GameState& s) {
            others.look(s);
            return copyOf(s, guestTruck) != nullptr;
        });
    std::fprintf(stderr, "e2e: the host sees the guest's truck at (%.2f %.2f)\n", copyOf(seen, guestTruck)->x,
                 copyOf(seen, guestTruck)->y);
    if (args.number("lose", 0)) {
        goOnAlone(driver, talk, "host", "guest", kHostSawGuestFile, kGuestLostFile);
        driver.keyUp(platform::kVkUp);
        endTheGame(driver, args);
        return driver.finish(kQuitFrames);
    }

    // In step: one frame, its place written, the guest's answer awaited.
    for (int k = 1; !talk.exists(kGuestDoneFile); ++k) {
        driver.check(k <= kStepFrames,
                     "the guest was not done after " + std::to_string(kStepFrames) + " frames");
        driver.frames(1);
        const GameState s = driver.state();
        others.look(s);
        char line[96];
        std::snprintf(line, sizeof line, "%d %.4f %.4f\n", k, s.x, s.y);
        talk.append(kHostTrackFile, line);
        waitInStep(driver, "the guest's answer to frame " + std::to_string(k),
                   [&talk, k] { return talk.number(kGuestAckFile) >= k; });
    }
    driver.keyUp(platform::kVkUp);
    noteTime("the guest was done at frame " + std::to_string(driver.frameCount()) + " after");
    if (!ballWorld())
        driveFreely(driver, "host", "guest", guestTruck, talk, kHostFreeFile, kGuestFreeFile, kHostRestFile,
                    kGuestRestFile, freeDriveOf(args));
    if (ballWorld()) {
        Gallery& gallery = stationGallery(args, "host");
        playBall(driver, "host", kHostStation, kGuestStation, talk, kHostBallFile, kGuestBallFile, gallery);
    }
    lookUntilMoving(driver, others, "host", talk, kHostSawOthersFile, kGuestSawOthersFile, kHostVehiclesFile,
                    kGuestVehiclesFile);
    endTheGame(driver, args);
    return driver.finish(kQuitFrames);
}

int joinScenario(GameDriver& driver, const ScenarioArgs& args) {
    const TalkFolder talk(args.text("talk", "."));
    const int port = args.number("port", 0);
    driver.check(port > 0, "no port= to join");
    openMultiplayerPage(driver);
    driver.clickControl(mainMenu()->page(kPageMultiplayer), kMultiplayerJoin);
    PopupScreen* address = mainMenu()->popup(kPopupAddress);
    driver.check(address && address->isOpen(), "the address popup is not open");
    // The popup's field carries its accept command: a click gives it the
    // keyboard, Return accepts what was typed.
    const std::string typed = "127.0.0.1:" + std::to_string(port);
    driver.clickControl(address, kCommandAccept);
    driver.text(typed);
    driver.frames(1);
    driver.check(typed == address->address(),
                 "the address field holds \"" + std::string(address->address()) + "\"");
    stationGallery(args, "guest").take("join-box", "The join box with the host's address typed");
    driver.press(platform::kVkReturn);
    waitForPeer(driver, "the host's start",
                [](const GameState& s) { return s.screen == "loading" || s.inWorld; });
    lookBeforeTheStart(driver, talk, args);
    const GameState start = enterNetworkWorld(driver);
    talk.write(kGuestTruckFile, std::to_string(start.truckNetId));
    if (!ballWorld()) buyTheLoad(driver, "guest", args, reportOrderPanel(driver, "guest", args));

    waitForPeer(driver, "the host's truck's net id",
                [&talk](const GameState&) { return talk.number(kHostTruckFile) != 0; });
    const int hostTruck = talk.number(kHostTruckFile);
    OthersVehicles others(hostTruck);
    waitForPeer(driver, "the host's truck", [hostTruck, &others](const GameState& s) {
        others.look(s);
        return copyOf(s, hostTruck) != nullptr;
    });
    if (args.number("lose", 0)) {
        // Alone, the guest leaves through its Esc menu to the main menu.
        goOnAlone(driver, talk, "guest", "host", kGuestSawHostFile, kHostLostFile);
        driver.press(platform::kVkEscape);
        waitScreen(driver, "esc menu");
        driver.clickControl(escMenu(), kEscMainMenu);
        waitForPeer(
            driver, "the main menu", [](const GameState& s) { return s.screen == "main menu"; },
            kResultFrames);
        noteTime("the main menu at frame " + std::to_string(driver.frameCount()) + " after");
        driver.altF4();
        return driver.finish(kQuitFrames);
    }

    // In step: for each frame the host wrote, one frame here, the copy held
    // against the host's places of that frame and the two before.
    TrackPoint first;
    TrackPoint last;
    double farthest = 0;
    int latest = 0;
    for (int k = 1;; ++k) {
        std::vector<TrackPoint> track;
        waitInStep(driver, "the host's frame " + std::to_string(k), [&] {
            track = readTrack(talk);
            return !track.empty() && track.back().frame >= k;
        });
        driver.frames(1);
        const GameState s = driver.state();
        others.look(s);
        const GameState::ReplicaPlace* copy = copyOf(s, hostTruck);
        driver.check(copy != nullptr,
                     "the host's truck has no copy at the host's frame " + std::to_string(k));
        double nearest = 1e9;
        int late = 0;
        std::string places;
        for (auto p = track.rbegin(); p != track.rend() && p->frame >= k - kFramesLate; ++p) {
            const double d = std::hypot(copy->x - p->x, copy->y - p->y);
            if (d < nearest) {
                nearest = d;
                late = k - p->frame;
            }
            places += ' ';
            places +=
                std::to_string(p->frame) + ":(" + std::to_string(p->x) + " " + std::to_string(p->y) + ")";
        }
        driver.check(nearest <= kCopyReach, "at the host's frame " + std::to_string(k) + " the copy at (" +
                                                std::to_string(copy->x) + " " + std::to_string(copy->y) +
                                                ") is " + std::to_string(nearest) +
                                                " m from the host's last places" + places);
        farthest = std::max(farthest, nearest);
        latest = std::max(latest, late);
        if (k == 1) first = track.back();
        last = track.back();
        const bool done =
            k >= kComparedFrames && std::hypot(last.x - first.x, last.y - first.y) > kSeenMoving;
        // Done is written before the answer: the host reads it after the
        // answer.
        if (done) talk.write(kGuestDoneFile, "done");
        talk.write(kGuestAckFile, std::to_string(k));
        if (done) break;
    }
    std::fprintf(stderr,
                 "e2e: the guest sees the host's truck move from (%.2f %.2f) to (%.2f %.2f) in %d frames, "
                 "its copy at most %.2f m from the host's truck and at most %d frames late\n",
                 first.x, first.y, last.x, last.y, last.frame - first.frame + 1, farthest, latest);
    if (!ballWorld())
        driveFreely(driver, "guest", "host", hostTruck, talk, kGuestFreeFile, kHostFreeFile, kGuestRestFile,
                    kHostRestFile, freeDriveOf(args));
    if (ballWorld()) {
        Gallery& gallery = stationGallery(args, "guest");
        playBall(driver, "guest", kGuestStation, kHostStation, talk, kGuestBallFile, kHostBallFile, gallery);
    }
    lookUntilMoving(driver, others, "guest", talk, kGuestSawOthersFile, kHostSawOthersFile,
                    kGuestVehiclesFile, kHostVehiclesFile);
    seeTheGameEnd(driver);
    reportMainMenuMessage(driver, "guest", args);
    driver.altF4();
    return driver.finish(kQuitFrames);
}

}  // namespace e2e
