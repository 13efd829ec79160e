// Screen panels: window events become key, character, move and button calls
// with the pointer kept in panel coordinates and captured input routed to
// its holder.
#include "engine/screen_panel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/button.h"
#include "engine/tests/control_fakes.h"

namespace {

// Feeds ScreenPanel hand-made window messages and checks what its children hear and what
// handleEvent() returns. The listening control turns each call into a string, so routing,
// coordinates and the split between keys and characters can be compared as text. Pointer position,
// capture and hover are globals shared by the controls, so a test that captures the mouse has to
// let go of it, by releaseMouse() or by a button release, before normal routing resumes.
InputEvent event(uint16_t message, int x = 0, int y = 0, uint16_t key = 0) {
    InputEvent e;
    e.message = message;
    e.x = static_cast<int16_t>(x);
    e.y = static_cast<int16_t>(y);
    e.key = key;
    return e;
}

// A control that records the calls it receives.
struct Listener : Control {
    // An area reaching to 50 by 50 lets (10, 10) hit the control and (300, 300) miss it.
    Listener() : Control("", 0) {
        right = 50;
        bottom = 50;
    }
    int onKey(int key, int isCharacter) override {
        heard.push_back("key " + std::to_string(key) + " " + std::to_string(isCharacter));
        // 'k' alone counts as taken, with 12 in the low bits; other codes come back unchanged, so
        // the key table can tell a taken key from one passed through.
        return key == 'k' ? (kEventTaken | 12) : key;
    }
    int onMouseMove(int x, int y) override {
        heard.push_back("move " + std::to_string(x) + "," + std::to_string(y));
        return 1;
    }
    int onMouseButton(int message, int x, int y) override {
        heard.push_back("button " + std::to_string(message) + " " + std::to_string(x) + "," +
                        std::to_string(y));
        return message;
    }
    std::vector<std::string> heard;
};

class ScreenPanelTest : public ::testing::Test {
protected:
    fakes::ToolkitGuard toolkit;
    fakes::MeasuresGuard measures;
};

TEST_F(ScreenPanelTest, SetsTheDefaultFontsForLaterControls) {
    fakes::FakeFont first, second;
    ScreenPanel panel("", 0, fakes::asFont(first), 4);
    EXPECT_EQ(panel.font, fakes::asFont(first));
    EXPECT_EQ(panel.secondFont, fakes::asFont(first));  // null second font: the first
    ScreenPanel placed("", 0, fakes::asFont(first), 4, 1, 2, 300, 200, fakes::asFont(second));
    EXPECT_EQ(placed.right, 300);
    // Gets no fonts of its own: it picks up the defaults left by the panel constructed last, here
    // the one with two different fonts.
    Control later("", 0);
    EXPECT_EQ(later.font, fakes::asFont(first));
    EXPECT_EQ(later.secondFont, fakes::asFont(second));
}

TEST_F(ScreenPanelTest, KeysAndCharacters) {
    ScreenPanel panel("", 0, nullptr, 4);
    auto* listener = panel.addChild(std::make_unique<Listener>());
    // Key-down messages arrive with 0 as the second number and typed characters with 1. An Esc
    // that no control takes gives kEscapeNotTaken instead of its code 27.
    struct {
        uint16_t message;
        uint16_t key;
        int result;
        const char* heard;  // null: nothing reaches the control
    } cases[] = {
        {0x100, 27, kEscapeNotTaken, "key 27 0"},
        {0x100, 'k', kEventTaken | 12, "key 107 0"},
        {0x100, 65, 65, "key 65 0"},
        {0x102, 27, 0, nullptr},   // a typed Esc is dropped
        {0x102, 13, 13, nullptr},  // control characters are not typed
        {0x102, 'a', 'a', "key 97 1"},
        {0x101, 65, 0, nullptr},  // key releases are not handled
        {0x203, 0, 0, nullptr},   // nor double clicks
    };
    for (const auto& t : cases) {
        listener->heard.clear();
        EXPECT_EQ(panel.handleEvent(event(t.message, 0, 0, t.key)), t.result) << t.message << " " << t.key;
        if (t.heard) {
            EXPECT_EQ(listener->heard, std::vector<std::string>{t.heard});
        } else {
            EXPECT_TRUE(listener->heard.empty()) << t.message << " " << t.key;
        }
    }
}

TEST_F(ScreenPanelTest, CapturedInputGoesToTheCaptorWithItsOffset) {
    ScreenPanel panel("", 0, nullptr, 4);
    auto* column = panel.addChild(std::make_unique<ControlColumn>());
    column->left = 100;
    column->top = 80;
    auto* listener = column->addChild(std::make_unique<Listener>());
    // The pointer at (130, 90) is (30, 10) in the column.
    EXPECT_EQ(panel.handleEvent(event(0x200, 130, 90)), 0);
    EXPECT_EQ(listener->heard.back(), "move 30,10");
    EXPECT_EQ(lastPointerX, 130);
    // The pointer is at (130, 90) in the panel and (30, 10) in the listener. The difference, (100,
    // 80), is what later positions are reduced by, so (400, 300) becomes (300, 220).
    captureMouse(listener, 30, 10);
    // Far outside the column: the captor still hears it, in its own terms.
    panel.handleEvent(event(0x200, 400, 300));
    EXPECT_EQ(listener->heard.back(), "move 300,220");
    panel.handleEvent(event(0x202, 5, 6));
    // 514 is 0x202. Positions left of or above the captor come out negative: 5 - 100 = -95 and 6 -
    // 80 = -74.
    EXPECT_EQ(listener->heard.back(), "button 514 -95,-74");
    releaseMouse();
    EXPECT_EQ(panel.handleEvent(event(0x201, 130, 90)), 0x201);
    EXPECT_EQ(listener->heard.back(), "button 513 30,10");
}

TEST_F(ScreenPanelTest, LeavingEveryControlTellsTheHoverCallback) {
    // Static, so the lambda can reach it without a capture. It also outlives the test body, hence
    // the clear().
    static std::vector<std::pair<ControlContainer*, Control*>> seen;
    seen.clear();
    hoverCallback = [](ControlContainer* container, Control* child) { seen.push_back({container, child}); };
    ScreenPanel panel("", 0, nullptr, 4);
    auto* listener = panel.addChild(std::make_unique<Listener>());
    panel.handleEvent(event(0x200, 10, 10));
    EXPECT_EQ(hoveredControl, listener);
    panel.handleEvent(event(0x200, 300, 300));
    EXPECT_EQ(hoveredControl, nullptr);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].second, listener);
    // Leaving for empty space is reported as a pair of nulls, not as the control that was left.
    EXPECT_EQ(seen[1].first, nullptr);
    EXPECT_EQ(seen[1].second, nullptr);
    // Back on the control: entered again.
    panel.handleEvent(event(0x200, 10, 10));
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(ScreenPanelTest, APressAndReleaseOnAButtonIssueItsCommand) {
    ScreenPanel panel("", 0, nullptr, 4);
    auto* quit = panel.addChild(std::make_unique<Button>("QUIT", kControlFill, 4));
    quit->left = 10;
    quit->right = 40;
    quit->bottom = 20;
    EXPECT_EQ(panel.handleEvent(event(0x200, 20, 10)), 0);
    // The command number 4 sits in the low bits of both results, combined with 0xC000 on the press
    // and with kEventTaken on the release.
    EXPECT_EQ(panel.handleEvent(event(0x201, 20, 10)), 4 | 0xC000);
    // Because of this capture the button still hears the move to x = 200, far beyond its right
    // edge at 40, and can drop its pressed look.
    EXPECT_EQ(capturedControl, quit);
    // Moving off and back shows and hides the pressed look.
    panel.handleEvent(event(0x200, 200, 10));
    EXPECT_EQ(quit->stateFlags & kControlPressed, 0u);
    panel.handleEvent(event(0x200, 21, 10));
    EXPECT_EQ(quit->stateFlags & kControlPressed, kControlPressed);
    EXPECT_EQ(panel.handleEvent(event(0x202, 21, 10)), 4 | kEventTaken);
    EXPECT_EQ(capturedControl, nullptr);
}

}  // namespace
