// GameDriver; see game_driver.h.
#include "e2e/driver/game_driver.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "engine/control_container.h"
#include "engine/display_device.h"
#include "engine/main_wnd.h"
#include "engine/view.h"
#include "game/wiring/game_app.h"
#include "game/world/game_world.h"
#include "platform/app.h"
#include "platform/clock.h"
#include "platform/gfx.h"
#include "platform/window_messages.h"
#include "viewer/viewer.h"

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

// The control with the command id below `container`, whose own top-left
// corner lies at (x, y) of the screen; `at` gets the control's middle.
bool findControl(const ControlContainer& container, int id, int x, int y, int* at) {
    // A screen's own controls come before the parts of a list or a slider
    // inside it (a scroll bar's start arrow is part 2, as Cancel is command 2).
    for (Control* child = container.firstChild(); child; child = child->nextSibling()) {
        if (child->id != id || child->disabled) continue;
        const int left = x + child->left, top = y + child->top;
        at[0] = left + (child->right - child->left) / 2;
        at[1] = top + (child->bottom - child->top) / 2;
        return true;
    }
    for (Control* child = container.firstChild(); child; child = child->nextSibling())
        if (child->isContainer() &&
            findControl(*static_cast<ControlContainer*>(child), id, x + child->left, y + child->top, at))
            return true;
    return false;
}

}  // namespace

GameDriver::GameDriver(GameApp& app) : app_(app) {}

bool GameDriver::frame() {
    // Set as each frame begins, so that the target keeps telling whether
    // the last frame was drawn until the next one, and a device made anew
    // meanwhile (a display switch) is told too.
    const bool unseen = unseen_ > 0 && seen_ == 0;
    if (d3dDevice) d3dDevice->setDiscardPixels(unseen);
    if (!platform::pumpMessages()) return false;
    if (!unseen) ++drawnFrames_;
    frameStartMs_ = platform::millisecondTimer();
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
    // On the wall clock a key moves when the driver moves it, as a person's
    // does. On a fixed step the frames stand for equal slices of the game's
    // time however long each took to draw, and a key moved between two
    // frames moved at the boundary of their slices: stamped at the start of
    // the span the driving controls count next, it counts for the whole of
    // that span, in the very next frame, and a key held for n frames steers
    // for n whole frames however the drawing fell on the timer. (Stamped
    // anywhere inside a span, it would count for a share of that span that
    // depends on how busy the machine was.)
    const GameWorld* world = app_.world();
    if (world && world->fixedStep > 0)
        window().injectKeyAt(scan, down, theViewer ? theViewer->key_span_from : frameStartMs_, alt);
    else
        window().injectKey(scan, down, alt);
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
    window().injectText(utf8);
}

platform::Window& GameDriver::window() {
    platform::Window* window = app_.mainWindow ? app_.mainWindow->window() : nullptr;
    if (!window) fail("the program has no main window");
    return *window;
}

void GameDriver::toWindowPixels(int& x, int& y) {
    // The game's pointer positions are in its logical client pixels; the
    // window lays that area onto its real pixels.
    platform::Window& w = window();
    const platform::Window::Rect r = w.logicalToReal();
    if (w.logicalWidth() <= 0 || w.logicalHeight() <= 0) return;
    x = r.x + (2 * x + 1) * r.w / (2 * w.logicalWidth());
    y = r.y + (2 * y + 1) * r.h / (2 * w.logicalHeight());
}

void GameDriver::mouseMove(int x, int y) {
    toWindowPixels(x, y);
    window().injectMouseMove(x, y);
}

void GameDriver::click(int x, int y, int button) {
    toWindowPixels(x, y);
    window().injectMouseMove(x, y);
    frames(1);
    window().injectMouseButton(button, true, x, y);
    frames(1);
    window().injectMouseButton(button, false, x, y);
    frames(1);
}

void GameDriver::clickControl(ScreenController* screen, int id) {
    if (!screen) fail("no screen to click control " + std::to_string(id) + " on");
    const SurfaceRect rect = screen->getSurfaceRect();
    int at[2] = {};
    if (!findControl(screen->panel, id, rect.left + screen->panel.left, rect.top + screen->panel.top, at))
        fail("the screen has no enabled control " + std::to_string(id));
    click(at[0], at[1]);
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

GameState GameDriver::waitForWithin(const std::string& what, const Condition& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    GameState now = state();
    while (!done(now)) {
        if (std::chrono::steady_clock::now() >= end)
            fail("waited " + std::to_string(static_cast<int>(seconds)) + " s for " + what);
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
