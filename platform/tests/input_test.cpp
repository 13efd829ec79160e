/*
 * Exercises joystick input and force feedback without hardware. The joystick tests run between
 * opening and closing the input layer: they plug in virtual devices, open them by index, and then
 * acquire, poll and read them, since a reading needs an acquired device. The force tests need no
 * open input, because they check plain conversions from effect descriptions to SDL's haptic
 * structures.
 */
#include "platform/input.h"

#include <gtest/gtest.h>

#include "platform/result_codes.h"
#include "platform/sdl_haptic.h"
#include "platform/virtual_joystick.h"

namespace platform {
namespace {

// The opener is shared by the whole process and one test installs a lambda that refers to its own
// local, so it is reset after each test. A test's joysticks are locals and are already gone when
// the input layer closes.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(openInput()); }
    void TearDown() override {
        setForceDeviceOpener({});
        closeInput();
    }
};

TEST_F(InputTest, VirtualDevicesAreListedWithTheirKindsAndCounts) {
    EXPECT_EQ(joystickCount(), 0);
    VirtualJoystick wheel("Test Wheel", kSubtypeWheel, 8, 14, 1);
    VirtualJoystick stick("Test Stick", kSubtypeUnknown, 2, 4, 0);
    ASSERT_TRUE(wheel.attached());
    // Devices are indexed in the order they were plugged in: the wheel is 0 and the stick 1.
    ASSERT_EQ(joystickCount(), 2);

    std::unique_ptr<Joystick> first = openJoystick(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->info().name, "Test Wheel");
    // The kind is in the second byte, 6 for a wheel and 1 for an unknown subtype, while the low
    // byte is 4 for all the kinds tried here.
    EXPECT_EQ(first->info().deviceType, 0x604u);
    EXPECT_EQ(first->info().axes, 8);
    // Axes past the sixth count as sliders: eight axes give two, and the stick's two axes give
    // none.
    EXPECT_EQ(first->info().sliders, 2);
    EXPECT_EQ(first->info().buttons, 14);
    EXPECT_EQ(first->info().hats, 1);
    std::unique_ptr<Joystick> second = openJoystick(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->info().deviceType, 0x104u);
    EXPECT_EQ(second->info().sliders, 0);
    EXPECT_EQ(openJoystick(2), nullptr);
    EXPECT_EQ(openJoystick(-1), nullptr);

    struct Kind {
        uint32_t subtype;
        uint32_t word;
    };
    // The wheel and the stick stay plugged in, so each device made here gets index 2. It is
    // unplugged at the end of its round, which frees the index for the next.
    for (Kind k :
         {Kind{kSubtypeFlightStick, 0x304}, Kind{kSubtypeGamepad, 0x404}, Kind{kSubtypeThrottle, 0x504}}) {
        VirtualJoystick v("Kind", k.subtype, 2, 2, 0);
        std::unique_ptr<Joystick> j = openJoystick(2);
        ASSERT_NE(j, nullptr);
        EXPECT_EQ(j->info().deviceType, k.word);
    }
}

TEST_F(InputTest, ReadingsFollowTheRangeAndTheDeadZone) {
    VirtualJoystick v("Stick", kSubtypeUnknown, 3, 4, 1);
    std::unique_ptr<Joystick> j = openJoystick(0);
    ASSERT_NE(j, nullptr);
    for (int a = 0; a < 3; ++a) EXPECT_EQ(j->setAxisRange(a, -1000, 1000), kResultOk);
    // Axes count from 0, so a three-axis stick has no axis 3. Dead zones are in ten-thousandths of
    // the travel, so 10001 is out of range and 1000 means 10 %.
    EXPECT_EQ(j->setAxisRange(3, -1000, 1000), kErrObjectNotFound);
    EXPECT_EQ(j->setAxisDeadZone(1, 1000), kResultOk);
    EXPECT_EQ(j->setAxisDeadZone(2, 10001), kErrInvalidParams);
    EXPECT_EQ(j->axisDeadZone(1), 1000u);
    ASSERT_EQ(j->acquire(), kResultOk);

    struct Case {
        int16_t raw;
        int32_t x;  // no dead zone
        int32_t y;  // 10 % dead zone, the rest stretched
    };
    // Raw 16384 is half the travel: 500 without a dead zone, and (0.5 - 0.1) / 0.9 * 1000 = 444
    // with one. Raw 3000 is about 9.2 %, which reads as 92 on the first axis but falls inside the
    // dead zone of the second. Both ends still reach the full range.
    const Case cases[] = {{0, 0, 0},           {16384, 500, 444},      {-16384, -500, -444},
                          {32767, 1000, 1000}, {-32768, -1000, -1000}, {3000, 92, 0}};
    for (const Case& c : cases) {
        v.setAxis(0, c.raw);
        v.setAxis(1, c.raw);
        // The poll takes in the new axis values before the state is read.
        ASSERT_EQ(j->poll(), kResultOk);
        JoystickState s;
        ASSERT_EQ(j->readState(&s), kResultOk);
        EXPECT_EQ(s.axes[0], c.x) << c.raw;
        EXPECT_EQ(s.axes[1], c.y) << c.raw;
        // An axis the stick does not have reads as 0.
        EXPECT_EQ(s.axes[5], 0);
    }
}

TEST_F(InputTest, ButtonsAndHatsReadAsPressedBytesAndAngles) {
    VirtualJoystick v("Pad", kSubtypeGamepad, 2, 40, 1);
    std::unique_ptr<Joystick> j = openJoystick(0);
    ASSERT_NE(j, nullptr);
    ASSERT_EQ(j->acquire(), kResultOk);
    v.setButton(0, true);
    v.setButton(31, true);
    v.setButton(35, true);  // past the 32 read
    // Angles are hundredths of a degree in steps of 45°. Since 0 is itself a direction, a centred
    // hat needs a value of its own, and the missing second hat reads as centred too.
    for (uint32_t angle : {0u, 4500u, 9000u, 13500u, 18000u, 22500u, 27000u, 31500u, kHatCentred}) {
        v.setHat(0, angle);
        ASSERT_EQ(j->poll(), kResultOk);
        JoystickState s;
        ASSERT_EQ(j->readState(&s), kResultOk);
        EXPECT_EQ(s.hats[0], angle);
        EXPECT_EQ(s.hats[1], kHatCentred);
        EXPECT_EQ(s.buttons[0], 0x80);
        EXPECT_EQ(s.buttons[1], 0);
        EXPECT_EQ(s.buttons[31], 0x80);
    }
}

TEST_F(InputTest, ReadingNeedsTheDeviceAcquiredAndAnUnpluggedOneIsLost) {
    VirtualJoystick v("Stick", kSubtypeUnknown, 2, 2, 0);
    std::unique_ptr<Joystick> j = openJoystick(0);
    ASSERT_NE(j, nullptr);
    JoystickState s;
    EXPECT_EQ(j->poll(), kErrNotAcquired);
    EXPECT_EQ(j->readState(&s), kErrNotAcquired);
    // Releasing a device that is not held, or acquiring one twice, is reported as kResultFalse and
    // not as an error.
    EXPECT_EQ(j->unacquire(), kResultFalse);
    EXPECT_EQ(j->acquire(), kResultOk);
    EXPECT_EQ(j->acquire(), kResultFalse);
    EXPECT_EQ(j->poll(), kResultOk);

    v.detach();
    // The poll that finds the device gone also drops the acquisition. Later calls still answer
    // kErrInputLost and not kErrNotAcquired, so a caller can tell an unplugged device from one
    // never acquired.
    EXPECT_EQ(j->poll(), kErrInputLost);
    EXPECT_FALSE(j->acquired());
    EXPECT_EQ(j->acquire(), kErrInputLost);
    EXPECT_EQ(j->readState(&s), kErrInputLost);
    EXPECT_EQ(joystickCount(), 0);
}

TEST_F(InputTest, AJoystickHasForcesOnlyWhenItsDeviceHasThem) {
    VirtualJoystick v("Stick", kSubtypeUnknown, 2, 2, 0);
    EXPECT_EQ(openJoystick(0)->forces(), nullptr);  // SDL's virtual devices have none
    int opened = 0;
    // The opener is asked once, by the joystick's name. Its null answer means a joystick without
    // forces, not a failure to open the joystick.
    setForceDeviceOpener([&opened](const char* name) -> std::unique_ptr<ForceDevice> {
        ++opened;
        EXPECT_STREQ(name, "Stick");
        return nullptr;
    });
    EXPECT_EQ(openJoystick(0)->forces(), nullptr);
    EXPECT_EQ(opened, 1);
}

// Sine is preferred, then triangle, then a sawtooth, and 0 means that no wave is offered. The SDL
// version picks from a device's whole feature mask, so it must pass over bits that are not waves,
// such as constant and spring.
TEST(ForceFeedbackTest, TheSineStandsInForTheSquareWaveFirst) {
    EXPECT_EQ(nearestPeriodicWave(kWaveSine | kWaveTriangle | kWaveSawtoothUp), kWaveSine);
    EXPECT_EQ(nearestPeriodicWave(kWaveSawtoothDown | kWaveTriangle), kWaveTriangle);
    EXPECT_EQ(nearestPeriodicWave(kWaveSawtoothDown), kWaveSawtoothDown);
    EXPECT_EQ(nearestPeriodicWave(0), 0u);
    EXPECT_EQ(sdl::squareStandIn(SDL_HAPTIC_CONSTANT | SDL_HAPTIC_SAWTOOTHUP | SDL_HAPTIC_TRIANGLE),
              SDL_HAPTIC_TRIANGLE);
    EXPECT_EQ(sdl::squareStandIn(SDL_HAPTIC_SPRING), 0);
}

TEST(ForceFeedbackTest, TheEffectsGainIsFoldedIntoItsLevels) {
    ForceEffect periodic;
    periodic.kind = ForceKind::Square;
    periodic.gain = 5000;
    periodic.magnitude = 10000;
    periodic.offset = -2000;
    periodic.periodUs = 250000;
    periodic.durationUs = kForceInfinite;
    // Levels go from a scale of 10000 to 32767 and lose their fraction: 32767 * 1.0 * 0.5 gives
    // 16383, and the offset 32767 * -0.2 * 0.5 gives -3276. Microseconds become milliseconds. The
    // second argument is the wave sent in place of the square.
    SDL_HapticEffect e = sdl::hapticEffect(periodic, SDL_HAPTIC_TRIANGLE);
    EXPECT_EQ(e.type, SDL_HAPTIC_TRIANGLE);
    EXPECT_EQ(e.periodic.magnitude, 16383);
    EXPECT_EQ(e.periodic.offset, -3276);
    EXPECT_EQ(e.periodic.period, 250);
    EXPECT_EQ(e.periodic.length, SDL_HAPTIC_INFINITY);

    periodic.kind = ForceKind::Sine;
    periodic.gain = 20000;        // held to full
    periodic.magnitude = -30000;  // held to full
    periodic.periodUs = 10;       // no wave of 0 ms
    periodic.durationUs = 1000000;
    // Gain and magnitude are limited before they are multiplied, so the level ends at -32767 and
    // cannot overflow 16 bits. A period of 10 µs would round down to 0 ms and is raised to 1.
    e = sdl::hapticEffect(periodic, 0);
    EXPECT_EQ(e.type, SDL_HAPTIC_SINE);
    EXPECT_EQ(e.periodic.magnitude, -32767);
    EXPECT_EQ(e.periodic.period, 1);
    EXPECT_EQ(e.periodic.length, 1000u);

    ForceEffect spring;
    spring.kind = ForceKind::Spring;
    spring.gain = 2500;
    spring.positiveCoefficient = spring.negativeCoefficient = 9000;
    spring.positiveSaturation = spring.negativeSaturation = 10000;
    spring.offset = 5000;
    spring.deadBand = 500;
    // The gain of 0.25 scales the coefficient, 32767 * 0.9 * 0.25 = 7372, and the saturation,
    // which runs to 65535 and gives 16383. The dead band has that same wider scale but no gain:
    // 65535 * 0.05 = 3276.
    e = sdl::hapticEffect(spring, 0);
    EXPECT_EQ(e.type, SDL_HAPTIC_SPRING);
    EXPECT_EQ(e.condition.right_coeff[0], 7372);
    EXPECT_EQ(e.condition.left_sat[0], 16383);
    EXPECT_EQ(e.condition.center[0], 16383);  // the centre does not scale with the gain
    EXPECT_EQ(e.condition.deadband[0], 3276);

    ForceEffect constant;
    constant.kind = ForceKind::Constant;
    constant.gain = 10000;
    constant.magnitude = -5000;
    e = sdl::hapticEffect(constant, 0);
    EXPECT_EQ(e.type, SDL_HAPTIC_CONSTANT);
    // Half of full force is -16383.5, cut towards zero. The sign carries the direction of the push
    // along the steering axis.
    EXPECT_EQ(e.constant.level, -16383);
    EXPECT_EQ(e.constant.direction.type, SDL_HAPTIC_STEERING_AXIS);
}

}  // namespace
}  // namespace platform
