// The key-binding page: which controls can be bound and where they land,
// conflicts, the shifter's refusals, joystick capture, and what leaving the
// page stores.
#include "game/front_end/controls_screen.h"

#include <gtest/gtest.h>

#include "engine/ini.h"
#include "game/app/game_options.h"
#include "game/app/truck_settings.h"
#include "game/front_end/main_menu_screen.h"
#include "game/tests/screen_fixture.h"
#include "viewer/input_config.h"

namespace {

using screens::key;
using namespace platform;

TEST(ControlDisplayNames, OnlyNamedControlsCanBeBound) {
    // A control without a display name cannot be bound, so this look-up also serves as the list of
    // what the page accepts.
    EXPECT_EQ(controlDisplayName('X'), nullptr);
    EXPECT_STREQ(controlDisplayName('Y'), "Y");
    for (int f = 0x70; f <= 0x7B; ++f) EXPECT_EQ(controlDisplayName(f), nullptr);  // F1 to F12
    for (int d = '0'; d <= '9'; ++d) EXPECT_EQ(controlDisplayName(d), nullptr);
    EXPECT_STREQ(controlDisplayName(37), "\x82");
    EXPECT_STREQ(controlDisplayName(38), "\x80");
    EXPECT_STREQ(controlDisplayName(39), "\x83");
    EXPECT_STREQ(controlDisplayName(40), "\x81");
    EXPECT_STREQ(controlDisplayName(256), "LMouse");
    EXPECT_STREQ(controlDisplayName(290), "J B32");
    EXPECT_STREQ(controlDisplayName(294), "POV 4");
    EXPECT_STREQ(controlDisplayName(300), "J A1+");
    EXPECT_STREQ(controlDisplayName(303), "J A1-F");
    // Axis codes start at 300 with four for each axis: plus, minus, and the same two with an F.
    // The last code of axis 8 is therefore 300 + 7 * 4 + 3 = 331, and 332 has no name.
    EXPECT_STREQ(controlDisplayName(331), "J A8-F");
    EXPECT_EQ(controlDisplayName(295), nullptr);
    EXPECT_EQ(controlDisplayName(332), nullptr);
    EXPECT_EQ(controlDisplayName(-1), nullptr);
}

TEST(ControlDisplayNames, LongConfigurationNamesAreCut) {
    EXPECT_EQ(shownConfigName(std::string(29, 'a').c_str()), std::string(29, 'a'));
    // From 30 characters on, the first 27 are kept and three dots added, so the result is 30 long.
    EXPECT_EQ(shownConfigName(std::string(30, 'b').c_str()), std::string(27, 'b') + "...");
}

// Opens the page from the menu with two configurations, of which the second, index 1, is the
// shifter. The configurations, options and input state are global, so they are reset around each
// test.
class ControlsTest : public screens::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        resetInputConfigs();
        inputConfigCount = 2;
        inputConfigs[1].setName(kShifterConfigName);
        inputConfigs[1].shifter = 1;
        gameOptions() = GameOptions{};
        writeIni("[EFFECTS]\ncontrol=0\n");
        // Registered ahead of the menu, from which the page is then fetched.
        registerFrontEndPage(kPageControls, makeControlsScreen);
        menu = new MainMenuScreen(app->baseView, {0, 0, 799, 599});
        app->registerView(menu);
        page = static_cast<ControlsScreen*>(menu->page(kPageControls));
        ASSERT_NE(page, nullptr);
        menu->onScreenCommand(kMenuControls);
        app->setActiveView(page);
    }
    void TearDown() override {
        registerFrontEndPage(kPageControls, nullptr);
        ScreenFixture::TearDown();
        resetInputConfigs();
        // The axis test leaves values in the global input state, which later tests must not see.
        clearInputState(inputState);
    }
    MainMenuScreen* menu = nullptr;
    ControlsScreen* page = nullptr;
};

TEST_F(ControlsTest, KeysLandInThePrimaryColumnJoystickInputsInTheSecondary) {
    // The command number carries the action: the first entry's command plus the action's index
    // starts the capture for that action.
    page->onScreenCommand(kControlsEntryFirst + VVK_HORN);
    EXPECT_EQ(page->captureAction, VVK_HORN);
    EXPECT_EQ(page->filterEvent(key(kWmKeyDown, 'X')), 1);  // unnamed: still capturing
    EXPECT_EQ(page->captureAction, VVK_HORN);
    page->filterEvent(key(kWmKeyDown, 'K'));
    EXPECT_EQ(page->captureAction, -1);
    EXPECT_EQ(page->primaryCode[VVK_HORN], 'K');

    page->onScreenCommand(kControlsEntryFirst + VVK_HORN);
    EXPECT_EQ(page->captureControl(kJoystickButtonFirst + 3), kCaptureBound);
    EXPECT_EQ(page->secondaryCode[VVK_HORN], kJoystickButtonFirst + 3);
    // The two columns are independent, so binding a joystick button leaves the key in place.
    EXPECT_EQ(page->primaryCode[VVK_HORN], 'K');
    EXPECT_EQ(page->captureControl('L'), kCaptureIgnored);  // nothing is being captured
}

TEST_F(ControlsTest, AControlOfAnActionOffTheListIsRefused) {
    // Repair is not on the page's list, so the player could not move its key away. That is why 'R'
    // is refused for the wiper instead of being taken from repair.
    page->primaryCode[VVK_REPAIR] = 'R';
    page->onScreenCommand(kControlsEntryFirst + VVK_WIPER);
    EXPECT_EQ(page->captureControl('R'), kCaptureIgnored);
    EXPECT_EQ(page->captureAction, VVK_WIPER);  // the capture stays where it was
    EXPECT_EQ(page->captureControl('Q'), kCaptureBound);
    // Actions off the list cannot be captured at all.
    page->onScreenCommand(kControlsEntryFirst + VVK_REPAIR);
    EXPECT_EQ(page->captureAction, -1);
}

TEST_F(ControlsTest, TheShifterRefusesItsGearButtonsAndTheHat) {
    // Index 1 is the shifter configuration made in SetUp, and loading the bindings brings it into
    // the page.
    gameOptions().inputConfigIndex = 1;
    page->loadBindingsFromConfig();
    page->onScreenCommand(kControlsEntryFirst + VVK_BEAMS);
    // Counting back from 290 for button 32, these are buttons 1, 2, 6 and 7, followed by the four
    // hat directions.
    for (int refused : {259, 260, 264, 265, 291, 292, 293, 294})
        EXPECT_EQ(page->captureControl(refused), kCaptureIgnored);
    // Button 3 is accepted without a new click, which shows that the refusals left the capture
    // running.
    EXPECT_EQ(page->captureControl(261), kCaptureBound);
}

TEST_F(ControlsTest, JoystickAxesNeedAClearMovementFromWhereTheyRest) {
    gameOptions().inputConfigIndex = 1;
    struct Case {
        // From rest at 0 an axis is offered once it passes 0.55, as 300 or 301 by direction. An
        // axis resting near one end gives the F codes when it crosses to the other side: from 0.8,
        // -0.5 is not far enough but -0.65 gives 303, and from -0.9 a value of 0.6 gives 302.
        float rest, now;
        int code;  // -1: not offered
    } cases[] = {
        {0.0f, 0.55f, -1}, {0.0f, 0.56f, 300},  {0.0f, -0.6f, 301},
        {0.8f, -0.5f, -1}, {0.8f, -0.65f, 303}, {-0.9f, 0.6f, 302},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        // Emptied for each case, so a code bound in the round before cannot pass for this one's
        // result.
        page->secondaryCode[VVK_CARV_ACCEL] = -1;
        // The rest value has to be in place before the capture starts, because movement is judged
        // against the position at that moment.
        inputState.axes[joystickAxisEntry(0)].value = c.rest;
        page->onScreenCommand(kControlsEntryFirst + VVK_CARV_ACCEL);
        inputState.axes[joystickAxisEntry(0)].value = c.now;
        page->pollJoystickCapture(inputState);
        EXPECT_EQ(page->secondaryCode[VVK_CARV_ACCEL], c.code);
        page->onScreenCommand(kControlsDefault);  // stops capturing
    }
}

TEST_F(ControlsTest, GermanGearDownIsY) {
    // The language must be set before the bindings are loaded, since it decides the default key.
    app->language = 2;
    page->loadBindingsFromConfig();
    EXPECT_EQ(page->primaryCode[VVK_CARV_GEARDOWN], 'Y');
}

TEST_F(ControlsTest, AcceptStoresTheBindingsAndCancelRestoresThem) {
    page->onScreenCommand(kControlsEntryFirst + VVK_HORN);
    page->captureControl('K');
    menu->switchScreen(nullptr);  // leaving the page accepts it
    EXPECT_EQ(currentInputConfig.primary[VVK_HORN], 'K');
    EXPECT_EQ(readIniInt("EFFECTS", "control", -1, kTruckIni), 0);
    EXPECT_EQ(menu->currentPage, nullptr);

    // Opening the page again makes the accepted 'K' the state that a cancel returns to, so the 'J'
    // bound next is dropped.
    menu->onScreenCommand(kMenuControls);
    app->setActiveView(page);
    page->onScreenCommand(kControlsEntryFirst + VVK_HORN);
    page->captureControl('J');
    EXPECT_EQ(page->primaryCode[VVK_HORN], 'J');
    page->onScreenCommand(kCommandCancel);
    EXPECT_EQ(page->primaryCode[VVK_HORN], 'K');
    EXPECT_EQ(app->activeView, menu);
}

TEST_F(ControlsTest, WhileCapturingLeavingStoresNothing) {
    page->onScreenCommand(kControlsEntryFirst + VVK_HORN);
    menu->switchScreen(nullptr);
    EXPECT_FALSE(page->isOpen());
    EXPECT_EQ(readIniInt("EFFECTS", "control", -1, kTruckIni), 0);
    // Leaving in the middle of a capture closes the page but does not end the capture.
    EXPECT_EQ(page->captureAction, VVK_HORN);
}

// As a player does it: a click on the menu's "contr", a click on the horn's
// entry, a free letter, then a click on another menu button stores it.
TEST_F(ControlsTest, BindingTheHornWithClicksAndAKey) {
    // The two buttons get a picture size so that they have an area to click. The app and menu are
    // then built anew to lay out with these sizes.
    for (const char* n : {"m\\contr_p.msk", "m\\graph_p.msk"}) screens::pictures()[n] = {120, 60};
    app.reset();
    app = std::make_unique<screens::App>();
    menu = new MainMenuScreen(app->baseView, {0, 0, 799, 599});
    app->registerView(menu);
    page = static_cast<ControlsScreen*>(menu->page(kPageControls));
    // The active view is looked up for each event, so once a click on the menu opens the page, the
    // following events go to the page.
    auto send = [&](const InputEvent& e) { app->activeView->filterEvent(e); };
    auto click = [&](int x, int y) {
        send(screens::mouse(kWmLButtonDown, x, y));
        send(screens::mouse(kWmLButtonUp, x, y));
    };
    ASSERT_EQ(app->activeView, menu);
    click(27 + 10, 202 + 10);
    ASSERT_EQ(menu->currentPage, page);
    ASSERT_EQ(app->activeView, page);
    // Rows are 20 pixels apart starting at 199, so row index 10 begins at 399, and the click falls
    // 5 pixels below that.
    click(221 + 20, 199 + 10 * 20 + 5);  // the eleventh entry of the first column
    EXPECT_EQ(page->captureAction, VVK_HORN);
    send(key(kWmKeyDown, 'K'));
    EXPECT_EQ(page->primaryCode[VVK_HORN], 'K');
    // With the file emptied, the look-up below would give its default -1. Reading 0 therefore
    // shows that leaving the page wrote the entry.
    writeIni("");
    click(79 + 10, 82 + 10);
    EXPECT_EQ(readIniInt("EFFECTS", "control", -1, kTruckIni), 0);
    EXPECT_EQ(currentInputConfig.primary[VVK_HORN], 'K');
    EXPECT_FALSE(page->isOpen());
}

TEST_F(ControlsTest, TabMovesToTheNextEntry) {
    page->filterEvent(key(kWmKeyDown, kVkTab));
    // Enter on the selected entry starts a capture just as a click does, and is not itself taken
    // as the key to bind.
    page->filterEvent(key(kWmKeyDown, kVkReturn));
    EXPECT_EQ(page->captureAction, VVK_CARV_RIGHT);  // the second entry of the list
}

}  // namespace
