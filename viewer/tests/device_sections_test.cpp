/*
 * Checks how kmjin.ini becomes device sections and how joysticks are then matched to them. Tests
 * write the file into a temporary current directory, let read_defFile_kmjIn fill the global
 * deviceSections and look the sections up by name. The matching tests also fill the global
 * joystick records, run matchInputDevices and look at inputConfigs, whose slot 0 is the keyboard.
 * Since all of this is global, the order is fixed: read the file, add the joysticks, match, and
 * reset afterwards. Faults that end the program are provoked in a child process.
 */
#include "viewer/device_sections.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/warning_log.h"
#include "testkit/kmjin_writer.h"
#include "testkit/temp_dir.h"
#include "viewer/joystick.h"

namespace {

using testkit::KmjinWriter;

// Buttons count from 1 here, as in the file, so button(1) is kJoystickButtonFirst itself.
constexpr ControlCode button(int n) {
    return kJoystickButtonFirst + n - 1;
}

// Gives each test an empty directory of its own. The section list is global and outlives a test,
// and the exact counts expected below (3, 16 and 4) hold in one process only because every read
// starts the list afresh.
class KmjinTest : public ::testing::Test {
protected:
    void read(const KmjinWriter& file) {
        dir.write("kmjin.ini", file.text());
        read_defFile_kmjIn();
    }
    // The section read from the file under that name.
    const DeviceSection& section(const char* name) {
        // The list is newest first, so a section from the file is found before a built-in one of
        // the same name.
        for (const DeviceSection& s : deviceSections) {
            if (std::strcmp(s.config.name, name) == 0) return s;
        }
        // ADD_FAILURE does not leave the function, so an empty section is returned and the
        // caller's checks can still run.
        ADD_FAILURE() << "no section " << name;
        static DeviceSection none;
        return none;
    }
    std::string log() { return dir.read("warn.log"); }

    // The reader opens the file by a relative path, so this directory has to be the current one.
    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
};

// The built-in sections are there even when the file adds none, and later ones stand in front. The
// first number of nums is the axis count, which decides the default axes: two axes give steering
// and shared pedals, one gives steering alone.
TEST_F(KmjinTest, AFileWithoutSectionsLeavesTheBuiltInsNewestFirst) {
    read(KmjinWriter().line("; nothing here"));
    ASSERT_EQ(deviceSections.size(), 3u);
    auto it = deviceSections.begin();
    EXPECT_STREQ(it->config.name, "Two Axes Joystick");
    EXPECT_EQ(it->config.steerAxis, joystickAxisEntry(0));
    EXPECT_EQ(it->config.accelAxis, joystickAxisEntry(1));
    EXPECT_EQ(it->config.brakeAxis, joystickAxisEntry(1));
    EXPECT_EQ(it->nums[0], 2);
    ++it;
    EXPECT_STREQ(it->config.name, "One Axis Joystick");
    EXPECT_EQ(it->config.steerAxis, joystickAxisEntry(0));
    EXPECT_EQ(it->config.accelAxis, kNoAxis);
    EXPECT_EQ(it->config.pedalsOnAxis, 0);
    ++it;
    EXPECT_STREQ(it->config.name, "KEYBOARD only");
    EXPECT_EQ(it->nums[0], 0);
}

// A key counts only if it is the action's full name in the right case, and a value only if it is a
// full entry of the control list. Entries that fail this, but are otherwise harmless, are skipped
// and leave the action unbound.
TEST_F(KmjinTest, KeysNameWholeActionsAndValuesWholeEntries) {
    KmjinWriter f;
    f.device("Pad", "0x0206", 2, 12, 1, 0)
        .button("Pad", "VVK_CARV_ACCEL2", 1)
        .button("Pad", "VVK_CARV_GEAR", 2)                         // only the beginning of an action's name
        .button("Pad", "VVK_CARV_ACCEL", 3)                        // action 0, not VVK_CARV_ACCEL2
        .set("Pad", "VVK_HORN", "J B4")                            // the short name of button 4
        .set("Pad", "vvk_beams", testkit::joystickButtonValue(5))  // names are compared with case
        .hat("Pad", "VVK_CAM_LEFT", 2)
        .button("Pad", "VVK_MCOMP", 32)
        .set("Pad", "VVK_WIPER", "J A1+      (VA_JOYSTICK_00)");  // axes only for driving actions
    read(f);
    const DeviceSection& s = section("Pad");
    // The type is given in hexadecimal with its prefix, and nums keeps the order of the line, so
    // its second number is 12.
    EXPECT_EQ(s.type, 0x0206);
    EXPECT_EQ(s.nums[1], 12);
    const InputDeviceConfig& c = s.config;
    EXPECT_EQ(c.secondary[VVK_CARV_ACCEL2], button(1));
    EXPECT_EQ(c.secondary[VVK_CARV_ACCEL], button(3));
    EXPECT_EQ(c.secondary[VVK_CAM_LEFT], kHatLeft);
    EXPECT_EQ(c.secondary[VVK_MCOMP], button(32));
    // The two gears stand for the shortened key VVK_CARV_GEAR, which must not bind the actions
    // whose names begin with it.
    for (int a : {int(VVK_CARV_GEARR), int(VVK_CARV_GEAR1), int(VVK_HORN), int(VVK_BEAMS), int(VVK_WIPER)}) {
        EXPECT_EQ(c.secondary[a], kNoControl) << "action " << a;
    }
    // The keyboard stays the primary binding.
    EXPECT_EQ(c.primary[VVK_CARV_ACCEL], 0x26);
}

// Plus means inverted for throttle and right, and not inverted for brake and left; minus is the
// reverse. The F after the sign changes nothing in the inversion.
TEST_F(KmjinTest, AxisVariantsSetTheAxisAndItsInversion) {
    struct Case {
        const char* action;
        const char* variant;
        int invert;
    };
    const Case cases[] = {
        {"VVK_CARV_ACCEL", "+", 1},  {"VVK_CARV_ACCEL", "-", 0}, {"VVK_CARV_ACCEL", "+F", 1},
        {"VVK_CARV_ACCEL", "-F", 0}, {"VVK_CARV_BRAKE", "+", 0}, {"VVK_CARV_BRAKE", "-", 1},
        {"VVK_CARV_BRAKE", "-F", 1}, {"VVK_CARV_LEFT", "+", 0},  {"VVK_CARV_LEFT", "-", 1},
        {"VVK_CARV_RIGHT", "+", 1},  {"VVK_CARV_RIGHT", "-", 0}, {"VVK_CARV_RIGHT", "+F", 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.action) + k.variant);
        KmjinWriter f;
        // Axis 4 in the file is entry 3, as the file counts from 1. The device has a single axis,
        // so its pedals start without one and pedalsOnAxis can only come from the key read.
        f.device("Stick", "1", 1, 4, 0, 0).axis("Stick", k.action, 4, k.variant);
        read(f);
        const InputDeviceConfig& c = section("Stick").config;
        const std::string action = k.action;
        if (action == "VVK_CARV_ACCEL") {
            EXPECT_EQ(c.accelAxis, joystickAxisEntry(3));
            EXPECT_EQ(c.accelInvert, k.invert);
            EXPECT_EQ(c.pedalsOnAxis, 1);
        } else if (action == "VVK_CARV_BRAKE") {
            EXPECT_EQ(c.brakeAxis, joystickAxisEntry(3));
            EXPECT_EQ(c.brakeInvert, k.invert);
            EXPECT_EQ(c.pedalsOnAxis, 1);
        } else {
            EXPECT_EQ(c.steerAxis, joystickAxisEntry(3));
            EXPECT_EQ(c.steerInvert, k.invert);
            EXPECT_EQ(c.steerOnAxis, 1);
        }
    }
}

// The flag is decided at the moment a pedal's key is read, so the order of the keys matters. For
// Wheel both pedals start on entry 1; the throttle moves to entry 2 and sets the flag, then the
// brake joins it there and the flag stays 1.
TEST_F(KmjinTest, SeparatePedalsFollowTheAxesAsEachPedalIsReadAndStay) {
    KmjinWriter f;
    // Two axes: both pedals start on axis 2; throttle moves to axis 3.
    f.device("Wheel", "0", 3, 8, 0, 0)
        .axis("Wheel", "VVK_CARV_ACCEL", 3, "-")
        .axis("Wheel", "VVK_CARV_BRAKE", 3, "+");
    // One axis: no pedal axis until the throttle is read.
    f.device("Single", "0", 1, 2, 0, 0).axis("Single", "VVK_CARV_ACCEL", 1, "+");
    read(f);
    const InputDeviceConfig& wheel = section("Wheel").config;
    EXPECT_EQ(wheel.accelAxis, joystickAxisEntry(2));
    EXPECT_EQ(wheel.brakeAxis, joystickAxisEntry(2));
    EXPECT_EQ(wheel.separatePedals, 1);  // set when the throttle left axis 2, never cleared
    const InputDeviceConfig& single = section("Single").config;
    EXPECT_EQ(single.accelAxis, joystickAxisEntry(0));
    EXPECT_EQ(single.brakeAxis, kNoAxis);
    // A brake without an axis does not count as a pedal on a different axis.
    EXPECT_EQ(single.separatePedals, 0);
}

// The button goes into the secondary binding, and the default brake axis, the second one of a
// two-axis device, remains beside it.
TEST_F(KmjinTest, ADrivingActionOnAButtonKeepsItsAxis) {
    KmjinWriter f;
    f.device("Wheel", "0", 2, 8, 0, 0).button("Wheel", "VVK_CARV_BRAKE", 2);
    read(f);
    const InputDeviceConfig& c = section("Wheel").config;
    EXPECT_EQ(c.secondary[VVK_CARV_BRAKE], button(2));
    EXPECT_EQ(c.brakeAxis, joystickAxisEntry(1));
}

// The scan looks for bracket pairs and not for lines of a certain form, so [fast] counts although
// it is a value. The unclosed [three is passed over, and [] ends the scan before [four] is
// reached.
TEST_F(KmjinTest, SectionNamesComeFromBracketsAnywhereAndEndAtAnEmptyName) {
    dir.write("names.ini", "[one]\nspeed=[fast]\n  x [two] y\n[three\n[]\n[four]\n");
    // The second argument is the room for the whole list. one and fast need 4 + 5 bytes and the
    // final zero, 10 in all; with 9 only one still fits.
    EXPECT_EQ(readIniSectionNames(".\\names.ini", 1300), (std::vector<std::string>{"one", "fast", "two"}));
    // Each name takes its length and a zero, and the list a final zero.
    EXPECT_EQ(readIniSectionNames(".\\names.ini", 10), (std::vector<std::string>{"one", "fast"}));
    EXPECT_EQ(readIniSectionNames(".\\names.ini", 9), (std::vector<std::string>{"one"}));
    EXPECT_TRUE(readIniSectionNames(".\\missing.ini", 1300).empty());
}

TEST_F(KmjinTest, SectionsPastTheThirteenthAndKeysPastTheFortySeventhAreIgnored) {
    KmjinWriter f;
    // One device more than the reader takes, so Dev14 must be missing at the end.
    for (int i = 1; i <= 14; ++i) f.device("Dev" + std::to_string(i), "0", 2, 0, 0, 0);
    // "type" and "nums" count among the 47 keys: 45 more are read.
    for (int k = 0; k < 45; ++k) f.set("Dev1", "unused" + std::to_string(k), "x");
    // This is the 48th key of Dev1 and is dropped. The same action in Dev2 is bound, which shows
    // that the keys are counted for each section by itself.
    f.button("Dev1", "VVK_HORN", 7);
    f.button("Dev2", "VVK_HORN", 8);
    read(f);
    EXPECT_EQ(deviceSections.size(), 3u + 13u);
    EXPECT_EQ(section("Dev1").config.secondary[VVK_HORN], kNoControl);
    EXPECT_EQ(section("Dev2").config.secondary[VVK_HORN], button(8));
    for (const DeviceSection& s : deviceSections) EXPECT_STRNE(s.config.name, "Dev14");
}

// Only First joins the three built-in sections: the empty name hides Second, though that section
// is complete.
TEST_F(KmjinTest, AnEmptySectionNameEndsTheList) {
    KmjinWriter f;
    f.device("First", "0", 2, 0, 0, 0).line("[]").line("[Second]").line("type=0").line("nums=2 0 0 0");
    read(f);
    EXPECT_EQ(deviceSections.size(), 4u);
    EXPECT_STREQ(deviceSections.begin()->config.name, "First");
}

// The result is 1 for an exact match, 2 for a generic one and 0 for none. An exact match needs the
// name, the axis count and the hat count; the button count may differ, as 99 against 10 shows.
TEST_F(KmjinTest, JoysticksMatchExactlyByNameAndCountsElseGenerically) {
    KmjinWriter f;
    f.device("Wheel X", "0", 3, 10, 1, 0).button("Wheel X", "VVK_HORN", 1);
    f.device("Any", "0", 2, 0, 0, 0).button("Any", "VVK_HORN", 2);
    read(f);
    const DeviceSection* found = nullptr;
    EXPECT_EQ(findDeviceConfig("Wheel X", 0, 3, 99, 1, 0, &found), 1);
    EXPECT_STREQ(found->config.name, "Wheel X");
    // A different hat count, or a name differing in case, is no exact match.
    EXPECT_EQ(findDeviceConfig("Wheel X", 0, 3, 10, 0, 0, &found), 2);
    // A generic section may have fewer axes than the joystick: three axes are served by Any, which
    // has two and stands at the front of the list.
    EXPECT_STREQ(found->config.name, "Any");
    EXPECT_EQ(findDeviceConfig("wheel x", 0, 3, 10, 1, 0, &found), 2);
    EXPECT_EQ(findDeviceConfig("Stick", 0, 1, 4, 0, 0, &found), 2);
    EXPECT_STREQ(found->config.name, "One Axis Joystick");
    // Without axes nothing matches, not even the keyboard section, whose axis count is 0 as well.
    EXPECT_EQ(findDeviceConfig("Buttons only", 0, 0, 4, 0, 0, &found), 0);
}

// Adds the global joystick records and configuration slots to the file fixture. The count must go
// back to 0 after each test, because addJoystick appends behind the records already counted.
class MatchTest : public KmjinTest {
protected:
    void SetUp() override { resetInputConfigs(); }
    void TearDown() override {
        joystickCount = 0;
        resetInputConfigs();
    }
    void addJoystick(const char* name, int axes, int hats) {
        JoystickRecord& r = joystickRecords[joystickCount++];
        // The record may still hold values from an earlier test, so it is cleared before the
        // fields are set.
        r = JoystickRecord{};
        // Both names are the same, so the tests do not depend on which of them is used for
        // matching.
        std::strcpy(r.instanceName, name);
        std::strcpy(r.productName, name);
        r.axisCount = static_cast<uint16_t>(axes);
        r.povCount = static_cast<uint16_t>(hats);
    }
};

// Slot 0 is the keyboard and joystick i takes slot i + 1 here, which makes four slots for three
// joysticks. A slot bears the joystick's name even when a generic section such as the one-axis
// built-in supplied its settings.
TEST_F(MatchTest, EveryJoystickGetsTheNextSlotNamedAfterIt) {
    KmjinWriter f;
    f.device("Wheel X", "0", 3, 10, 1, 0).button("Wheel X", "VVK_HORN", 1);
    read(f);
    addJoystick("Wheel X", 3, 1);
    addJoystick("Cheap stick", 1, 0);
    addJoystick("Buttons", 0, 0);
    matchInputDevices();
    ASSERT_EQ(inputConfigCount, 4);
    EXPECT_STREQ(inputConfigs[0].name, "KEYBOARD only");
    EXPECT_STREQ(inputConfigs[1].name, "Wheel X");
    EXPECT_EQ(inputConfigs[1].secondary[VVK_HORN], button(1));
    EXPECT_EQ(inputConfigs[1].joystickIndex, 0);
    EXPECT_STREQ(inputConfigs[2].name, "Cheap stick");
    EXPECT_EQ(inputConfigs[2].steerAxis, joystickAxisEntry(0));
    EXPECT_EQ(inputConfigs[2].accelAxis, kNoAxis);
    // Nothing fits a device without axes: the slot keeps what it had.
    EXPECT_STREQ(inputConfigs[3].name, "KEYBOARD only");
    EXPECT_EQ(inputConfigs[3].joystickIndex, 2);
}

// The first wheel fills slot 1 without and slot 2 with the shifter, both for joystick 0. Plain
// follows in slot 3, and the second wheel gets slot 4 alone, so a slot number can't be worked out
// from the joystick index.
TEST_F(MatchTest, TheFirstShifterWheelGetsTwoConfigurationsAndLaterOnesOnlyTheShifter) {
    read(KmjinWriter());
    addJoystick("ACT LABS Force RS", 2, 1);
    addJoystick("Plain", 2, 0);
    // Lower case and a suffix: the wheel is still recognised, and its slot bears the fixed shifter
    // name instead of this one.
    addJoystick("act labs force rs (2)", 2, 1);
    matchInputDevices();
    ASSERT_EQ(inputConfigCount, 5);
    EXPECT_STREQ(inputConfigs[1].name, "ACT LABS Force RS");
    EXPECT_EQ(inputConfigs[1].secondary[VVK_CARV_GEAR1], kNoControl);
    for (int slot : {2, 4}) {
        SCOPED_TRACE(slot);
        const InputDeviceConfig& c = inputConfigs[slot];
        EXPECT_STREQ(c.name, "ACT LABS Force RS + SHIFTER");
        EXPECT_EQ(c.secondary[VVK_CARV_GEARR], 294);
        // Gears 1 to 7 in order. The codes do not run on from each other, so each gear is compared
        // with its own entry.
        const ControlCode gears[7] = {264, 265, 259, 260, 291, 292, 293};
        for (int g = 0; g < 7; ++g) EXPECT_EQ(c.secondary[VVK_CARV_GEAR1 + g], gears[g]) << "gear " << g + 1;
        EXPECT_EQ(c.steerAxis, joystickAxisEntry(0));
    }
    EXPECT_EQ(inputConfigs[2].joystickIndex, 0);
    EXPECT_EQ(inputConfigs[3].joystickIndex, 1);
    EXPECT_EQ(inputConfigs[4].joystickIndex, 2);
}

using KmjinDeathTest = KmjinTest;

// Each fault must leave its text in warn.log and end with kFatalExitCode. #1 stands for a section
// without a type, #2 for counts that are all zero. The DeathTest ending makes googletest run this
// suite before the ordinary ones.
TEST_F(KmjinDeathTest, TheFourFaultsOfTheFileEndTheProgram) {
    struct Case {
        const char* file;  // null: no file
        const char* text;
    };
    const Case cases[] = {
        {nullptr, "\".\\kmjin.ini\" was not found in "},
        {"[Pad]\nnums=2 0 0 0\n", "read_defFile_kmjIn(): #1"},
        {"[Pad]\ntype=0\nnums=0 0 0 0\n", "read_defFile_kmjIn(): #2"},
        {"[Pad]\ntype=0\nnums=2 0 0 0\nVVK_HORN=$$$.$$$\n", "read_defFile_kmjIn: undefined [Pad]VVK_HORN "},
        // A bracket pair in a value names a section the file does not have.
        {"[Pad]\ntype=0\nnums=2 0 0 0\nspeed=[fast]\n", "read_defFile_kmjIn(): #1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh directory for each case keeps the logs apart and lets the first case really find
        // no file.
        testkit::TempDir inner(testkit::TempDir::Enter::Yes);
        if (c.file) inner.write("kmjin.ini", c.file);
        // The reader runs in a child process, so its exit does not end the test. The empty pattern
        // accepts whatever goes to stderr; the message is looked up in the log the child leaves
        // behind.
        EXPECT_EXIT(read_defFile_kmjIn(), ::testing::ExitedWithCode(kFatalExitCode), "");
        EXPECT_NE(inner.read("warn.log").find(c.text), std::string::npos) << inner.read("warn.log");
    }
}

}  // namespace
