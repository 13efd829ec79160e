// The screen pair: buttons through the panel's events into the screen's
// commands, the picture folder of the chosen display, and the centre test.
#include "game/front_end/game_screen.h"

#include <gtest/gtest.h>

#include "game/front_end/screen_factories.h"
#include "game/tests/screen_fixture.h"

namespace {

using screens::key;
using screens::mouse;
using screens::pictures;
using namespace platform;

// A screen without a picture that appends each command id to a list in order of arrival, so a test
// can compare the whole sequence, repeats included.
class Recording : public GameScreen {
public:
    explicit Recording(qvView* parent) : GameScreen(parent, {0, 0, 799, 599}, kPanelNoPicture, nullptr) {}
    void onScreenCommand(int id) override { commands.push_back(id); }
    std::vector<int> commands;
};

// The fixture registers button pictures of 40 by 20 and opens a recording screen. With that size,
// a button placed at x 0 is hit by a click at (5, 5), and one at x 100 by a click at (105, 5).
class GameScreenTest : public screens::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        for (const char* n :
             {"g\\b_p.txr", "g\\t_p.txr", "g\\r1_p.txr", "g\\r2_p.txr", "g\\d_p.txr", "g\\d_f.txr"})
            pictures()[n] = {40, 20};
        screen = new Recording(app->baseView);
        app->registerView(screen);
        screen->open();
    }
    // A press and a release at the point.
    void click(int x, int y) {
        // Both events enter through the screen's own filter, the same way the key presses do, so
        // the route from screen to panel to button is tested as well.
        screen->filterEvent(mouse(kWmLButtonDown, x, y));
        screen->filterEvent(mouse(kWmLButtonUp, x, y));
    }
    Recording* screen = nullptr;
};

TEST_F(GameScreenTest, ButtonsSendTheirCommandsOnlyWhenTheyFire) {
    auto* push = screen->panel.addChild(makePlacedButton("g\\b", 10, 0, 0));
    auto* toggle = screen->panel.addChild(makePlacedToggleButton("g\\t", 20, 100, 0, false));
    click(5, 5);
    EXPECT_EQ(screen->commands, std::vector<int>{10});  // the press alone is no command
    screen->commands.clear();

    // A toggle sends its id turning on and id + 1 turning off, by click,
    // Enter or Space.
    click(105, 5);
    click(105, 5);
    // Focus is set explicitly so that Enter and Space are aimed at the toggle and not at the push
    // button.
    screen->panel.setFocus(toggle);
    screen->filterEvent(key(kWmKeyDown, kVkReturn));
    screen->filterEvent(key(kWmKeyDown, kVkSpace));
    // Four activations alternate the state: the clicks give 20 then 21, Enter turns it on again
    // with 20, and Space turns it off with 21.
    EXPECT_EQ(screen->commands, (std::vector<int>{20, 21, 20, 21}));
    (void)push;
}

TEST_F(GameScreenTest, ARadioButtonAlreadyCheckedSendsItsIdAgain) {
    // This one starts checked, yet the first click on it still sends 135. Clicking the second
    // sends 136 twice and releases the first, so one button of the pair stays pressed.
    auto* first = screen->panel.addChild(makeRadioButton("g\\r1", 135, 0, 0, true));
    auto* second = screen->panel.addChild(makeRadioButton("g\\r2", 136, 100, 0, false));
    click(5, 5);
    click(105, 5);
    click(105, 5);
    EXPECT_EQ(screen->commands, (std::vector<int>{135, 136, 136}));
    EXPECT_FALSE(first->stateFlags & kControlPressed);
    EXPECT_TRUE(second->stateFlags & kControlPressed);
}

TEST_F(GameScreenTest, ADisabledButtonShowsItsDisabledPictureAndTakesNothing) {
    auto* b = screen->panel.addChild(makePlacedButton("g\\d", 30, 0, 0));
    b->disabled = 1;
    // With the focus on the button, Enter would reach it, so the 0 returned below comes from its
    // being disabled.
    screen->panel.setFocus(b);
    EXPECT_EQ(screen->filterEvent(mouse(kWmLButtonDown, 5, 5)), 0);
    EXPECT_EQ(screen->filterEvent(mouse(kWmLButtonUp, 5, 5)), 0);
    EXPECT_EQ(screen->filterEvent(key(kWmKeyDown, kVkReturn)), 0);
    EXPECT_TRUE(screen->commands.empty());
    // State 1 is asked for, but being disabled overrides it and selects the _f picture.
    EXPECT_EQ(b->drawnState(1), kStateDisabled);
    EXPECT_EQ(screens::nameOf(b->states[b->drawnState(1)].texture), "g\\d_f.txr");
}

// The panel has no controls here, so the key falls through to the screen, which turns it into a
// command and reports it as taken with 1.
TEST_F(GameScreenTest, EscNobodyTakesIsCommand27) {
    EXPECT_EQ(screen->filterEvent(key(kWmKeyDown, kVkEscape)), 1);
    EXPECT_EQ(screen->commands, std::vector<int>{kCommandEscape});
}

TEST_F(GameScreenTest, ThePictureFolderFollowsTheChosenDisplay) {
    struct Case {
        int videoCode, pixelFormat, mode;
        // Neither value decides alone: code 0x122 gives mode 2 with format 3 but mode 3 with
        // format 1, and format 3 gives mode 1 with code 0x121. Of these cases, only mode 2 selects
        // m_15.
        const char* folder;
    } cases[] = {{0x121, 3, 1, "m_16"}, {0x122, 3, 2, "m_15"}, {0x122, 1, 3, "m_16"}, {0x132, 0, 3, "m_16"}};
    for (const Case& c : cases) {
        displayChoice() = {c.videoCode, c.pixelFormat};
        EXPECT_EQ(displayPixelMode(), c.mode);
        EXPECT_STREQ(pictureFolder(), c.folder);
    }
}

TEST(CentreArea, DistancesAreEuclideanFromTheCentre) {
    // (400 + 144, 327 + 192) lies exactly 240 away.
    EXPECT_FALSE(fartherThan(544, 519, 240));
    // Both tests are strict, so a point exactly on the circle is neither farther nor closer. One
    // pixel either way decides it: 145² + 192² = 57889 and 143² + 192² = 57313, against 240² =
    // 57600.
    EXPECT_FALSE(closerThan(544, 519, 240));
    EXPECT_TRUE(fartherThan(545, 519, 240));
    EXPECT_TRUE(closerThan(543, 519, 240));
}

}  // namespace
