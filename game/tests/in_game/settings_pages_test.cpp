// The Esc menu's sound and wheel pages and the key help page: the music's
// start and stop rule on Cancel, the effects volume over the music, what
// OK writes, the settings held within range, the one option bit the wheel
// page touches and the padded key help texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/button.h"
#include "engine/control_container.h"
#include "game/front_end/game_screens.h"
#include "game/front_end/key_help_screen.h"
#include "game/in_game/settings_page_layout.h"
#include "game/in_game/sound_screen.h"
#include "game/in_game/wheel_screen.h"
#include "game/tests/screen_fixture.h"
#include "game/world/game_world.h"
#include "physics/scaled_sound.h"
#include "platform/profile.h"
#include "viewer/viewer.h"

namespace settings_pages_test {

// The installed steps are lambdas without captures, so what they record lives outside the fixture.
// SetUp clears it for each test.
std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}
// -1 means that no volume has been set yet, a value the pages are not expected to pass.
double master = -1, music = -1;
int options = 0;

// A missing key reads as "-", which cannot be mistaken for a number or for on and off.
std::string ini(const char* key) {
    return platform::profileGetString(".\\truck.ini", "EFFECTS", key, "-");
}

class SettingsPagesTest : public screens::ScreenFixture {
protected:
    // Installs the steps and page makers but leaves build to each test, since the pages take their
    // values from the ini file when they are created and the test has to write it first.
    void SetUp() override {
        ScreenFixture::SetUp();
        journal().clear();
        master = music = -1;
        SoundScreenSteps sound;
        sound.setMasterVolume = [](double v) { master = v; };
        sound.setMusicVolume = [](double v) { music = v; };
        sound.startMusic = [] { journal().push_back("start"); };
        sound.stopMusic = [] { journal().push_back("stop"); };
        installSoundScreenSteps(sound);
        WheelScreenSteps wheel;
        wheel.setAutoGear = [](int on) { journal().push_back("gear " + std::to_string(on)); };
        // Hands out the address of the test's variable, so the page changes the bits in place.
        wheel.viewerOptions = [] { return &options; };
        installWheelScreenSteps(wheel);
        registerInGameScreen(kScreenSound, makeSoundScreen);
        registerInGameScreen(kScreenWheel, makeWheelScreen);
        world = std::make_unique<GameWorld>(app->baseView, SurfaceRect{0, 40, 640, 300}, "truck.ini");
    }
    // The screens go first, while the steps are still installed, because the wheel page writes its
    // settings when it is destroyed. The world goes before the base fixture that holds its parent
    // view.
    void TearDown() override {
        destroyGameScreens();
        registerInGameScreen(kScreenSound, nullptr);
        registerInGameScreen(kScreenWheel, nullptr);
        installSoundScreenSteps({});
        installWheelScreenSteps({});
        world.reset();
        ScreenFixture::TearDown();
    }
    // Call it after writeIni. A repeated call builds the pages anew, which is how the loops below
    // pick up each case's settings.
    void build() { createGameScreens(app->baseView, {0, 0, 799, 599}); }

    std::unique_ptr<GameWorld> world;
};

TEST_F(SettingsPagesTest, CancelRestoresTheMusicByTheRestoredValue) {
    struct Case {
        int start;
        std::vector<int> moves;
        std::vector<std::string> calls;
    } cases[] = {
        // Playing from 6: off at 0, back on with the restored 6.
        {6, {0}, {"stop", "start"}},
        // Not playing at 4: on at 8, off again with the restored 4.
        {4, {8}, {"start", "stop"}},
        // At 5 the music keeps what it does.
        {5, {8}, {"start"}},
        {5, {0}, {}},
    };
    for (const Case& c : cases) {
        writeIni("[EFFECTS]\nsfxvol=100\nmidivol=" + std::to_string(c.start) + "\n");
        build();
        SoundScreen* page = soundScreen();
        ASSERT_NE(page, nullptr);
        // Cleared after build, so that steps called while the pages are created do not count.
        journal().clear();
        openSoundScreen();
        EXPECT_TRUE(page->isOpen());
        for (int v : c.moves) {
            // Setting the value and then calling musicMoved stands for dragging the slider.
            page->volumes.music = static_cast<int16_t>(v);
            page->musicMoved();
        }
        page->onScreenCommand(kCommandCancel);
        EXPECT_FALSE(page->isOpen());
        EXPECT_EQ(page->volumes.music, c.start);
        EXPECT_EQ(journal(), c.calls) << "from " << c.start;
        // The effects volume is 100, so the music plays at its plain share: a restored 6 gives
        // 0.06.
        EXPECT_DOUBLE_EQ(music, c.start * 0.01);
        // Cancel writes nothing.
        EXPECT_EQ(ini("midivol"), std::to_string(c.start));
    }
}

TEST_F(SettingsPagesTest, EffectsVolumeSilencesTheMusicAndOkWritesTheFour) {
    writeIni("[EFFECTS]\nsfxvol=80\nmidivol=40\nengvol=150\nskivol=-3\n");
    build();
    SoundScreen* page = soundScreen();
    // Settings outside 0 to 100 are held at the ends.
    EXPECT_EQ(page->volumes, (SoundVolumes{80, 40, 100, 0}));
    // The scales hold before the page is ever opened, so they are set from the file at creation:
    // 100 gives 1.0 and 0 gives 0.0.
    EXPECT_FLOAT_EQ(engineSoundScale(), 1.0f);
    EXPECT_FLOAT_EQ(skidSoundScale(), 0.0f);
    openSoundScreen();
    page->volumes.effects = 0;
    page->effectsMoved();
    EXPECT_DOUBLE_EQ(master, 0);
    // The music is scaled by the effects volume. At 0 it is silent, and at 50 below it becomes 0.5
    // × 0.4 = 0.2, while its own setting stays 40.
    EXPECT_DOUBLE_EQ(music, 0);
    page->volumes.effects = 50;
    page->volumes.engine = 30;
    page->effectsMoved();
    EXPECT_DOUBLE_EQ(master, 0.5);
    EXPECT_DOUBLE_EQ(music, 0.2);
    page->onScreenCommand(kSettingsOk);
    EXPECT_FALSE(page->isOpen());
    // Leaving the page with OK hands the view back to the world rather than to the menu.
    EXPECT_EQ(app->activeView, world.get());
    EXPECT_FLOAT_EQ(engineSoundScale(), 0.3f);
    // Drops the cached profile so that the following reads show what reached the file.
    platform::profileFlushCache();
    EXPECT_EQ(ini("sfxvol"), "50");
    EXPECT_EQ(ini("midivol"), "40");
    EXPECT_EQ(ini("engvol"), "30");
    EXPECT_EQ(ini("skivol"), "0");
}

TEST_F(SettingsPagesTest, WheelPageTouchesOnlyTheCabMotionBitOfTheViewer) {
    struct Case {
        const char* mhor;
        int options, expected;
    } cases[] = {
        {"on", 0x0FE, 0x1FE},
        {"off", 0x1FE, 0x0FE},
        {"on", 0x100, 0x100},
        {"off", 0x3, 0x3},
    };
    // The bit is 0x100. The first two cases set and clear it and the last two find it already
    // right; the bits below must survive in all four. OK and Cancel both have to bring it in line
    // with the file.
    for (const Case& c : cases) {
        for (int command : {kSettingsOk, kCommandCancel}) {
            writeIni(std::string("[EFFECTS]\nmhor=") + c.mhor + "\n");
            build();
            // Set after build, so a change can only come from opening the page or from the
            // command.
            options = c.options;
            openWheelScreen();
            wheelScreen()->onScreenCommand(command);
            EXPECT_EQ(options, c.expected) << c.mhor << " " << command;
        }
    }
}

TEST_F(SettingsPagesTest, WheelGearboxCancelAndTheSettingsWrittenAtTheEnd) {
    writeIni("[EFFECTS]\nsens=70\npower=20\nforce=90\nautgb=on\n");
    build();
    WheelScreen* page = wheelScreen();
    EXPECT_EQ(page->values, (WheelValues{70, 20, 90, 1, 1}));
    openWheelScreen();
    EXPECT_TRUE(page->autoGearButton()->stateFlags & kControlPressed);
    page->onScreenCommand(kWheelAutoGearOff);
    page->values.force = 10;
    page->onScreenCommand(kCommandCancel);
    EXPECT_EQ(page->values, (WheelValues{70, 20, 90, 1, 1}));
    // Switching the gearbox off made no call of its own. Cancel alone made one, with the restored
    // value 1.
    EXPECT_EQ(journal(), std::vector<std::string>{"gear 1"});

    openWheelScreen();
    page->onScreenCommand(kWheelAutoGearOff);
    page->values.sensitivity = 33;
    page->values.force = 10;
    page->onScreenCommand(kSettingsOk);
    // The journal was not cleared, so the first entry is still the Cancel above, and OK added a
    // single call with 0.
    EXPECT_EQ(journal(), (std::vector<std::string>{"gear 1", "gear 0"}));
    // OK makes the new sensitivity count at once, although the file keeps 70 until the page is
    // destroyed.
    EXPECT_EQ(wheelScreenSensitivity(), 33);
    // Only the page's end writes; the force never.
    EXPECT_EQ(ini("sens"), "70");
    destroyGameScreens();
    platform::profileFlushCache();
    EXPECT_EQ(ini("sens"), "33");
    EXPECT_EQ(ini("power"), "20");
    EXPECT_EQ(ini("autgb"), "off");
    // The page held a force of 10 when it ended, yet the file keeps its 90.
    EXPECT_EQ(ini("force"), "90");
    // With the page gone, the sensitivity falls back to 100 instead of the last value.
    EXPECT_EQ(wheelScreenSensitivity(), 100);
}

TEST_F(SettingsPagesTest, KeyHelpRowsArePaddedAndOkLeaves) {
    // The key text is filled to 25 characters before the dash: 3 + 22 here and 22 + 3 in the next
    // line. The action text is filled to 22, so Horn gets 18 spaces.
    EXPECT_EQ(keyHelpKeyText("<V>"), "<V>" + std::string(22, ' ') + "- ");
    EXPECT_EQ(keyHelpKeyText("<Home><End><Del><PgDn>"), "<Home><End><Del><PgDn>   - ");
    EXPECT_EQ(keyHelpActionText("Horn"), "Horn" + std::string(18, ' '));
    KeyHelpScreen page(app->baseView, {0, 0, 799, 599});
    // The block's first child holds the two columns, the keys first and the actions as their
    // sibling.
    const ControlContainer* columns = page.block()->firstChild()->asContainer();
    ASSERT_NE(columns, nullptr);
    const ControlContainer* keys = columns->firstChild()->asContainer();
    EXPECT_EQ(keys->childCount(), 16);
    EXPECT_EQ(std::string(keys->firstChild()->caption()), keyHelpKeyText("<Home><End><Del><PgDn>"));
    EXPECT_EQ(std::string(keys->childAtIndex(15)->caption()), keyHelpKeyText("<Up>"));
    // Rows run downwards in the order of the children, so the first must lie above the last.
    EXPECT_LT(keys->firstChild()->top, keys->childAtIndex(15)->top);
    // The keys on the left, the actions 4 pixels to their right.
    const Control* actions = keys->nextSibling();
    EXPECT_EQ(actions->left, keys->right + kKeyHelpColumnGap);
    EXPECT_EQ(page.block()->left, kKeyHelpShiftRight);
    page.open();
    page.onScreenCommand(kCommandAccept);
    EXPECT_FALSE(page.isOpen());
}

}  // namespace settings_pages_test
