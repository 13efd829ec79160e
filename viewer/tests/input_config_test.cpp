/*
 * Checks how a stored device configuration becomes the current one and how actions and axes are
 * then read through it. A test fills a slot of inputConfigs, raises inputConfigCount and calls
 * selectInputDevice, which copies the slot into currentInputConfig and prepares the shared
 * inputState. getActionState and getAxisValue then look up the bound entries of inputState. Since
 * these objects are global, the fixture resets them around each test.
 */
#include "viewer/input_config.h"

#include <gtest/gtest.h>

#include "platform/window_messages.h"

namespace {

// The slot of a letter key: a key's slot is its character code.
ControlSlot& keySlot(char key) { return inputState.controls[static_cast<unsigned char>(key)]; }

class InputConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetInputConfigs();
        inputState = InputState();
    }
    // Resetting afterwards too keeps bindings and pressed keys from reaching tests of other suites
    // in the same program.
    void TearDown() override {
        resetInputConfigs();
        inputState = InputState();
    }
};

TEST_F(InputConfigTest, TheKeyboardConfigurationDrivesWithItsDefaultKeys) {
    EXPECT_EQ(selectInputDevice(0), 0);
    EXPECT_STREQ(currentInputConfig.name, "KEYBOARD only");
    EXPECT_EQ(currentInputConfig.joystickIndex, -1);
    struct Case {
        int action;
        ControlCode key;
    };
    // The numbers are Windows virtual-key codes: 0x26 is the up arrow, 0x11 Control, 0x22 Page
    // Down, 0x77 F8, 0x6B the keypad plus, 0x20 space and 0x73 F4.
    const Case cases[] = {{VVK_CARV_ACCEL, 0x26}, {VVK_CARV_ACCEL2, 0x11},  {VVK_CARV_GEAR1, '1'},
                          {VVK_CARV_GEARN, '0'},  {VVK_CAM_RIGHT, 0x22},    {VVK_QSAVE, 0x77},
                          {VVK_BUY, 0x6B},        {VVK_START_ENGINE, 0x20}, {VVK_MCOMP, 0x73}};
    for (const Case& c : cases) {
        EXPECT_EQ(currentInputConfig.primary[c.action], c.key) << "action " << c.action;
        inputState.controls[c.key].down = 1;
        EXPECT_EQ(getActionState(currentInputConfig, c.action), 1);
        // Released again so that the next action can read 1 only through its own key.
        inputState.controls[c.key].down = 0;
    }
    // An action without a default key holds kNoControl and reads as not pressed.
    EXPECT_EQ(currentInputConfig.primary[VVK_VIEWER_LEFT], kNoControl);
    EXPECT_EQ(getActionState(currentInputConfig, VVK_VIEWER_LEFT), 0);
}

TEST_F(InputConfigTest, SelectingMarksTheControlsOfHeldActionsAndClearsTheState) {
    InputDeviceConfig& pad = inputConfigs[1];
    pad.setName("Pad");
    pad.secondary[VVK_HORN] = kJoystickButtonFirst;             // a held action
    pad.secondary[VVK_CARV_GEARUP] = kJoystickButtonFirst + 1;  // acts once per press
    // Slot 0 is the keyboard; the count must cover slot 1 or selecting it is refused.
    inputConfigCount = 2;
    // Leftovers of an earlier device: the held mark, the pressed state and the axis value must all
    // be gone after selecting.
    keySlot('Q').held = 1;
    keySlot('Q').down = 1;
    inputState.axes[3].value = 0.7f;

    EXPECT_EQ(selectInputDevice(1), 0);
    EXPECT_STREQ(currentInputConfig.name, "Pad");
    EXPECT_EQ(keySlot('Q').held, 0);
    EXPECT_EQ(keySlot('Q').down, 0);
    EXPECT_EQ(inputState.axes[3].value, 0.0f);
    EXPECT_EQ(inputState.controls[kJoystickButtonFirst].held, 1);
    EXPECT_EQ(inputState.controls[kJoystickButtonFirst + 1].held, 0);
    // The slot kept its default keyboard bindings beside the pad buttons, so an action's held mark
    // goes to both its primary and its secondary control.
    EXPECT_EQ(keySlot('H').held, 1);  // the horn's key
    EXPECT_EQ(inputState.controls[platform::kVkUp].held, 1);
    EXPECT_EQ(keySlot('A').held, 0);  // gear up's key
    EXPECT_EQ(currentInputConfig.shifter, 0);
}

TEST_F(InputConfigTest, InversionsAreCopiedToBothAxesOfEachControl) {
    InputDeviceConfig& c = inputConfigs[1];
    c.steerAxis = joystickAxisEntry(0);
    c.steerAxis2 = joystickAxisEntry(5);
    c.steerInvert = 1;
    c.accelAxis = joystickAxisEntry(1);
    c.accelInvert = 0;
    c.brakeAxis = joystickAxisEntry(2);
    c.brakeInvert = 1;
    inputConfigCount = 2;
    inputState.axes[joystickAxisEntry(7)].invert = 1;  // left from before: cleared

    ASSERT_EQ(selectInputDevice(1), 0);
    // joystickAxisEntry(n) is n + 2 here: steering on axes 0 and 5 marks entries 2 and 7, braking
    // on axis 2 marks entry 4. Entry 3 (accelerator) stays 0, and the old mark in entry 9 is
    // cleared.
    const int inverted[] = {0, 0, 1, 0, 1, 0, 0, 1, 0, 0};
    for (int i = 0; i < kAxisInputCount; ++i)
        EXPECT_EQ(inputState.axes[i].invert, inverted[i]) << "axis " << i;
}

TEST_F(InputConfigTest, TheShifterConfigurationHoldsItsGearControls) {
    InputDeviceConfig& c = inputConfigs[1];
    c.setName("ACT LABS Force RS + SHIFTER");
    // Selecting overrides this in the current copy: povDirections becomes 4 and shifter 1, while
    // the slot's own shifter stays 0.
    c.povDirections = 0;
    c.secondary[VVK_CARV_GEARR] = kHatRight;
    c.secondary[VVK_CARV_GEAR3] = kJoystickButtonFirst;
    c.secondary[VVK_CARV_GEAR8] = kJoystickButtonFirst + 9;
    inputConfigCount = 2;
    ASSERT_EQ(selectInputDevice(1), 0);
    EXPECT_EQ(currentInputConfig.shifter, 1);
    EXPECT_EQ(currentInputConfig.povDirections, 4);
    EXPECT_EQ(inputState.controls[kHatRight].held, 1);
    EXPECT_EQ(inputState.controls[kJoystickButtonFirst].held, 1);
    // Reverse and gear 3 are held positions of the lever, but the control bound to gear 8 is not
    // marked held.
    EXPECT_EQ(inputState.controls[kJoystickButtonFirst + 9].held, 0);
    EXPECT_TRUE(shifterActive(currentInputConfig, 0));
    EXPECT_FALSE(shifterActive(currentInputConfig, 1));
    EXPECT_FALSE(shifterActive(inputConfigs[0], 0));
    // The stored slot itself is left as it was.
    EXPECT_EQ(inputConfigs[1].shifter, 0);
}

TEST_F(InputConfigTest, ABadIndexChangesNothing) {
    inputConfigs[1].setName("Pad");
    inputConfigCount = 2;
    ASSERT_EQ(selectInputDevice(1), 0);
    keySlot('Z').down = 1;
    // One below the range, the first index past the two configurations, and one far outside; each
    // returns 1 and leaves both the configuration and the pressed key alone.
    for (int index : {-1, 2, 13}) {
        EXPECT_EQ(selectInputDevice(index), 1) << index;
        EXPECT_STREQ(currentInputConfig.name, "Pad");
        EXPECT_EQ(keySlot('Z').down, 1);
    }
}

TEST_F(InputConfigTest, ThePrimaryBindingAnswersBeforeTheSecondary) {
    InputDeviceConfig c;
    c.secondary[VVK_HORN] = kJoystickButtonFirst + 3;
    // The values 2 and 1 differ so that the result shows which binding answered.
    keySlot('H').down = 2;
    inputState.controls[kJoystickButtonFirst + 3].down = 1;
    EXPECT_EQ(getActionState(c, VVK_HORN), 2);
    keySlot('H').down = 0;
    EXPECT_EQ(getActionState(c, VVK_HORN), 1);
    inputState.controls[kJoystickButtonFirst + 3].down = 0;
    EXPECT_EQ(getActionState(c, VVK_HORN), 0);
    // Actions outside the table and bindings without a slot read 0.
    c.secondary[VVK_BEAMS] = 300;
    // With L up, the answer has to come through the secondary code 300, which has no slot.
    keySlot('L').down = 0;
    EXPECT_EQ(getActionState(c, VVK_BEAMS), 0);
    EXPECT_EQ(getActionState(c, -1), 0);
    EXPECT_EQ(getActionState(c, kGameActionCount), 0);
}

TEST_F(InputConfigTest, TwoAxesOfOneControlGiveTheirMean) {
    InputDeviceConfig c;
    inputState.axes[joystickAxisEntry(0)].value = 0.5f;
    inputState.axes[joystickAxisEntry(3)].value = -0.1f;
    inputState.axes[kMouseAxisX].value = 0.25f;
    // The entries already hold values, but a control with no axis bound reads 0.
    EXPECT_EQ(getAxisValue(c, kSteerAxis), 0.0f);
    c.steerAxis = joystickAxisEntry(0);
    EXPECT_FLOAT_EQ(getAxisValue(c, kSteerAxis), 0.5f);
    c.steerAxis2 = joystickAxisEntry(3);
    // (0.5 + -0.1) / 2 = 0.2.
    EXPECT_FLOAT_EQ(getAxisValue(c, kSteerAxis), 0.2f);
    c.steerAxis = kNoAxis;
    // With one axis left, its value counts in full and is not halved.
    EXPECT_FLOAT_EQ(getAxisValue(c, kSteerAxis), -0.1f);
    c.accelAxis = kMouseAxisX;
    EXPECT_FLOAT_EQ(getAxisValue(c, kAccelAxis), 0.25f);
    EXPECT_EQ(getAxisValue(c, kBrakeAxis), 0.0f);
    EXPECT_EQ(getAxisValue(c, 3), 0.0f);
}

TEST_F(InputConfigTest, ClearingKeepsHeldControlsUntilTheWholeStateIsCleared) {
    keySlot('H').held = 1;
    keySlot('H').down = 1;
    keySlot('A').down = 1;
    // The per-frame clearing: H is marked held and stays down until something releases it, A is
    // not and drops at once.
    clearReleasedControls(inputState);
    EXPECT_EQ(keySlot('H').down, 1);
    EXPECT_EQ(keySlot('A').down, 0);
    inputState.axes[0].value = 1.0f;
    clearInputState(inputState);
    EXPECT_EQ(keySlot('H').down, 0);
    EXPECT_EQ(inputState.axes[0].value, 0.0f);
    // The scale returns to 1, not 0, so a cleared axis can still pass values on.
    EXPECT_EQ(inputState.axes[0].scale, 1.0f);
}

}  // namespace
