// The game's settings from truck.ini and the room's place on the screen.
#include "game/app/truck_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/warning_log.h"
#include "game/app/game_state.h"
#include "platform/fs.h"
#include "testkit/temp_dir.h"

namespace {

// Gives each test a folder of its own to write truck.ini in, and a reset game state, so settings
// from one test cannot reach the next.
class TruckSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { resetGameState(); }
    // The order counts: the file is written, the platform layer is told that files changed, and
    // only then are the settings read.
    TruckIniResult load(const std::string& text, TruckSettings& out) {
        dir.write("truck.ini", text);
        platform::noteFileSystemChange();
        return loadTruckSettings(kTruckIni, out);
    }
    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
};

TEST(RoomRectangle, FollowsTheScreenHeight) {
    const struct {
        int width, height;
        // Left, top, right, bottom. The room is normally 300 lines high: a 600-line screen has it
        // from 90 to 390, and a 400-line one from 40 to 340. On 300 lines it starts at 90 and ends
        // at the screen's edge, so 210 lines are left; on 200 lines it runs from 140 to 200.
        SurfaceRect rect;
    } cases[] = {
        {800, 600, {0, 90, 800, 390}}, {640, 480, {0, 90, 640, 390}},  {640, 400, {0, 40, 640, 340}},
        {640, 300, {0, 90, 640, 300}}, {320, 200, {0, 140, 320, 200}}, {640, 1000, {0, 90, 640, 390}},
    };
    for (const auto& c : cases) EXPECT_EQ(roomRectangle(c.width, c.height), c.rect) << c.height;
}

TEST_F(TruckSettingsTest, SwitchesAreOnOnlyForExactlyOn) {
    const struct {
        const char* value;
        // The comparison is case-sensitive, so "On" and "ON" count as off. An empty value is off
        // as well, unlike a missing key, which for kmph and helicopters means on.
        int on;
    } cases[] = {{"on", 1}, {"On", 0}, {"ON", 0}, {"off", 0}, {"", 0}, {"yes", 0}};
    for (const auto& c : cases) {
        // A new object for each value, so that an "on" from an earlier round cannot pass for the
        // result of this one.
        TruckSettings s;
        const std::string v = c.value;
        // The tech list is named in every text because a file without it is a fault, whatever the
        // switches say.
        ASSERT_TRUE(load("[ENV]\nprn_joy=" + v + "\n[CAR]\ntch_file=t.tch\nf5f6f7=" + v + "\nkmph=" + v +
                             "\nhelicopters=" + v + "\nturnHead=" + v + "\n",
                         s)
                        .fault.empty());
        EXPECT_EQ(s.prnJoy, c.on) << v;
        EXPECT_EQ(s.f5f6f7, c.on) << v;
        EXPECT_EQ(s.kmph, c.on) << v;
        EXPECT_EQ(s.helicopters, c.on) << v;
        EXPECT_EQ(s.turnHead, c.on) << v;
    }
}

TEST_F(TruckSettingsTest, DefaultsOfAFileWithOnlyTheTechList) {
    TruckSettings s;
    ASSERT_TRUE(load("[CAR]\ntch_file=trucks.tch\n", s).fault.empty());
    // The folder prefix is put in front of the name from the file.
    EXPECT_EQ(s.techListPath, ".\\trucks.tch");
    EXPECT_EQ(s.joyDeadZone, -1);  // the joystick layer gets -100
    EXPECT_EQ(s.kmph, 1);
    EXPECT_EQ(s.helicopters, 1);
    EXPECT_EQ(s.f5f6f7, 0);
    EXPECT_EQ(s.asts, 0);
    // The masks have defaults for every view mode, not just the first.
    for (int i = 0; i < kViewModes; ++i) {
        EXPECT_EQ(s.maskXview0[i], 0);
        EXPECT_EQ(s.maskYview0[i], 10);
        EXPECT_EQ(s.maskYview1[i], 380);
        EXPECT_EQ(s.maskYtile[i], 430);
    }
}

TEST_F(TruckSettingsTest, ListsAndNumbersAreRead) {
    TruckSettings s;
    ASSERT_TRUE(
        load("[ENV]\njoydeadzone=7\n[CAR]\ntch_file=a.tch\nmaskYview0=1 2 3\nmaskYtile=5 6 7 8 9\nASTS=on\n",
             s)
            .fault.empty());
    EXPECT_EQ(s.joyDeadZone, 7);
    EXPECT_EQ(s.asts, 1);
    // A list may be shorter than the number of view modes. The three values given replace the
    // first three entries, and the other two keep the default 10.
    const int yview0[kViewModes] = {1, 2, 3, 10, 10};
    const int ytile[kViewModes] = {5, 6, 7, 8, 9};
    for (int i = 0; i < kViewModes; ++i) {
        EXPECT_EQ(s.maskYview0[i], yview0[i]) << i;
        EXPECT_EQ(s.maskYtile[i], ytile[i]) << i;
    }
}

TEST_F(TruckSettingsTest, MissingOrOverlongTechListIsAFault) {
    // The longest name accepted has 70 characters; one more makes the whole load a fault instead
    // of being cut.
    const std::string seventy(70, 'a'), seventyOne(71, 'a');
    const struct {
        std::string car;
        bool fault;
    } cases[] = {{"", true},
                 {"tch_file=$$$.$$$\n", true},
                 {"tch_file=" + seventy + "\n", false},
                 {"tch_file=" + seventyOne + "\n", true}};
    for (const auto& c : cases) {
        TruckSettings s;
        const TruckIniResult r = load("[CAR]\n" + c.car, s);
        EXPECT_EQ(!r.fault.empty(), c.fault) << c.car;
        // A missing name, the placeholder name and an overlong name share one text, so the message
        // does not tell which of them happened.
        if (c.fault) {
            EXPECT_EQ(r.fault, "There is NO appointed tch_file in INI_FILE");
        }
    }
}

TEST_F(TruckSettingsTest, AMissingFileNamesItselfAndTheFolder) {
    TruckSettings s;
    const TruckIniResult r = loadTruckSettings(".\\absent.ini", s);
    // Only the start of the text is compared, as the folder that follows differs from run to run.
    EXPECT_EQ(r.fault.rfind("\".\\absent.ini\" was not found in ", 0), 0u) << r.fault;
}

using TruckSettingsDeathTest = TruckSettingsTest;

TEST_F(TruckSettingsDeathTest, FaultsAreFatalWithTheirTexts) {
    setWarningLogName("warn.log");
    // No truck.ini has been written yet, so this is the missing-file fault. The exit happens in a
    // child process, which is why its message is looked up in the log file on disk.
    EXPECT_EXIT(readTruckIni(), ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_NE(dir.read("warn.log").find("was not found in"), std::string::npos) << dir.read("warn.log");
    // Now the file exists but names no tech list, which leads to the second fatal text.
    dir.write("truck.ini", "[CAR]\nkmph=on\n");
    platform::noteFileSystemChange();
    EXPECT_EXIT(readTruckIni(), ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_NE(dir.read("warn.log").find("There is NO appointed tch_file in INI_FILE"), std::string::npos);
}

}  // namespace
