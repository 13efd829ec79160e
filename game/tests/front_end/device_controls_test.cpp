// The key bindings in the driver's profile: loading the current device's
// record, the defaults stored for a profile of another format or without
// the device, and no writing without a profile.
#include "game/front_end/device_controls.h"

#include <gtest/gtest.h>

#include "game/app/game_options.h"
#include "game/front_end/controls_screen.h"
#include "game/front_end/main_menu_screen.h"
#include "game/saves/driver_profile.h"
#include "game/tests/screen_fixture.h"
#include "platform/fs.h"
#include "testkit/profile_writer.h"
#include "viewer/input_config.h"

namespace {

namespace tp = testkit::profile;

// The fixture builds a main menu holding the real controls page, over freshly reset input configs
// and options. It names the driver Ann but writes no profile, so each test decides whether
// ./Ann.pl1 exists and what it contains.
class DeviceControlsTest : public screens::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        resetInputConfigs();
        gameOptions() = GameOptions{};
        writeIni("[EFFECTS]\ncontrol=0\n");
        // Registration has to come before the menu is constructed, because the menu builds its
        // pages from the registry at that moment; otherwise page() below would return null.
        registerFrontEndPage(kPageControls, makeControlsScreen);
        menu = new MainMenuScreen(app->baseView, {0, 0, 799, 599});
        app->registerView(menu);
        page = static_cast<ControlsScreen*>(menu->page(kPageControls));
        ASSERT_NE(page, nullptr);
        page->loadBindingsFromConfig();
        // A copy is needed because the tests overwrite the page's own arrays and then compare them
        // with these values.
        defaults = {page->primaryCode, page->secondaryCode};
        currentDriverName() = "Ann";
    }
    // The page registry, the driver name and the input configs are global and outlive the fixture,
    // so each is put back for the next test.
    void TearDown() override {
        registerFrontEndPage(kPageControls, nullptr);
        currentDriverName().clear();
        ScreenFixture::TearDown();
        resetInputConfigs();
    }
    // Builds the record expected in a profile after a fallback: the defaults widened to 32-bit
    // values and packed by the test kit's writer, not by the code under test.
    std::vector<uint8_t> defaultRecord() const {
        std::vector<int32_t> p(defaults.first.begin(), defaults.first.end());
        std::vector<int32_t> s(defaults.second.begin(), defaults.second.end());
        return tp::bindingsRecord(p, s);
    }
    MainMenuScreen* menu = nullptr;
    ControlsScreen* page = nullptr;
    // The primary codes are in first, the secondary codes in second.
    std::pair<std::array<int, kGameActionCount>, std::array<int, kGameActionCount>> defaults;
};

TEST_F(DeviceControlsTest, TheDevicesRecordIsLoadedAndCheckedCodesApplied) {
    std::vector<int32_t> primary(47, -1);
    primary[VVK_HORN] = 'K';
    primary[VVK_HORN + 1] = 5000;  // no control has it
    tp::Profile p;
    // Another device's stream is put first, so the loader passes only if it picks the stream by
    // device name instead of taking the first one.
    p.devices = {{"", tp::deviceStream("Wheel", tp::bindingsRecord({}, {}))},
                 {"", tp::deviceStream(kKeyboardConfigName, tp::bindingsRecord(primary, {}))}};
    tp::writeProfile("Ann", p);
    const auto before = platform::readFile("./Ann.pl1");
    EXPECT_EQ(loadDeviceControls(*page), DeviceControlsLoad::Loaded);
    EXPECT_EQ(page->primaryCode[VVK_HORN], 'K');
    // The unknown code 5000 is not copied to the page: the slot ends at -1, while the valid 'K'
    // beside it is still applied.
    EXPECT_EQ(page->primaryCode[VVK_HORN + 1], -1);
    EXPECT_EQ(currentInputConfig.primary[VVK_HORN], 'K');
    EXPECT_EQ(platform::readFile("./Ann.pl1"), before);  // nothing written
}

TEST_F(DeviceControlsTest, DefaultsAreStoredForAnOldProfileOrAMissingDevice) {
    struct Case {
        const char* what;
        // An empty optional stands for a profile with no format word, which must be treated like
        // format 3.
        std::optional<int32_t> version;
        DeviceControlsLoad result;
    } cases[] = {
        {"format 3", 3, DeviceControlsLoad::OldFormat},
        {"no format word", std::nullopt, DeviceControlsLoad::OldFormat},
        {"format 4 without the device", 4, DeviceControlsLoad::NoStream},
    };
    for (const Case& c : cases) {
        tp::Profile p;
        p.version = c.version;
        p.devices = {{"", tp::deviceStream("Wheel", tp::bindingsRecord({}, {}))}};
        // The previous round left this file upgraded to format 4, so it is written anew to give
        // each case its own starting version.
        tp::writeProfile("Ann", p);
        // The 7s differ from the defaults, so the comparison below shows that loading really put
        // the defaults back on the page.
        page->primaryCode.fill(7);
        EXPECT_EQ(loadDeviceControls(*page), c.result) << c.what;
        EXPECT_EQ(page->primaryCode, defaults.first) << c.what;
        // The file is opened again to check what was stored, not just what the page shows: a
        // current format word and a keyboard record holding the defaults.
        auto file = openDriverFile("Ann", kProfileRead);
        EXPECT_EQ(profileFormat(file->root()), 4) << c.what;
        EXPECT_EQ(openDeviceStream(file->root(), kKeyboardConfigName), 1) << c.what;
        EXPECT_EQ(*readDeviceRecord(file->root(), kKeyboardConfigName), defaultRecord()) << c.what;
    }
}

// SetUp gives only a driver name, so both loading and saving meet a missing file. Saving must
// report false and must not create it.
TEST_F(DeviceControlsTest, WithoutAProfileTheDefaultsStayAndNothingIsWritten) {
    page->primaryCode.fill(7);
    EXPECT_EQ(loadDeviceControls(*page), DeviceControlsLoad::NoProfile);
    EXPECT_EQ(page->primaryCode, defaults.first);
    EXPECT_FALSE(saveDeviceControls(*page));
    EXPECT_FALSE(platform::fileExists("./Ann.pl1"));
}

TEST_F(DeviceControlsTest, StoredBindingsComeBackThroughTheHooks) {
    tp::writeProfile("Ann", {});
    page->primaryCode[VVK_HORN] = 'J';
    saveCurrentDeviceControls();
    // Only the page changes here, after the save. Without this step 'J' would still be in place
    // even if loading did nothing.
    page->primaryCode[VVK_HORN] = 'Q';
    loadCurrentDeviceControls();
    EXPECT_EQ(page->primaryCode[VVK_HORN], 'J');
}

}  // namespace
