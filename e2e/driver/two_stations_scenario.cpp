// Two stations through the game's own menus, each a process of the driver.
// "host": Multiplayer -> Host -> "MENV" -> next on any free port (written
// to the standard error as "e2e: hosting port=<n>"), the guest awaited in
// the station list, the host's start; in the world the host drives until
// it sees the guest's truck as a copy and the guest has reported, by the
// file "done=<path>", that it saw the host's truck move. "join":
// Multiplayer -> Join, "127.0.0.1:<port>" typed, the host's start awaited;
// in the world the guest waits for the host's truck as a copy moving, then
// writes the file. Both end on Alt+F4.
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

#include "e2e/driver/scenarios.h"
#include "game/front_end_hooks.h"
#include "game/front_end_network.h"
#include "game/host_screen.h"
#include "game/main_menu_screen.h"
#include "game/multiplayer_screen.h"
#include "game/popup_screen.h"
#include "platform/window_messages.h"

namespace e2e {

namespace {

constexpr int kMenuFrames = 600;
constexpr int kScreenFrames = 20;
constexpr int kWorldFrames = 3000;
constexpr int kTruckFrames = 200;
constexpr int kQuitFrames = 20;
// Waits on the other station: frames paced by kPeerPause, so the limit is
// about kPeerFrames × kPeerPause of the other process's time at least.
constexpr int kPeerFrames = 3000;
constexpr auto kPeerPause = std::chrono::milliseconds(20);
// The host's truck seen moving by more than this (metres).
constexpr double kSeenMoving = 1.0;

GameState waitScreen(GameDriver& driver, const std::string& screen, int limit = kScreenFrames) {
    return driver.waitFor(
        "the screen \"" + screen + "\"", [screen](const GameState& s) { return s.screen == screen; }, limit);
}

// A wait on the other process: each frame that does not find `done` gives
// it a little time.
GameState waitForPeer(GameDriver& driver, const std::string& what, const GameDriver::Condition& done) {
    return driver.waitFor(
        what,
        [&done](const GameState& s) {
            if (done(s)) return true;
            std::this_thread::sleep_for(kPeerPause);
            return false;
        },
        kPeerFrames);
}

bool fileExists(const std::string& path) {
    return !path.empty() && access(path.c_str(), F_OK) == 0;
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
    // The engine starts on its key.
    driver.press(platform::kVkSpace);
    return s;
}

}  // namespace

int hostScenario(GameDriver& driver, const ScenarioArgs& args) {
    const std::string done = args.text("done");
    openMultiplayerPage(driver);
    // Any free port: the game has no setting for it; the guest is told it.
    setHostingPort(0);
    driver.clickControl(mainMenu()->page(kPageMultiplayer), kMultiplayerHost);
    waitScreen(driver, "main menu/host");
    driver.clickControl(mainMenu()->page(kPageHost), kHostWorldFirst);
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
    enterNetworkWorld(driver);

    driver.keyDown(platform::kVkUp);
    const GameState seen =
        waitForPeer(driver, "the guest's truck", [](const GameState& s) { return s.replicas > 0; });
    std::fprintf(stderr, "e2e: the host sees the guest's truck at (%.2f %.2f)\n", seen.replicaX,
                 seen.replicaY);
    waitForPeer(driver, "the guest's report", [&done](const GameState&) { return fileExists(done); });
    driver.keyUp(platform::kVkUp);
    driver.frames(1);
    noteTime("the guest reported at frame " + std::to_string(driver.frameCount()) + " after");
    driver.altF4();
    return driver.finish(kQuitFrames);
}

int joinScenario(GameDriver& driver, const ScenarioArgs& args) {
    const std::string done = args.text("done");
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
    driver.press(platform::kVkReturn);
    waitForPeer(driver, "the host's start",
                [](const GameState& s) { return s.screen == "loading" || s.inWorld; });
    enterNetworkWorld(driver);

    const GameState first =
        waitForPeer(driver, "the host's truck", [](const GameState& s) { return s.replicas > 0; });
    const GameState moved = waitForPeer(driver, "the host's truck moving", [&first](const GameState& s) {
        return s.replicas > 0 &&
               std::hypot(s.replicaX - first.replicaX, s.replicaY - first.replicaY) > kSeenMoving;
    });
    std::fprintf(stderr, "e2e: the guest sees the host's truck move from (%.2f %.2f) to (%.2f %.2f)\n",
                 first.replicaX, first.replicaY, moved.replicaX, moved.replicaY);
    if (std::FILE* f = std::fopen(done.c_str(), "w")) std::fclose(f);
    noteTime("reported at frame " + std::to_string(driver.frameCount()) + " after");
    driver.altF4();
    return driver.finish(kQuitFrames);
}

}  // namespace e2e
