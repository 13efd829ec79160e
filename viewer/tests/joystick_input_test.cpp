/*
 * Checks the step that turns a raw joystick reading into the control slots and axis values that
 * actions are read from. The first group calls copyJoystickState on local objects with a made-up
 * clock, so hats, button timing and axis scaling are tested without a device. The second group
 * runs the whole path with a virtual joystick: definitions read, layer opened, devices matched,
 * configuration selected, then polled through readJoystickIntoInput. That path uses the global
 * input state, which JoystickFixture resets.
 */
#include "viewer/joystick_input.h"

#include <gtest/gtest.h>

#include "platform/result_codes.h"
#include "platform/virtual_joystick.h"
#include "platform/window_messages.h"
#include "testkit/kmjin_writer.h"
#include "testkit/temp_dir.h"
#include "viewer/device_sections.h"
#include "viewer/tests/joystick_fixture.h"

namespace {

// Starts with one hat and axes 0 to 2 usable, which leaves axis 3 as the unusable one for the axis
// test.
class JoystickCopyTest : public ::testing::Test {
protected:
    JoystickCopyTest() {
        record.povCount = 1;
        for (int i = 0; i < 3; ++i) record.axisUsable[i] = 1;
    }
    void copy(double nowMs) { copyJoystickState(reading, record, config, nowMs, state, memory); }
    // One frame: the released controls cleared, then the joystick copied.
    void frame(double nowMs) {
        clearReleasedControls(state);
        copy(nowMs);
    }
    uint8_t down(ControlCode code) const { return state.controls[code].down; }

    platform::JoystickState reading;
    JoystickRecord record;
    InputDeviceConfig config;
    InputState state;
    // Must be the same object from frame to frame: a new press and the time since a button was
    // last down cannot be told from a single reading.
    JoystickCopyMemory memory;
};

TEST_F(JoystickCopyTest, OnlyTheHatsFourExactDirectionsCount) {
    struct Case {
        uint32_t angle;
        ControlCode code;  // kNoControl: none
    };
    // Angles are hundredths of a degree clockwise from up, so 9000 is right. A diagonal such as
    // 4500 gives no direction at all, not two.
    const Case cases[] = {{0, kHatUp},
                          {9000, kHatRight},
                          {18000, kHatDown},
                          {27000, kHatLeft},
                          {4500, kNoControl},
                          {31500, kNoControl},
                          {platform::kHatCentred, kNoControl}};
    double now = 0;
    for (const Case& c : cases) {
        reading.hats[0] = c.angle;
        frame(now += 100);
        // Relies on the four hat codes being consecutive; checking each one proves that no second
        // direction is down.
        for (ControlCode code = kHatUp; code <= kHatRight; ++code) {
            EXPECT_EQ(down(code), code == c.code ? 1 : 0) << "angle " << c.angle << " code " << code;
        }
    }
    // Without hat directions in the configuration, or without a hat, nothing.
    reading.hats[0] = 0;
    config.povDirections = 0;
    frame(now += 100);
    EXPECT_EQ(down(kHatUp), 0);
    config.povDirections = 4;
    record.povCount = 0;
    frame(now += 100);
    EXPECT_EQ(down(kHatUp), 0);
}

TEST_F(JoystickCopyTest, AHeldButtonStaysDownThirtyMillisecondsAfterRelease) {
    const ControlCode held = kJoystickButtonFirst + 2;
    const ControlCode once = kJoystickButtonFirst + 3;
    // The only difference between the two buttons; the hold time and the repeat while pressed
    // depend on this mark.
    state.controls[held].held = 1;

    // DirectInput marks a pressed button by the high bit of its byte.
    reading.buttons[2] = 0x80;
    reading.buttons[3] = 0x80;
    frame(1000);
    EXPECT_EQ(down(held), 1);
    EXPECT_EQ(down(once), 1);
    frame(1016);  // still pressed: a button that acts once counted only when it went down
    EXPECT_EQ(down(held), 1);
    EXPECT_EQ(down(once), 0);

    reading.buttons[2] = 0;
    reading.buttons[3] = 0;
    frame(1045);  // 29 ms after it was last seen down
    EXPECT_EQ(down(held), 1);
    // 1047 - 1016 = 31 ms, past the hold. clearReleasedControls skips held slots, so the copy
    // itself has to clear this one.
    frame(1047);
    EXPECT_EQ(down(held), 0);
    EXPECT_EQ(down(once), 0);

    // Pressed and released between two frames: the next frame still sees it.
    reading.buttons[3] = 0x80;
    frame(2000);
    EXPECT_EQ(down(once), 1);
    reading.buttons[3] = 0;
    frame(2016);
    EXPECT_EQ(down(once), 0);
}

TEST_F(JoystickCopyTest, AxesAreScaledInvertedAndHeldInRange) {
    // Raw axes run from -1000 to 1000: 500 becomes 0.5, and -250 with inversion becomes 0.25.
    reading.axes[0] = 500;
    reading.axes[1] = -250;
    reading.axes[2] = 1500;  // past the range: held to 1
    reading.axes[3] = 800;   // not usable: 0
    state.axes[joystickAxisEntry(1)].invert = 1;
    // A stale value shows that an unusable axis is written to 0 and not merely skipped.
    state.axes[joystickAxisEntry(3)].value = 0.3f;
    copy(0);
    EXPECT_FLOAT_EQ(state.axes[joystickAxisEntry(0)].value, 0.5f);
    EXPECT_FLOAT_EQ(state.axes[joystickAxisEntry(1)].value, 0.25f);
    EXPECT_FLOAT_EQ(state.axes[joystickAxisEntry(2)].value, 1.0f);
    EXPECT_EQ(state.axes[joystickAxisEntry(3)].value, 0.0f);
    EXPECT_EQ(state.axes[kMouseAxisX].value, 0.0f);
}

using JoystickDemoTest = JoystickFixture;

TEST_F(JoystickDemoTest, AMatchedTwoAxisJoystickSteersAndTheUpArrowStillAccelerates) {
    // Entering the directory makes the relative name kmjin.ini refer to the file written below.
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    testkit::KmjinWriter models;
    // Axis and button numbers in the definitions start at 1, so they mean axis 0 and button 0 of
    // the virtual stick.
    models.device("Demo Stick", "0", 2, 6, 0, 0)
        .axis("Demo Stick", "VVK_CARV_LEFT", 1, "+")
        .button("Demo Stick", "VVK_HORN", 1);
    dir.write("kmjin.ini", models.text());
    platform::VirtualJoystick stick("Demo Stick", platform::kSubtypeUnknown, 2, 6, 0);

    // The order matters: matching needs both the definitions read and the attached devices listed,
    // and selecting needs the configuration that matching adds after the keyboard.
    read_defFile_kmjIn();
    joystickActive = initJoysticks(0) == 0 ? 1 : 0;
    ASSERT_EQ(joystickActive, 1);
    matchInputDevices();
    ASSERT_EQ(inputConfigCount, 2);
    ASSERT_EQ(selectInputDevice(1), 0);
    EXPECT_STREQ(currentInputConfig.name, "Demo Stick");

    stick.setAxis(0, 16384);  // half travel to the right
    stick.setButton(0, true);
    clearReleasedControls(inputState);
    ASSERT_EQ(readJoystickIntoInput(10.0), 0u);
    EXPECT_NEAR(getAxisValue(currentInputConfig, kSteerAxis), 0.5f, 0.001f);
    EXPECT_EQ(getActionState(currentInputConfig, VVK_HORN), 1);

    // The matched configuration keeps the keyboard bindings, so the arrow key works beside the
    // stick.
    inputState.controls[platform::kVkUp].down = 1;
    EXPECT_EQ(getActionState(currentInputConfig, VVK_CARV_ACCEL), 1);
    // The keyboard's release: a held key clears when it goes up.
    inputState.controls[platform::kVkUp].down = 0;
    EXPECT_EQ(getActionState(currentInputConfig, VVK_CARV_ACCEL), 0);

    // Back on the keyboard the joystick is no longer read into the actions.
    ASSERT_EQ(selectInputDevice(0), 0);
    EXPECT_EQ(getAxisValue(currentInputConfig, kSteerAxis), 0.0f);
}

TEST_F(JoystickDemoTest, NothingIsReadWhileNoJoystickIsActive) {
    EXPECT_EQ(readJoystickIntoInput(0.0), platform::kErrNotInitialized);
    platform::VirtualJoystick stick("Stick", platform::kSubtypeUnknown, 2, 2, 0);
    // Opening the layer is not enough; reading also requires the joystickActive flag, which the
    // caller sets.
    ASSERT_EQ(initJoysticks(0), 0u);
    EXPECT_EQ(readJoystickIntoInput(0.0), platform::kErrNotInitialized);
    joystickActive = 1;
    EXPECT_EQ(readJoystickIntoInput(0.0), 0u);
}

}  // namespace
