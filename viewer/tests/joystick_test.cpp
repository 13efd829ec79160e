/*
 * Checks the joystick layer from listing devices to closing: the records it fills, which device it
 * makes current, dead zones, acquiring, polling and force feedback commands. Virtual joysticks
 * take the place of hardware and exist as long as their objects, so a test attaches them before
 * initJoysticks and unplugs one by destroying it. A recording force device stores the commands it
 * gets. Results are checked through return codes, the global records and the log text that
 * JoystickFixture collects.
 */
#include "viewer/joystick.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/result_codes.h"
#include "platform/virtual_joystick.h"
#include "testkit/recording_force_device.h"
#include "testkit/temp_dir.h"
#include "viewer/ffb_effects.h"
#include "viewer/tests/joystick_fixture.h"

namespace {

using platform::VirtualJoystick;
using testkit::RecordingForceDevice;
using Op = RecordingForceDevice::Op;

using JoystickTest = JoystickFixture;

TEST_F(JoystickTest, WithoutAJoystickNothingIsCurrentAndEverythingAnswersAtOnce) {
    EXPECT_EQ(initJoysticks(500), platform::kErrGeneric);
    EXPECT_EQ(joystickCount, 0);
    EXPECT_EQ(currentJoystickIndex(), -1);
    platform::JoystickState state;
    EXPECT_EQ(pollJoystick(&state), platform::kErrNotInitialized);
    // Acquiring without a device answers 1, not one of the error codes the other calls give.
    EXPECT_EQ(AcquireJoystick(1), 1u);
    EXPECT_EQ(joySetAutoCenter(1), platform::kErrNotInitialized);
    EXPECT_EQ(joySendFFBCommand(kFfbPause), platform::kErrNotInitialized);
    // With no devices listed, even index 0 is out of range.
    EXPECT_EQ(set_cur_joystick(0, 0.0f), platform::kErrInvalidParams);
    EXPECT_EQ(setAxisDeadZone(0, 100), platform::kErrNotInitialized);
    EXPECT_TRUE(logged("\nDirectInputCreateEx...OK\nEnum Attached Devices.."));
    EXPECT_TRUE(logged("\nJOYSTICK:SetProperty( DIPROP_AUTOCENTER )failed - 80070015h i=3"));
}

TEST_F(JoystickTest, TheDevicesAreRecordedWithTheirNamesKindsAndCounts) {
    VirtualJoystick wheel("Wheel 8", platform::kSubtypeWheel, 8, 40, 2);
    ASSERT_EQ(initJoysticks(0), 0u);
    ASSERT_EQ(joystickCount, 1);
    const JoystickRecord& r = joystickRecords[0];
    EXPECT_STREQ(r.productName, "Wheel 8");
    EXPECT_STREQ(r.instanceName, "Wheel 8");
    // The low byte 04 is the type and the next byte 06 the subtype, which the two fields below
    // hold separately.
    EXPECT_EQ(r.devType, 0x604u);
    EXPECT_EQ(r.typeByte, 4);
    EXPECT_EQ(r.subtypeByte, 6);
    EXPECT_EQ(r.isHid, 0);
    EXPECT_EQ(r.axisCount, 8);
    // The two sliders are included in the eight axes, not added to them.
    EXPECT_EQ(r.sliderCount, 2);
    EXPECT_EQ(r.buttonCount, 40);
    EXPECT_EQ(r.povCount, 2);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(r.axisUsable[i], 1) << i;
    EXPECT_TRUE(logged("\n\nset_cur_joystick (1 of 1)\n-- product=Wheel 8 \n-- instance=Wheel 8 "));
    // A device without force feedback cannot report its centring; the failure is logged, yet
    // initJoysticks still returned 0.
    EXPECT_TRUE(
        logged("\nGetProperty(DIPROP_AUTOCENTER)..\nJOYSTICK:GetProperty( DIPROP_AUTOCENTER )failed - "
               "80004001hOK"));
}

TEST_F(JoystickTest, AWheelIsPreferredThenForceFeedbackThenTheMostAxes) {
    struct Device {
        const char* name;
        uint32_t subtype;
        int axes;
    };
    struct Case {
        std::vector<Device> devices;
        int chosen;
    };
    std::shared_ptr<RecordingForceDevice> forces;
    // Devices whose name carries "FF" get a recording force device and so count as having force
    // feedback; the others do not.
    testkit::installRecordingForces("FF", &forces);
    // Each row sets one rule against the next: a wheel beats force feedback, force feedback with 2
    // axes beats a plain stick with 4, then more axes win. On a tie the first device stays, even
    // when both have no axes.
    const std::vector<Case> cases = {
        {{{"FF stick", platform::kSubtypeUnknown, 2}, {"Wheel", platform::kSubtypeWheel, 3}}, 1},
        {{{"Stick", platform::kSubtypeUnknown, 4}, {"FF stick", platform::kSubtypeUnknown, 2}}, 1},
        {{{"Stick A", platform::kSubtypeUnknown, 3}, {"Stick B", platform::kSubtypeUnknown, 3}}, 0},
        {{{"Stick A", platform::kSubtypeUnknown, 2}, {"Stick B", platform::kSubtypeUnknown, 5}}, 1},
        {{{"Buttons A", platform::kSubtypeUnknown, 0}, {"Buttons B", platform::kSubtypeUnknown, 0}}, 0},
        // Gamepads carry one of the preferred bits too.
        {{{"Stick", platform::kSubtypeUnknown, 6}, {"Pad", platform::kSubtypeGamepad, 2}}, 1},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that each round's devices are unplugged before the next
        // round lists its own.
        std::vector<std::unique_ptr<VirtualJoystick>> attached;
        for (const Device& d : c.devices)
            attached.push_back(std::make_unique<VirtualJoystick>(d.name, d.subtype, d.axes, 4, 0));
        SCOPED_TRACE(c.devices[0].name + std::string(" / ") + c.devices[1].name);
        EXPECT_EQ(initJoysticks(0), 0u);
        EXPECT_EQ(currentJoystickIndex(), c.chosen);
        // Closes the layer while the devices still exist; the next round then starts with no
        // current device.
        releaseJoysticks();
    }
}

TEST_F(JoystickTest, TheDeadZoneIsHalvedOnTheSteeringAxis) {
    VirtualJoystick stick("Stick", platform::kSubtypeUnknown, 3, 4, 0);
    ASSERT_EQ(initJoysticks(500), 0u);
    // Dead zones are in ten-thousandths of the travel: 500 is 5 %, and the steering axis gets
    // half, 250 or 2.5 %.
    EXPECT_EQ(currentAxisDeadZone(0), 250u);
    EXPECT_EQ(currentAxisDeadZone(1), 500u);
    EXPECT_EQ(currentAxisDeadZone(2), 500u);
    // Axes the device does not have cannot take a range and are not read.
    const JoystickRecord& r = joystickRecords[0];
    EXPECT_EQ(r.axisUsable[2], 1);
    EXPECT_EQ(r.axisUsable[3], 0);
    EXPECT_EQ(r.axisUsable[7], 0);
    EXPECT_TRUE(logged("\nSetProperty(DIPROP_RANGE)error=80070002"));

    // A reading 2 % from the centre lies inside X's 2.5 %, 4 % lies outside.
    platform::JoystickState s;
    // Of a half travel of about 32767, 655 is 2 % and 1310 is 4 %. Axis 1 has the full 5 % zone,
    // so its 4 % still reads 0, while the same 1310 on axis 0 gives a value.
    stick.setAxis(0, 655);
    stick.setAxis(1, 1310);
    ASSERT_EQ(pollJoystick(&s), 0u);
    EXPECT_EQ(s.axes[0], 0);
    EXPECT_EQ(s.axes[1], 0);
    stick.setAxis(0, 1310);
    ASSERT_EQ(pollJoystick(&s), 0u);
    EXPECT_GT(s.axes[0], 0);

    // More than the whole travel is refused: the axis is not read.
    ASSERT_EQ(set_cur_joystick(0, 10001.0f), 0u);
    // Axis 0 gets about half of 10001, which is within the travel, so it stays usable; axis 1 gets
    // the full 10001, above the limit of 10000.
    EXPECT_EQ(r.axisUsable[0], 1);
    EXPECT_EQ(r.axisUsable[1], 0);
}

TEST_F(JoystickTest, ANegativeDeadZoneGivesTheDevicesOwnDefaults) {
    std::shared_ptr<RecordingForceDevice> forces;
    testkit::installRecordingForces("FF", &forces);
    VirtualJoystick plain("Plain", platform::kSubtypeUnknown, 2, 4, 0);
    VirtualJoystick ff("FF wheel", platform::kSubtypeUnknown, 2, 4, 0);
    // The force feedback device is chosen and gets 0 and 100; the plain one, selected next, gets 0
    // and 200. Reselecting takes no dead zone, so the negative request from here still applies.
    ASSERT_EQ(initJoysticks(-1), 0u);
    ASSERT_EQ(currentJoystickIndex(), 1);
    EXPECT_EQ(currentAxisDeadZone(0), 0u);
    EXPECT_EQ(currentAxisDeadZone(1), 100u);
    ASSERT_EQ(reselectJoystick(0), 0u);
    EXPECT_EQ(currentAxisDeadZone(0), 0u);
    EXPECT_EQ(currentAxisDeadZone(1), 200u);
    // A bad index leaves the previous device current.
    EXPECT_EQ(reselectJoystick(2), platform::kErrInvalidParams);
    EXPECT_EQ(currentJoystickIndex(), 0);
}

// At namespace scope because the callbacks are lambdas without captures.
int beforeCalls = 0;
int afterCalls = 0;

TEST_F(JoystickTest, AcquiringRunsBothCallbacksAroundTheDevice) {
    VirtualJoystick stick("Stick", platform::kSubtypeUnknown, 2, 4, 0);
    ASSERT_EQ(initJoysticks(0), 0u);
    // Each callback adds 10 when acquiring and 1 when releasing, so 11 means exactly one call of
    // each kind.
    beforeCalls = afterCalls = 0;
    setAcquireCallbacks([](int flag) { beforeCalls += flag ? 10 : 1; },
                        [](int flag) { afterCalls += flag ? 10 : 1; });
    // Drops the lines from opening the layer, since the whole log is compared below.
    logText().clear();
    // S_FALSE means the device was already acquired; it counts as success.
    EXPECT_EQ(AcquireJoystick(1), platform::kResultFalse);  // set_cur_joystick acquired it
    EXPECT_EQ(AcquireJoystick(0), platform::kResultOk);
    EXPECT_EQ(beforeCalls, 11);
    EXPECT_EQ(afterCalls, 11);
    EXPECT_EQ(
        logText(),
        "\n\nJOYSTICK:AcquireJoystick - acqJoyCBF1\nJOYSTICK:AcquireJoystick -   ACQUIRE"
        "\nJOYSTICK:AcquireJoystick - acqJoyCBF2\nJOYSTICK:AcquireJoystick - result=00000001 (S_FALSE==DI_OK)"
        "\n\nJOYSTICK:AcquireJoystick - acqJoyCBF1\nJOYSTICK:AcquireJoystick - UNACQUIRE"
        "\nJOYSTICK:AcquireJoystick - acqJoyCBF2\nJOYSTICK:AcquireJoystick - result=00000000 (DI_OK)");
    // A released device is taken again by the next poll.
    platform::JoystickState s;
    EXPECT_EQ(pollJoystick(&s), 0u);
}

TEST_F(JoystickTest, AnUnpluggedDeviceReadsAsLost) {
    auto stick = std::make_unique<VirtualJoystick>("Stick", platform::kSubtypeUnknown, 2, 4, 0);
    ASSERT_EQ(initJoysticks(0), 0u);
    platform::JoystickState s;
    ASSERT_EQ(pollJoystick(&s), 0u);
    // Destroying the object is the unplugging. Neither a second poll nor an explicit acquire
    // brings the device back, and each reports the loss.
    stick.reset();
    EXPECT_EQ(pollJoystick(&s), platform::kErrInputLost);
    EXPECT_EQ(pollJoystick(&s), platform::kErrInputLost);
    EXPECT_EQ(AcquireJoystick(1), platform::kErrInputLost);
}

TEST_F(JoystickTest, AutoCentreAndCommandsGoToTheForceFeedbackDevice) {
    std::shared_ptr<RecordingForceDevice> forces;
    testkit::installRecordingForces("FF", &forces);
    VirtualJoystick ff("FF wheel", platform::kSubtypeWheel, 2, 4, 0);
    ASSERT_EQ(initJoysticks(0), 0u);
    // The pointer is filled when the layer opens the device, so it can be used only after
    // initJoysticks.
    ASSERT_NE(forces, nullptr);
    EXPECT_TRUE(currentJoystickForceFeedback());
    EXPECT_TRUE(logged("\nEnumEffect: Spring\n  type=00000004 size=18"));

    EXPECT_EQ(joySetAutoCenter(0), 0u);
    EXPECT_EQ(joySendFFBCommand(kFfbPause), 0u);
    EXPECT_EQ(joySendFFBCommand(kFfbContinue), 0u);
    EXPECT_EQ(joySendFFBCommand(kFfbStopAll), 0u);
    // An unknown command is refused before it reaches the device, which is why only four calls are
    // recorded below.
    EXPECT_EQ(joySendFFBCommand(1), platform::kErrInvalidParams);
    ASSERT_EQ(forces->calls().size(), 4u);
    EXPECT_EQ(forces->calls()[0].op, Op::Autocenter);
    EXPECT_EQ(forces->calls()[0].value, 0u);
    EXPECT_EQ(forces->calls()[1].op, Op::Pause);
    EXPECT_EQ(forces->calls()[2].op, Op::Resume);
    EXPECT_EQ(forces->calls()[3].op, Op::StopAll);
    EXPECT_TRUE(logged("\nJOYSTICK:joySetAutoCenter - OFF"));
    EXPECT_TRUE(logged("\nJOYSTICK:joySendFFBCommand - 00000004h"));

    forces->setAutocenterSupported(false);
    EXPECT_EQ(joySetAutoCenter(1), platform::kErrUnsupported);
    EXPECT_TRUE(logged("\nJOYSTICK:SetProperty( DIPROP_AUTOCENTER )failed - 80004001h i=5"));
    // Support is restored before closing, because closing sends one more centring call, checked
    // below.
    forces->setAutocenterSupported(true);

    // Closing puts the device's own centring back on.
    forces->clearCalls();
    releaseJoysticks();
    EXPECT_EQ(joystickCount, 0);
    EXPECT_EQ(currentJoystickIndex(), -1);
    ASSERT_EQ(forces->calls().size(), 1u);
    EXPECT_EQ(forces->calls()[0].op, Op::Autocenter);
    EXPECT_EQ(forces->calls()[0].value, 1u);
}

TEST_F(JoystickTest, DevicesBeyondTheTableOfTenAreLeftOutWithOneWarning) {
    // warn.log is written to the current directory, so the test needs one of its own.
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    std::vector<std::unique_ptr<VirtualJoystick>> attached;
    for (int i = 0; i < 12; ++i) {
        attached.push_back(std::make_unique<VirtualJoystick>("Stick " + std::to_string(i),
                                                             platform::kSubtypeUnknown, 2, 2, 0));
    }
    EXPECT_EQ(initJoysticks(0), 0u);
    EXPECT_EQ(joystickCount, kJoystickSlots);
    EXPECT_STREQ(joystickRecords[9].instanceName, "Stick 9");
    const std::string log = dir.read("warn.log");
    // The count is logged in hexadecimal: 12 attached devices appear as c.
    EXPECT_NE(log.find("only the first 10 joysticks are used; joysticks attached (hex): c"),
              std::string::npos);
    // The second search starts just after the first hit, so finding nothing proves there was a
    // single warning.
    EXPECT_EQ(log.find("warning", log.find("warning") + 1), std::string::npos);
}

TEST_F(JoystickTest, TheWarningLogTakesTheLinesWhenInstalled) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    // Replaces the fixture's collector, so the lines go to the file and not to logText().
    setJoystickLog(joystickLogToWarnLog);
    // The result is ignored: no device is attached, and the attempt alone writes the lines.
    initJoysticks(0);
    EXPECT_NE(dir.read("warn.log").find(" -------------------\nDirectInputCreateEx...OK"), std::string::npos);
}

}  // namespace
