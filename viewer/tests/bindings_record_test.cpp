/*
 * Checks the binary record that holds one input configuration: a run of little-endian 32-bit
 * codes, first one per game action for the primary controls, then one per game action for the
 * secondaries. Two small helpers turn a record into codes and codes into a record, so a test can
 * look at single entries or feed the decoder values of its own choice. The encoder takes the axes'
 * inversions from the input state, while the decoder puts them into the configuration.
 */
#include "viewer/bindings_record.h"

#include <gtest/gtest.h>

#include "platform/byte_reader.h"
#include "platform/byte_writer.h"

namespace {

// Stops when fewer than four bytes are left, so a stray tail would not show here; the record's
// size is asserted separately.
std::vector<int32_t> codesOf(const std::vector<uint8_t>& record) {
    platform::ByteReader r(record.data(), record.size());
    std::vector<int32_t> codes;
    while (r.remaining() >= 4) codes.push_back(r.i32());
    return codes;
}

// Writes just the codes given, without padding, so the caller must supply both halves of the
// record.
std::vector<uint8_t> recordOf(const std::vector<int32_t>& codes) {
    platform::ByteWriter w;
    for (int32_t c : codes) w.i32(c);
    return w.take();
}

TEST(BindingsRecordTest, AKeyboardConfigurationWritesItsKeysAndNoSecondaries) {
    InputDeviceConfig c;
    const std::vector<uint8_t> record = encodeBindingsRecord(c, InputState());
    ASSERT_EQ(record.size(), kBindingsRecordSize);
    const std::vector<int32_t> codes = codesOf(record);
    EXPECT_EQ(codes[VVK_CARV_ACCEL], 0x26);
    EXPECT_EQ(codes[VVK_VIEWER_LEFT], -1);
    EXPECT_EQ(codes[46], -1);
    // The secondaries fill the second half, so action a is found at kGameActionCount + a. A
    // default configuration has none, and -1 stands for no control.
    for (int a = 0; a < kGameActionCount; ++a) EXPECT_EQ(codes[kGameActionCount + a], -1);
    // Little-endian: the up arrow's code in the first byte.
    EXPECT_EQ(record[0], 0x26);
    EXPECT_EQ(record[1], 0);
}

// An axis code is 300 + 4 * axis + 2 * separate pedals + inversion. Axis 4 with separate pedals
// and no inversion gives 300 + 16 + 2 + 0 = 318.
TEST(BindingsRecordTest, AxisCodesCarryTheAxisItsInversionAndSeparatePedals) {
    InputDeviceConfig c;
    c.accelAxis = joystickAxisEntry(1);
    c.brakeAxis = joystickAxisEntry(1);
    c.steerAxis = joystickAxisEntry(0);
    c.secondary[VVK_HORN] = kHatDown;
    InputState state;
    // The inversion belongs to the axis entry in the state, so two actions on one axis share it.
    // Left and right therefore differ in the last bit, as throttle and brake do on a shared axis.
    state.axes[joystickAxisEntry(1)].invert = 1;
    std::vector<int32_t> codes = codesOf(encodeBindingsRecord(c, state));
    const int s = kGameActionCount;
    EXPECT_EQ(codes[s + VVK_CARV_ACCEL], 300 + 4 + 1);
    EXPECT_EQ(codes[s + VVK_CARV_BRAKE], 300 + 4 + 0);  // shared pedals: the brake's is the other way
    EXPECT_EQ(codes[s + VVK_CARV_LEFT], 300 + 0);
    EXPECT_EQ(codes[s + VVK_CARV_RIGHT], 300 + 1);
    EXPECT_EQ(codes[s + VVK_HORN], kHatDown);

    c.brakeAxis = joystickAxisEntry(4);
    c.separatePedals = 1;
    codes = codesOf(encodeBindingsRecord(c, state));
    // With separate pedals each code follows its own axis: axis 1 is still inverted, while axis 4
    // was never touched and gives 0.
    EXPECT_EQ(codes[s + VVK_CARV_ACCEL], 300 + 4 + 2 + 1);
    EXPECT_EQ(codes[s + VVK_CARV_BRAKE], 300 + 16 + 2 + 0);
}

TEST(BindingsRecordTest, AxesInversionsAndSeparatePedalsSurviveTheRoundTrip) {
    for (int axis = 0; axis < 8; axis += 3) {
        for (int invert = 0; invert <= 1; ++invert) {
            for (int separate = 0; separate <= 1; ++separate) {
                SCOPED_TRACE(::testing::Message()
                             << "axis " << axis << " invert " << invert << " separate " << separate);
                InputDeviceConfig c;
                InputState state;
                // A shared axis uses the same number for both pedals. Separate ones take the next
                // axis: for 0, 3 and 6 that is 1, 4 and 7, all within the eight.
                const int pedalAxis = separate ? (axis + 1) % 8 : axis;
                c.steerAxis = joystickAxisEntry(axis);
                c.accelAxis = joystickAxisEntry(axis);
                c.brakeAxis = joystickAxisEntry(pedalAxis);
                c.separatePedals = separate;
                state.axes[joystickAxisEntry(axis)].invert = invert;
                state.axes[joystickAxisEntry(pedalAxis)].invert = invert;
                const std::vector<uint8_t> record = encodeBindingsRecord(c, state);

                InputDeviceConfig back;
                // 7 is neither inversion value, so these fields pass only if the decoder really
                // writes them.
                back.steerInvert = back.accelInvert = back.brakeInvert = 7;
                ASSERT_TRUE(decodeBindingsRecord(record.data(), record.size(), back));
                EXPECT_EQ(back.steerAxis, c.steerAxis);
                EXPECT_EQ(back.accelAxis, c.accelAxis);
                EXPECT_EQ(back.brakeAxis, c.brakeAxis);
                EXPECT_EQ(back.steerInvert, invert);
                EXPECT_EQ(back.accelInvert, invert);
                // On a shared axis the brake's code carries the opposite bit, and the decoder has
                // to turn it back to get the axis's own inversion.
                EXPECT_EQ(back.brakeInvert, invert);
                EXPECT_EQ(back.separatePedals, separate);
                EXPECT_EQ(back.pedalsOnAxis, 1);
                EXPECT_EQ(back.steerOnAxis, 1);
                EXPECT_EQ(encodeBindingsRecord(back, state), record);
            }
        }
    }
}

// Unusable codes do not make the whole record fail: decoding still succeeds, and only the actions
// concerned end up without a control.
TEST(BindingsRecordTest, CodesThatNameNoControlBindNothing) {
    std::vector<int32_t> codes(2 * kGameActionCount, -1);
    const int s = kGameActionCount;
    codes[VVK_HORN] = 'J';
    codes[VVK_BEAMS] = 295;  // no control
    codes[VVK_WIPER] = 332;  // outside the codes
    codes[VVK_MAP] = -7;
    codes[VVK_TV] = 0x7FFFFFFF;
    codes[s + VVK_HORN] = kHatUp;
    codes[s + VVK_BEAMS] = 299;
    codes[s + VVK_WIPER] = 310;                            // an axis on an action that has none
    codes[s + VVK_CARV_ACCEL] = kJoystickButtonFirst + 4;  // a button is no axis
    const std::vector<uint8_t> record = recordOf(codes);

    InputDeviceConfig c;
    // Set beforehand to show that decoding clears an axis when the record names none for the
    // throttle.
    c.accelAxis = joystickAxisEntry(2);
    ASSERT_TRUE(decodeBindingsRecord(record.data(), record.size(), c));
    EXPECT_EQ(c.primary[VVK_HORN], 'J');
    EXPECT_EQ(c.secondary[VVK_HORN], kHatUp);
    for (int a : {int(VVK_BEAMS), int(VVK_WIPER), int(VVK_MAP), int(VVK_TV)}) {
        EXPECT_EQ(c.primary[a], kNoControl) << a;
        EXPECT_EQ(c.secondary[a], kNoControl) << a;
    }
    EXPECT_EQ(c.secondary[VVK_CARV_ACCEL], kJoystickButtonFirst + 4);
    EXPECT_EQ(c.accelAxis, kNoAxis);
    EXPECT_EQ(c.pedalsOnAxis, 0);
}

TEST(BindingsRecordTest, AShortRecordIsRefusedAndChangesNothing) {
    const std::vector<uint8_t> record = encodeBindingsRecord(InputDeviceConfig(), InputState());
    InputDeviceConfig c;
    // A value the defaults do not hold, so a partly applied record would show.
    c.primary[VVK_HORN] = 'Q';
    EXPECT_FALSE(decodeBindingsRecord(record.data(), record.size() - 1, c));
    EXPECT_FALSE(decodeBindingsRecord(nullptr, 0, c));
    EXPECT_EQ(c.primary[VVK_HORN], 'Q');
}

}  // namespace
