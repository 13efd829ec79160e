// GameDriver; see game_driver.h.
#include "e2e/driver/game_driver.h"

#include <unistd.h>

#include <cstdio>

#include "engine/main_wnd.h"
#include "game/game_app.h"
#include "platform/app.h"
#include "platform/window_messages.h"

namespace e2e {

namespace {

// The states a failed wait lists.
constexpr size_t kRecentStates = 6;
// The highest scan code the platform layer translates.
constexpr int kScanCodeLimit = 512;

// The scan code whose virtual key is `virtualKey` (the platform injects by
// scan code so that an injected key takes the same translation as a real
// one); 0 when no key has it.
int scanCodeOf(uint32_t virtualKey) {
    for (int scan = 1; scan < kScanCodeLimit; ++scan)
        if (platform::virtualKeyOfScanCode(scan) == virtualKey) return scan;
    return 0;
}

}  // namespace

GameDriver::GameDriver(GameApp& app) : app_(app) {}

bool GameDriver::frame() {
    if (!platform::pumpMessages()) return false;
    app_.OnIdle(frames_++);
    return !platform::quitPosted();
}

void GameDriver::frames(int count) {
    for (int k = 0; k < count; ++k)
        if (!frame()) fail("the program quit during " + std::to_string(count) + " frames");
}

void GameDriver::injectKey(uint32_t virtualKey, bool down, bool alt) {
    const int scan = scanCodeOf(virtualKey);
    if (scan == 0) fail("no key has the virtual key " + std::to_string(virtualKey));
    platform::Window* window = app_.mainWindow ? app_.mainWindow->window() : nullptr;
    if (!window) fail("the program has no main window");
    window->injectKey(scan, down, alt);
}

void GameDriver::keyDown(uint32_t virtualKey) {
    injectKey(virtualKey, true);
}

void GameDriver::keyUp(uint32_t virtualKey) {
    injectKey(virtualKey, false);
}

void GameDriver::press(uint32_t virtualKey) {
    keyDown(virtualKey);
    frames(1);
    keyUp(virtualKey);
    frames(1);
}

void GameDriver::hold(uint32_t virtualKey, int frameCount) {
    keyDown(virtualKey);
    frames(frameCount);
    keyUp(virtualKey);
}

void GameDriver::altF4() {
    injectKey(platform::kVkMenu, true, true);
    injectKey(platform::kVkF4, true, true);
    injectKey(platform::kVkF4, false, true);
    injectKey(platform::kVkMenu, false);
}

void GameDriver::text(const std::string& utf8) {
    if (app_.mainWindow && app_.mainWindow->window()) app_.mainWindow->window()->injectText(utf8);
}

void GameDriver::mouseMove(int x, int y) {
    if (app_.mainWindow && app_.mainWindow->window()) app_.mainWindow->window()->injectMouseMove(x, y);
}

void GameDriver::click(int x, int y, int button) {
    platform::Window* window = app_.mainWindow ? app_.mainWindow->window() : nullptr;
    if (!window) fail("the program has no main window");
    window->injectMouseMove(x, y);
    window->injectMouseButton(button, true, x, y);
    frames(1);
    window->injectMouseButton(button, false, x, y);
    frames(1);
}

GameState GameDriver::state() {
    GameState now = readGameState(app_, frames_);
    remember(now);
    return now;
}

void GameDriver::remember(const GameState& state) {
    if (!recent_.empty() && recent_.back().frame == state.frame) recent_.pop_back();
    recent_.push_back(state);
    while (recent_.size() > kRecentStates) recent_.pop_front();
}

GameState GameDriver::waitFor(const std::string& what, const Condition& done, int frameLimit) {
    GameState now = state();
    for (int k = 0; !done(now); ++k) {
        if (k >= frameLimit) fail("waited " + std::to_string(frameLimit) + " frames for " + what);
        if (!frame()) fail("the program quit while waiting for " + what);
        now = state();
    }
    return now;
}

int GameDriver::finish(int frameLimit) {
    for (int k = 0; k < frameLimit && frame(); ++k) {
    }
    if (!platform::quitPosted())
        fail("the program did not quit within " + std::to_string(frameLimit) + " frames");
    // With the quit posted the loop ends at once with its code.
    return platform::runMessageLoop(nullptr);
}

void GameDriver::fail(const std::string& reason) {
    std::fprintf(stderr, "e2e: FAILED: %s\n", reason.c_str());
    for (const GameState& s : recent_) std::fprintf(stderr, "e2e:   %s\n", s.describe().c_str());
    std::fflush(stderr);
    _exit(kExitScenarioFailed);
}

void GameDriver::check(bool condition, const std::string& reason) {
    if (!condition) fail(reason);
}

}  // namespace e2e
