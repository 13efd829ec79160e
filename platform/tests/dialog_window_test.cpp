// The standalone message box on a screen of the test's own, as the game
// shows it: another program's window has the keyboard and no window manager
// hands it over. Return, Escape and a click on OK each answer the box, and
// the box leaves the screen with its answer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "platform/dialog.h"
#include "testkit/x_display.h"

namespace {

constexpr const char* kBoxTitle = "Statistic";

// Polls `done` for up to `seconds`.
template <typename Done>
bool within(double seconds, Done done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The test's display, ended before the process ends on a failure: its
// server would otherwise keep the test's output open and the test waiting.
std::optional<testkit::XDisplay>& screen() {
    static std::optional<testkit::XDisplay> display;
    return display;
}

[[noreturn]] void failWith(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    screen().reset();
    std::_Exit(1);
}

// Runs in a process of its own: GTK starts once a process, on the display
// the process first asks with.
void answerTheBoxEachWay() {
    {
        const testkit::XDisplay& display = screen().emplace();
        if (display.name().empty()) failWith("Xvfb did not start");
        setenv("DISPLAY", display.name().c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("ROVAN_HEADLESS");
        display.tool("xlogo -geometry 200x200+700+500 >/dev/null 2>&1 &");
        std::string other;
        if (!within(10, [&] { return !(other = display.window("xlogo")).empty(); }))
            failWith("the other program's window did not appear");

        for (const std::string way : {"Return", "Escape", "click"}) {
            // The keyboard is with the other program's window, the pointer
            // rests on it.
            display.tool("xdotool windowfocus --sync " + other + " mousemove --window " + other + " 100 100");
            std::atomic<bool> answered{false};
            std::thread hand([&] {
                std::string box;
                if (!within(10, [&] { return !(box = display.window(kBoxTitle)).empty(); }))
                    failWith("the box did not appear");
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                if (way == "click") {
                    const std::string size = display.tool("xdotool getwindowgeometry --shell " + box);
                    const size_t w = size.find("WIDTH="), h = size.find("HEIGHT=");
                    if (w == std::string::npos || h == std::string::npos) failWith("the box has no size");
                    const int width = std::atoi(size.c_str() + w + 6),
                              height = std::atoi(size.c_str() + h + 7);
                    // OK spans the foot of the box.
                    display.click(box, width / 2, height - 16);
                } else {
                    display.tool("xdotool key " + way);
                }
                if (!within(5, [&] { return answered.load(); })) failWith("the box took no " + way);
            });
            if (!platform::showStandaloneMessage(kBoxTitle, "length frame : 1.0\n\tscene : 0.5"))
                failWith("no box was shown");
            answered = true;
            hand.join();
            // No GTK loop runs after the answer, as in the game.
            if (!within(3, [&] { return display.window(kBoxTitle).empty(); }))
                failWith("the box stayed on the screen after " + way);
        }
    }
    screen().reset();
    // Without the exit handlers: GTK keeps what it started with until the
    // process ends, which the leak checker would count against the test.
    std::_Exit(0);
}

TEST(DialogWindow, TheStandaloneBoxTakesKeysAndClicksAndLeavesTheScreen) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(answerTheBoxEachWay(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
