// The main window's translation of system events into window messages, the
// message loop and the headless message box.
#include "platform/app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <vector>

#include "platform/clock.h"
#include "platform/text.h"
#include "platform/window_messages.h"

namespace platform {
namespace {

// USB HID usage numbers of a few keys.
constexpr int kScanA = 4;
constexpr int kScan1 = 30;
constexpr int kScanReturn = 40;
constexpr int kScanEscape = 41;
constexpr int kScanBackspace = 42;
constexpr int kScanF1 = 58;
constexpr int kScanF4 = 61;
constexpr int kScanF10 = 67;
constexpr int kScanPause = 72;
constexpr int kScanKp1 = 89;
constexpr int kScanLeftAlt = 226;
constexpr int kScanLeftShift = 225;

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        clearQuitMessage();
        WindowSpec spec;
        spec.width = 320;
        spec.height = 200;
        window = Window::create(spec);
        ASSERT_NE(window, nullptr) << lastError();
        window->setHandler([this](const WindowMessage& m) { got.push_back(m); });
    }
    void TearDown() override { window.reset(); }

    std::unique_ptr<Window> window;
    std::vector<WindowMessage> got;
};

TEST(VirtualKeyTable, CoversTheKeyboard) {
    struct Case {
        int scan;
        bool numLock;
        uint32_t vk;
    } cases[] = {
        {kScanA, true, kVkA},
        {29, true, kVkA + 25},
        {kScan1, true, kVk0 + 1},
        {39, true, kVk0},
        {kScanF1, true, kVkF1},
        {69, true, kVkF1 + 11},
        {104, true, kVkF1 + 12},
        {kScanReturn, true, kVkReturn},
        {88, true, kVkReturn},
        {kScanPause, true, kVkPause},
        {kScanKp1, true, kVkNumpad0 + 1},
        {kScanKp1, false, kVkEnd},
        {98, true, kVkNumpad0},
        {98, false, kVkInsert},
        {99, false, kVkDelete},
        {kScanLeftAlt, true, kVkMenu},
        {230, true, kVkMenu},
        {kScanLeftShift, true, kVkShift},
        {229, true, kVkShift},
        {224, true, kVkControl},
        {51, true, kVkOem1},
        {53, true, kVkOem3},
        {100, true, kVkOem102},
        {80, true, kVkLeft},
        {75, true, kVkPrior},
        {78, true, kVkNext},
        {0, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(virtualKeyOfScanCode(c.scan, c.numLock), c.vk)
            << "scan " << c.scan << " numlock " << c.numLock;
    // Every letter and digit key has its own code.
    for (int s = 4; s <= 39; ++s) EXPECT_NE(virtualKeyOfScanCode(s), 0u) << s;
}

TEST_F(AppTest, KeysArriveInOrderWithCharacters) {
    window->injectKey(kScanA, true);
    window->injectText("a");
    window->injectKey(kScanA, false);
    window->injectKey(kScanBackspace, true);
    window->injectKey(kScanEscape, true);
    ASSERT_TRUE(pumpMessages());
    ASSERT_EQ(got.size(), 7u);
    EXPECT_EQ(got[0].message, kWmKeyDown);
    EXPECT_EQ(got[0].wParam, kVkA);
    EXPECT_EQ(got[1].message, kWmChar);
    EXPECT_EQ(got[1].wParam, uint32_t{'a'});
    EXPECT_EQ(got[2].message, kWmKeyUp);
    EXPECT_EQ(got[3].wParam, kVkBack);
    EXPECT_EQ(got[4].message, kWmChar);
    EXPECT_EQ(got[4].wParam, 8u);
    EXPECT_EQ(got[5].wParam, kVkEscape);
    EXPECT_EQ(got[6].wParam, 27u);
}

// A key event carries when the key moved: now for a plain one, the given
// moment for one injected with its time, however long it waited in the queue.
TEST_F(AppTest, AKeyMessageCarriesWhenTheKeyMoved) {
    const uint32_t before = millisecondTimer();
    window->injectKey(kScanA, true);
    const uint32_t earlier = before - 250;
    window->injectKeyAt(kScanA, false, earlier);
    const uint32_t injected = millisecondTimer();
    sleepMilliseconds(30);
    ASSERT_TRUE(pumpMessages());
    ASSERT_EQ(got.size(), 2u);
    // SDL's millisecond stamp and the timer each round down: a millisecond
    // or two either way.
    EXPECT_GE(static_cast<int32_t>(got[0].time - before), -2);
    EXPECT_LE(static_cast<int32_t>(got[0].time - injected), 2) << "stamped when injected, not when read";
    EXPECT_EQ(got[1].message, kWmKeyUp);
    EXPECT_LE(std::abs(static_cast<int32_t>(got[1].time - earlier)), 2);
}

TEST_F(AppTest, TextArrivesAsWindows1251Characters) {
    window->injectText("Жa");
    ASSERT_TRUE(pumpMessages());
    const std::string expected = utf8ToCp1251("Жa");
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].message, kWmChar);
        EXPECT_EQ(got[i].wParam, static_cast<unsigned char>(expected[i]));
    }
    EXPECT_EQ(got[0].wParam, 0xC6u);
}

// A character the game's texts cannot hold is not typed: a name typed in
// another script never becomes question marks the person did not type.
TEST_F(AppTest, CharactersOutsideWindows1251AreNotTyped) {
    window->injectText("G\xE6\x97\xA5\xD0\x96?");  // "G", a CJK character, "Ж", "?"
    ASSERT_TRUE(pumpMessages());
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].wParam, uint32_t{'G'});
    EXPECT_EQ(got[1].wParam, 0xC6u);
    EXPECT_EQ(got[2].wParam, uint32_t{'?'});
}

TEST_F(AppTest, AltF4IsOnlyASystemKey) {
    window->injectKey(kScanLeftAlt, true, true);
    window->injectKey(kScanF4, true, true);
    window->injectKey(kScanF4, false, true);
    window->injectKey(kScanF10, true);
    ASSERT_TRUE(pumpMessages());
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].message, kWmSysKeyDown);
    EXPECT_EQ(got[0].wParam, kVkMenu);
    EXPECT_EQ(got[1].message, kWmSysKeyDown);
    EXPECT_EQ(got[1].wParam, kVkF4);
    EXPECT_EQ(got[2].message, kWmSysKeyUp);
    EXPECT_EQ(got[3].message, kWmSysKeyDown);
    EXPECT_EQ(got[3].wParam, kVkF10);
    EXPECT_FALSE(window->destroyed());
    EXPECT_FALSE(quitPosted());
}

TEST_F(AppTest, MouseEventsInLogicalPixels) {
    window->injectMouseMove(10, 20);
    window->injectMouseButton(1, true, 11, 21);
    window->injectMouseButton(1, false, 11, 21);
    window->injectMouseButton(1, true, 11, 21, 2);
    window->injectMouseButton(3, true, 12, 22);
    window->injectMouseButton(3, false, 12, 22);
    ASSERT_TRUE(pumpMessages());
    ASSERT_EQ(got.size(), 6u);
    const uint32_t expected[] = {kWmMouseMove,     kWmLButtonDown, kWmLButtonUp,
                                 kWmLButtonDblClk, kWmRButtonDown, kWmRButtonUp};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(got[i].message, expected[i]) << i;
    EXPECT_EQ(got[0].x, 10);
    EXPECT_EQ(got[0].y, 20);
    EXPECT_EQ(got[5].x, 12);

    // A 160 × 100 logical client stretched over the 320 × 200 window.
    got.clear();
    window->setLogicalClient(160, 100, ClientScaling::Stretch);
    window->injectMouseMove(100, 50);
    ASSERT_TRUE(pumpMessages());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].x, 50);
    EXPECT_EQ(got[0].y, 25);

    // Letterboxed: a 100 × 100 client in the middle of the 320 × 200 window.
    got.clear();
    window->setLogicalClient(100, 100, ClientScaling::Letterbox);
    Window::Rect r = window->logicalToReal();
    EXPECT_EQ(r.x, 60);
    EXPECT_EQ(r.w, 200);
    window->injectMouseMove(160, 100);
    ASSERT_TRUE(pumpMessages());
    EXPECT_EQ(got[0].x, 50);
    EXPECT_EQ(got[0].y, 50);
}

TEST_F(AppTest, WindowEventsAndPostedMessages) {
    window->injectFocus(false);
    window->injectFocus(true);
    window->injectResize(400, 300);
    window->postMessage(WindowMessage{kWmUser + 100, 7, -3, 0, 0});
    window->injectClose();
    ASSERT_TRUE(pumpMessages());
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].message, kWmActivateApp);
    EXPECT_EQ(got[0].wParam, 0u);
    EXPECT_EQ(got[1].wParam, 1u);
    EXPECT_EQ(got[2].message, kWmSize);
    EXPECT_EQ(got[2].x, 400);
    EXPECT_EQ(got[2].y, 300);
    EXPECT_EQ(got[3].message, kWmUser + 100);
    EXPECT_EQ(got[3].wParam, 7u);
    EXPECT_EQ(got[3].lParam, -3);
    EXPECT_EQ(got[4].message, kWmClose);
    // Closing is the program's decision: the window is still there.
    EXPECT_FALSE(window->destroyed());
    window->destroy();
    EXPECT_TRUE(window->destroyed());
    EXPECT_EQ(got.back().message, kWmDestroy);
    window->destroy();
    EXPECT_EQ(got.size(), 6u);
}

TEST_F(AppTest, LoopIdlesUntilQuit) {
    window->injectKey(kScanA, true);
    long frames = 0;
    int code = runMessageLoop([&](long idleCount) {
        EXPECT_EQ(idleCount, frames);
        if (++frames == 5) postQuitMessage(3);
        return true;
    });
    EXPECT_EQ(code, 3);
    EXPECT_EQ(frames, 5);
    ASSERT_EQ(got.size(), 1u);  // the key came before the first idle call
    EXPECT_FALSE(pumpMessages());
    clearQuitMessage();
}

// SIGINT and SIGTERM ask every window to close, the way its close box
// would, even when the program was started with them ignored (as a shell
// starts a program in the background).
TEST(EndSignals, CloseTheWindowsEvenWhenStartedIgnored) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    clearQuitMessage();
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGTERM, SIG_IGN);
    WindowSpec spec;
    spec.width = 64;
    spec.height = 48;
    std::unique_ptr<Window> window = Window::create(spec);
    ASSERT_NE(window, nullptr) << lastError();
    std::vector<uint32_t> got;
    window->setHandler([&](const WindowMessage& m) {
        got.push_back(m.message);
        if (m.message == kWmClose) postQuitMessage(0);
    });
    for (int signalNumber : {SIGINT, SIGTERM}) {
        got.clear();
        clearQuitMessage();
        std::raise(signalNumber);
        // A loop that sees no close gives up after a few idle frames.
        EXPECT_EQ(runMessageLoop([](long idleCount) {
                      if (idleCount == 20) postQuitMessage(1);
                      return true;
                  }),
                  0)
            << signalNumber;
        EXPECT_EQ(std::count(got.begin(), got.end(), kWmClose), 1) << signalNumber;
    }
    clearQuitMessage();
}

TEST(MessageBox, GoesToTheLogWithoutADisplay) {
    setenv("ROVAN_HEADLESS", "1", 1);
    std::string caption, text;
    setMessageBoxLogHook([&](const std::string& c, const std::string& t) {
        caption = c;
        text = t;
    });
    showMessageBox("ERROR", "no accelerator");
    EXPECT_EQ(caption, "ERROR");
    EXPECT_EQ(text, "no accelerator");
    EXPECT_TRUE(headless());
    setMessageBoxLogHook(nullptr);
}

// SDL's box draws a tab as a glyph: the frame statistics' indented lines are
// laid out with blanks to the tab stops instead.
TEST(MessageBox, TabsBecomeBlanksToTheNextStop) {
    const struct {
        const char* text;
        int width;
        const char* expected;
    } cases[] = {
        {"\tscene : 1\n\t\tfaces : 2", 8, "        scene : 1\n                faces : 2"},
        {"ab\tc", 4, "ab  c"},
        {"abcd\te", 4, "abcd    e"},
        {"\xd0\xb6\tx", 4, "\xd0\xb6   x"},  // one character of two bytes
        {"no tabs\n", 8, "no tabs\n"},
        {"a\tb", 0, "a b"},
    };
    for (const auto& c : cases) EXPECT_EQ(expandTabs(c.text, c.width), c.expected) << c.text;
}

}  // namespace
}  // namespace platform
