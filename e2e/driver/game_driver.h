// GameDriver: runs the game application frame by frame as its message loop
// would, and between frames feeds it input through the main window's event
// injection (the same road a real key or mouse event takes) and waits on
// what the game's own interfaces report. A wait that runs past its frame
// limit ends the process with a failure that lists the last states read.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "e2e/driver/game_probe.h"

class GameApp;
class ScreenController;
namespace platform {
class Window;
}

namespace e2e {

// Exit codes of the driver beside the game's own.
constexpr int kExitScenarioFailed = 3;
constexpr int kExitWallClock = 124;

class GameDriver {
public:
    explicit GameDriver(GameApp& app);

    // One frame: the waiting window events are delivered, then the
    // application's idle frame runs. False once the program has posted its
    // quit (no frame then runs).
    bool frame();
    // `count` frames; fails when the program quits meanwhile.
    void frames(int count);
    long frameCount() const { return frames_; }
    // The frames whose pixels were drawn (not run unseen), for the run's
    // timings: drawing on the software GL is most of a drawn frame's cost.
    long drawnFrameCount() const { return drawnFrames_; }

    // Input by virtual key (the Windows numbers of platform/window_messages.h).
    void keyDown(uint32_t virtualKey);
    void keyUp(uint32_t virtualKey);
    // Down, one frame, up, one frame.
    void press(uint32_t virtualKey);
    void hold(uint32_t virtualKey, int frameCount);
    void altF4();
    void text(const std::string& utf8);
    // Pointer input in the game's logical client pixels.
    void mouseMove(int x, int y);
    // A move to (x, y), then button down and up, with a frame after each;
    // 1 left, 3 right.
    void click(int x, int y, int button = 1);
    // Clicks the middle of the screen's control that carries the command
    // id, found in the screen's own control tree as a player finds it on
    // the screen; fails when the screen has none.
    void clickControl(ScreenController* screen, int id);

    // Runs frames until `done` holds for the state read after a frame, at
    // most `frameLimit` frames; past the limit the scenario fails.
    using Condition = std::function<bool(const GameState&)>;
    GameState waitFor(const std::string& what, const Condition& done, int frameLimit);
    // As waitFor, for what comes on the wall clock (a clip plays in real
    // time): however fast the frames run, the wait lasts up to `seconds`.
    GameState waitForWithin(const std::string& what, const Condition& done, double seconds);
    GameState state();

    // Runs frames until the program quits (at most `frameLimit`); the code
    // its message loop ends with.
    int finish(int frameLimit);

    // Ends the process: the reason and the last states read to the standard
    // error, exit code kExitScenarioFailed.
    [[noreturn]] void fail(const std::string& reason);
    // Fails with `reason` unless `condition` holds.
    void check(bool condition, const std::string& reason);

    GameApp& app() { return app_; }

private:
    // How many scopes of each kind live (below); read as each frame begins.
    int unseen_ = 0;
    int seen_ = 0;

    // A scope that counts itself in one of the counters above.
    template <int GameDriver::*Count>
    class CountedScope {
    public:
        explicit CountedScope(GameDriver& driver) : driver_(driver) { ++(driver_.*Count); }
        ~CountedScope() { --(driver_.*Count); }
        CountedScope(const CountedScope&) = delete;
        CountedScope& operator=(const CountedScope&) = delete;

    private:
        GameDriver& driver_;
    };

public:
    // While one lives, the frames run as always but the GL device puts none
    // of their pixels on its target (platform::GfxDevice::setDiscardPixels):
    // for the long stretches of a drive that nobody looks at, where
    // rasterising on the software GL is most of a frame's cost. The frame
    // after the last one ends is drawn whole; a picture read before that
    // fails the scenario (readPicture). The software renderer, the game's
    // own, draws on.
    using UnseenFrames = CountedScope<&GameDriver::unseen_>;
    // While one lives every frame is drawn, UnseenFrames or not: for a
    // stretch (a drive) whose frames a scenario may take a picture of at a
    // moment only a frame's state tells.
    using SeenFrames = CountedScope<&GameDriver::seen_>;

private:
    void remember(const GameState& state);
    platform::Window& window();
    void toWindowPixels(int& x, int& y);
    void injectKey(uint32_t virtualKey, bool down, bool alt = false);

    GameApp& app_;
    long frames_ = 0;
    long drawnFrames_ = 0;
    // The millisecond timer as the last frame began (platform/clock.h).
    uint32_t frameStartMs_ = 0;
    std::deque<GameState> recent_;
};

}  // namespace e2e
