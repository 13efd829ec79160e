// The exit and records pages and the replay panel: the recordings list with
// its preview, replay and record modes, deleting exactly the listed
// recording, and the panel's speed steps, clock and LED.
#include "game/front_end/records_screen.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <map>

#include "engine/button.h"
#include "engine/list_box.h"
#include "game/app/game_options.h"
#include "game/front_end/main_menu_screen.h"
#include "game/in_game/replay_control_screen.h"
#include "game/tests/screen_fixture.h"
#include "net/net_history.h"
#include "platform/fs.h"
#include "testkit/profile_writer.h"

namespace records_screen_test {

namespace tp = testkit::profile;

// Away from 0 the steps grow: 0.1 up to 0.3, then 0.2 up to 1.1, then 0.3 up to 2.3, where the
// speed stays. The slower side mirrors this. The sums gather rounding, hence the tolerance.
TEST(ReplayPanel, SpeedStepsFromZeroInDoubles) {
    const double up[] = {0.1, 0.2, 0.3, 0.5, 0.7, 0.9, 1.1, 1.4, 1.7, 2.0, 2.3, 2.3, 2.3};
    double faster = 0, slower = 0;
    for (double expected : up) {
        faster = fasterReplaySpeed(faster);
        slower = slowerReplaySpeed(slower);
        EXPECT_NEAR(faster, expected, 1e-9);
        EXPECT_NEAR(slower, -expected, 1e-9);
    }
    // Back towards 0 the step follows the size of the speed as well: 0.2 from 1.0 and 0.3 from
    // 1.5, on both sides of 0.
    EXPECT_NEAR(fasterReplaySpeed(-1.0), -0.8, 1e-12);
    EXPECT_NEAR(fasterReplaySpeed(-1.5), -1.2, 1e-12);
    EXPECT_NEAR(slowerReplaySpeed(1.0), 0.8, 1e-12);
    EXPECT_NEAR(slowerReplaySpeed(1.5), 1.2, 1e-12);
}

TEST(ReplayPanel, ClockLedAndPlace) {
    // The milliseconds are cut to whole seconds, so 59999 shows 00:59. Minutes start over after
    // 98: 100 minutes show 01:00, and a millisecond short of 99 minutes shows 98:59. Negative
    // times show zeros.
    struct Case {
        double ms;
        int mt, mo, st, so;
    } cases[] = {{0, 0, 0, 0, 0},
                 {59999, 0, 0, 5, 9},
                 {61000, 0, 1, 0, 1},
                 {100 * 60000.0, 0, 1, 0, 0},
                 {99 * 60000.0 - 1, 9, 8, 5, 9},
                 {-5000, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        const ReplayClock k = replayClock(c.ms);
        EXPECT_EQ((std::array<int, 4>{k.minuteTens, k.minuteOnes, k.secondTens, k.secondOnes}),
                  (std::array<int, 4>{c.mt, c.mo, c.st, c.so}))
            << c.ms;
    }
    // The first argument wins: the camera mode 2 would give 3, but with true the LED stands at 1.
    // Otherwise the modes 0, 1 and 2 give 0, 2 and 3, leaving 1 free.
    EXPECT_EQ(replayLedPosition(true, 2), 1);
    EXPECT_EQ(replayLedPosition(false, 0), 0);
    EXPECT_EQ(replayLedPosition(false, 1), 2);
    EXPECT_EQ(replayLedPosition(false, 2), 3);
    int x = -1, y = -1;
    // The panel keeps 400 by 70 at the lower right corner. A width of 399 would give -1, which is
    // raised to 0; the height gives 300 - 70 = 230.
    replayPanelCorner(399, 300, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 230);
    replayPanelCorner(800, 600, x, y);
    EXPECT_EQ(x, 400);
}

std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

class RecordsTest : public screens::ScreenFixture {
protected:
    // The journal, the options and the page registry outlive a test, so they are set afresh before
    // build() makes the menu.
    void SetUp() override {
        ScreenFixture::SetUp();
        journal().clear();
        gameOptions() = GameOptions{};
        FrontEndHooks h;
        h.startGame = [](const char* name, int frontEnd) {
            journal().push_back(std::string("start ") + (name ? name : "none") + " " +
                                std::to_string(frontEnd));
        };
        installFrontEndHooks(h);
        registerFrontEndPage(kPageRecords, makeRecordsScreen);
        registerFrontEndPage(kPageExit, makeExitScreen);
    }
    void TearDown() override {
        registerFrontEndPage(kPageRecords, nullptr);
        registerFrontEndPage(kPageExit, nullptr);
        ScreenFixture::TearDown();
    }
    // Called after a test has written its recordings, since the list is filled when the menu
    // command opens the page.
    void build() {
        menu = new MainMenuScreen(app->baseView, {0, 0, 799, 599});
        app->registerView(menu);
        records = static_cast<RecordsScreen*>(menu->page(kPageRecords));
        ASSERT_NE(records, nullptr);
        menu->onScreenCommand(kMenuRecords);
        ASSERT_TRUE(records->isOpen());
    }
    MainMenuScreen* menu = nullptr;
    RecordsScreen* records = nullptr;
};

TEST_F(RecordsTest, DeleteRemovesOnlyTheListedRecordingAndItsPreview) {
    tp::writeRecordingStub("a", tp::previewRecord(72, 54, 1, 2, 3, 4, 5, {}));
    tp::writeRecordingStub("a.b", tp::previewRecord(72, 54, 1, 2, 3, 4, 5, tp::countingPixels(72, 54)));
    build();
    ASSERT_EQ(records->list()->count(), 2);
    // Looked up by name, so the test does not depend on how the list is sorted.
    records->list()->select(records->list()->indexOf("a.b"));
    // The preview is read while drawing, so nothing is shown before the first execute().
    records->execute();
    ASSERT_NE(records->preview().shown(), nullptr);
    EXPECT_EQ(records->preview().date(), "01-02 04:05");
    // The Delete key while the list has the focus.
    for (Control* c = records->panel.firstChild(); c; c = c->nextSibling()) {
        // The list sits in a group inside the panel, and a key travels down the focus chain. So
        // the focus is set twice: the group in the panel and the list in the group.
        auto* group = dynamic_cast<ControlContainer*>(c);
        for (Control* k = group ? group->firstChild() : nullptr; k; k = k->nextSibling())
            if (k == records->list()) {
                records->panel.setFocus(group);
                group->setFocus(records->list());
            }
    }
    records->filterEvent(screens::key(platform::kWmKeyDown, kDeleteKey));
    EXPECT_FALSE(platform::fileExists("./a.b.tr"));
    EXPECT_FALSE(platform::fileExists("./a.b.mvp"));
    EXPECT_TRUE(platform::fileExists("./a.tr"));
    EXPECT_TRUE(platform::fileExists("./a.mvp"));
    // The selection moves to the remaining recording, and the name the other commands use has to
    // follow it.
    EXPECT_STREQ(records->recordingName, "a");
    // Files already gone only leave the list.
    platform::removeFile("./a.tr");
    // The recording file was removed behind the page's back. Deleting must still drop the entry,
    // or the list would keep a line that cannot be removed.
    records->onScreenCommand(kRecordsDelete);
    EXPECT_EQ(records->list()->count(), 0);
    EXPECT_STREQ(records->recordingName, "");
}

TEST_F(RecordsTest, ReplayAndRecordModesAndCancel) {
    tp::writeRecordingStub("trip", std::nullopt);
    build();
    records->execute();  // no preview file: nothing shown
    EXPECT_EQ(records->preview().shown(), nullptr);
    // The mode takes effect at once, before any start, so Cancel has to put it back to
    // kRecordNone.
    records->onScreenCommand(kRecordsRecordOn);
    EXPECT_EQ(gameOptions().recordingMode, kRecordRecording);
    records->onScreenCommand(kCommandCancel);
    EXPECT_EQ(gameOptions().recordingMode, kRecordNone);
    menu->onScreenCommand(kMenuRecords);
    // The list command copies the selected name into recordingName, from where the rest of the
    // game reads it through selectedRecordingName().
    records->onScreenCommand(kRecordsList);
    EXPECT_STREQ(records->recordingName, "trip");
    EXPECT_EQ(selectedRecordingName(), "trip");
    records->onScreenCommand(kRecordsReplay);
    EXPECT_EQ(gameOptions().recordingMode, kRecordReplay);
    // "none" stands for a null name: the recording is not passed to startGame, but found by the
    // mode and the selected name set above.
    EXPECT_EQ(journal(), std::vector<std::string>{"start none 1"});
}

TEST_F(RecordsTest, ExitPageQuitsOrReturns) {
    build();
    auto* exitPage = static_cast<ExitScreen*>(menu->page(kPageExit));
    ASSERT_NE(exitPage, nullptr);
    menu->onScreenCommand(kMenuExit);
    exitPage->onScreenCommand(kExitCancel);
    EXPECT_FALSE(exitPage->isOpen());
    EXPECT_EQ(app->quitFlag, 0);
    // The command works on the closed page as well; what counts here is that OK sets the quit flag
    // and Cancel did not.
    exitPage->onScreenCommand(kExitOk);
    EXPECT_EQ(app->quitFlag, 1);
}

// NetHistory needs a player to hand its records to. This one does nothing, as the panel tests look
// just at speed, step and playback.
struct NoPlayer : NetHistory::Player {
    int applyRecord(EventPacket*, int, float) override { return 0; }
};

TEST_F(RecordsTest, ReplayPanelCommandsWorkOnTheHistory) {
    ReplayPanelSteps steps;
    steps.endReplay = [] { journal().push_back("end"); };
    steps.restart = [] { journal().push_back("restart"); };
    // Camera mode 1 is what puts the LED at 2 below, by the rule of replayLedPosition.
    steps.cameraMode = [] { return 1; };
    installReplayPanelSteps(steps);
    NoPlayer player;
    NetHistory history(player);
    auto* panel = new ReplayControlScreen(app->baseView, {0, 0, 799, 599}, history);
    app->registerView(panel);
    EXPECT_EQ(panel->panelX(), 400);
    EXPECT_EQ(panel->panelY(), 530);
    // 101 minutes and 7 seconds: the minutes start over after 98, so 101 - 99 = 2 and the panel
    // shows 02:07.
    history.replayTime = 101 * 60000.0 + 7000;
    panel->execute();
    EXPECT_EQ(panel->ledPosition, 2);
    EXPECT_EQ(panel->clock.minuteOnes, 2);
    EXPECT_EQ(panel->clock.secondOnes, 7);
    panel->onScreenCommand(kReplayFaster);
    EXPECT_NEAR(history.replaySpeed, 1.3, 1e-12);
    panel->onScreenCommand(kReplayStepBack);
    // A single step stops the running replay and leaves its direction in stepDirection; the speed
    // alone would not tell a step from a stop.
    EXPECT_EQ(history.replaySpeed, 0);
    EXPECT_EQ(history.stepDirection, -1);
    panel->onScreenCommand(kReplayBackward);
    EXPECT_EQ(history.replaySpeed, -1.0);
    panel->onScreenCommand(kReplayRestart);
    // Set by hand so that the End command has something to clear; a history that was not playing
    // would pass without it.
    history.playback = 1;
    panel->onScreenCommand(kReplayEnd);
    EXPECT_EQ(history.playback, 0);
    EXPECT_EQ(journal(), (std::vector<std::string>{"restart", "end"}));
    // The steps are global, so they are emptied for the tests that follow.
    installReplayPanelSteps({});
}

// The buttons sit at their places inside the panel, the panel at the
// screen's lower right corner: a click there reaches each button once (its
// offset inside the panel counted once, not twice).
TEST_F(RecordsTest, ThePanelsButtonsAnswerClicksAtTheirPlaces) {
    // Three buttons, three states and two folders make 18 pictures of 20 by 20, so the + 10 in the
    // clicks below lands in the middle of a button.
    for (const char* name : {"stp", "ffr", "frw"})
        for (const char* suffix : {"_p", "_a", "_ap"})
            for (const char* folder : {"m15", "m16"})
                screens::pictures()[std::string(folder) + "\\vtr" + name + suffix + ".txr"] = {20, 20};
    NoPlayer player;
    NetHistory history(player);
    auto* panel = new ReplayControlScreen(app->baseView, {0, 0, 799, 599}, history);
    app->registerView(panel);
    panel->open();
    // Press and release at the same point, as a click on a button needs both.
    const auto click = [panel](int x, int y) {
        panel->filterEvent(screens::mouse(platform::kWmLButtonDown, x, y));
        panel->filterEvent(screens::mouse(platform::kWmLButtonUp, x, y));
    };
    // Stop at (162, 8) inside the panel at (400, 530).
    click(400 + 162 + 10, 530 + 8 + 10);
    EXPECT_EQ(history.replaySpeed, 0);
    // Forward at (187, 8); single step at (231, 8).
    click(400 + 187 + 10, 530 + 8 + 10);
    // With the panel's offset counted twice the buttons would lie further right and down, and this
    // click would leave the speed at 0.
    EXPECT_EQ(history.replaySpeed, 1.0);
    click(400 + 231 + 10, 530 + 8 + 10);
    EXPECT_EQ(history.stepDirection, 1);
    // Forward left the speed at 1.0, so the 0 here shows that the step button itself stopped the
    // replay.
    EXPECT_EQ(history.replaySpeed, 0);
}

// A font whose blank is narrower than its letters (as the sample world's
// is): ten blanks of it held five letters, and "convoy" was drawn "convo".
TEST_F(RecordsTest, ListedNamesAreDrawnWhole) {
    // A blank is 3 wide and other characters 4, so "convoy" needs 24 and "long trip 2" needs 9 * 4
    // + 2 * 3 = 42. Widths counted in blanks come out too small.
    ControlMeasures m = screens::fixedWidthMeasures();
    m.charWidth = [](const Font&, int c) { return c == ' ' ? 3 : 4; };
    m.textWidth = [](const Font&, const char* text) {
        int w = 0;
        for (const char* c = text; *c; ++c) w += *c == ' ' ? 3 : 4;
        return w;
    };
    installControlMeasures(m);
    screens::recordDrawnTexts();
    // The app is made anew once the measures and the text recording are in place, so the screens
    // built on it use both.
    app = std::make_unique<screens::App>();
    for (const char* name : {"convoy", "long trip 2"}) tp::writeRecordingStub(name, std::nullopt);
    build();
    // Drops what building the menu has drawn, so the names found below come from the records
    // page's own drawing.
    screens::drawnTexts().clear();
    records->execute();
    for (const char* name : {"convoy", "long trip 2"}) {
        const auto& drawn = screens::drawnTexts();
        const auto it = std::find_if(drawn.begin(), drawn.end(),
                                     [&](const screens::DrawnText& t) { return t.text == name; });
        ASSERT_NE(it, drawn.end()) << name;
        // A text found in full may still have been cut when drawn, so the width given to it has to
        // hold the whole name in the menu font.
        EXPECT_GE(it->width, textWidthOf(menuFonts().menu.get(), name)) << name;
    }
    // Puts the default factory back, so that later tests do not go on drawing through this one.
    installSurfaceFactory(SurfaceFactory{});
}

}  // namespace records_screen_test
