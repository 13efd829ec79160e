// The device bindings record.
#include "viewer/bindings_record.h"

#include "platform/byte_reader.h"
#include "platform/byte_writer.h"

namespace {

bool isJoystickAxisEntry(int32_t entry) {
    return entry >= kJoystickAxisFirst && entry < kAxisInputCount;
}

// Used in both directions, so a code without a state slot is neither written as a plain binding
// nor taken from a record.
ControlCode storedControl(ControlCode code) {
    return isSlotCode(code) ? code : kNoControl;
}

struct AxisCode {
    int entry;     // in the input state's axes
    int invert;    // the variant's low bit
    int separate;  // the variant's high bit
};

// The code must be an axis code. For 307, n is 7: axis 7 / 4 = 1, with both the inversion and the
// separate bit set.
AxisCode splitAxisCode(ControlCode code) {
    const int n = code - kAxisCodeFirst;
    return {joystickAxisEntry(n / kAxisVariants), n & 1, (n >> 1) & 1};
}

// The inverse of the split: joystick axis 1 with variant 3 gives 300 + 4 + 3 = 307.
ControlCode axisCode(int32_t entry, int variant) {
    return kAxisCodeFirst + kAxisVariants * (entry - kJoystickAxisFirst) + variant;
}

}  // namespace

std::vector<uint8_t> encodeBindingsRecord(const InputDeviceConfig& c, const InputState& state) {
    const int s = c.separatePedals ? 1 : 0;
    auto inverted = [&](int32_t entry) { return state.axes[entry].invert ? 1 : 0; };

    ControlCode secondary[kGameActionCount];
    for (int a = 0; a < kGameActionCount; ++a) secondary[a] = storedControl(c.secondary[a]);
    // The driving actions store only axes in their secondary place. Clearing them first means an
    // unbound axis leaves -1, not a leftover key code.
    secondary[VVK_CARV_ACCEL] = kNoControl;
    secondary[VVK_CARV_BRAKE] = kNoControl;
    secondary[VVK_CARV_LEFT] = kNoControl;
    secondary[VVK_CARV_RIGHT] = kNoControl;
    if (isJoystickAxisEntry(c.accelAxis)) {
        secondary[VVK_CARV_ACCEL] = axisCode(c.accelAxis, 2 * s + inverted(c.accelAxis));
    }
    if (isJoystickAxisEntry(c.brakeAxis)) {
        // With shared pedals the brake takes the opposite inversion: on axis 0, not inverted, it
        // is stored as 301, with separate pedals as 302.
        secondary[VVK_CARV_BRAKE] = axisCode(c.brakeAxis, 2 * s + (inverted(c.brakeAxis) ^ (s == 0 ? 1 : 0)));
    }
    if (isJoystickAxisEntry(c.steerAxis)) {
        // Left and right are the two halves of one axis, so their inversion bits always differ;
        // the separate bit stays 0.
        secondary[VVK_CARV_LEFT] = axisCode(c.steerAxis, inverted(c.steerAxis));
        secondary[VVK_CARV_RIGHT] = axisCode(c.steerAxis, 1 - inverted(c.steerAxis));
    }

    platform::ByteWriter w;
    for (int a = 0; a < kGameActionCount; ++a) w.i32(storedControl(c.primary[a]));
    for (int a = 0; a < kGameActionCount; ++a) w.i32(secondary[a]);
    return w.take();
}

bool decodeBindingsRecord(const uint8_t* data, size_t size, InputDeviceConfig& c) {
    // A longer record is accepted and its surplus ignored.
    if (!data || size < kBindingsRecordSize) return false;
    platform::ByteReader r(data, kBindingsRecordSize);
    // The raw codes are kept in locals because the filter below drops axis codes, which the four
    // driving actions still need.
    ControlCode primary[kGameActionCount];
    ControlCode secondary[kGameActionCount];
    for (ControlCode& code : primary) code = r.i32();
    for (ControlCode& code : secondary) code = r.i32();

    for (int a = 0; a < kGameActionCount; ++a) {
        c.primary[a] = storedControl(primary[a]);
        c.secondary[a] = storedControl(secondary[a]);
    }

    const ControlCode accel = secondary[VVK_CARV_ACCEL];
    const ControlCode brake = secondary[VVK_CARV_BRAKE];
    // Axes from an earlier configuration must not survive when the record names none.
    c.accelAxis = c.brakeAxis = c.steerAxis = kNoAxis;
    c.accelAxis2 = c.brakeAxis2 = c.steerAxis2 = kNoAxis;
    c.separatePedals = 0;
    if (isAxisCode(accel)) {
        const AxisCode a = splitAxisCode(accel);
        c.accelAxis = a.entry;
        c.accelInvert = a.invert;
        c.separatePedals |= a.separate;
    }
    if (isAxisCode(brake)) {
        const AxisCode b = splitAxisCode(brake);
        c.brakeAxis = b.entry;
        // Undoes the encoder's exchange: 301 has its low bit set and no separate bit, giving
        // inversion 0; 302 gives 0 as well.
        c.brakeInvert = b.invert ^ (b.separate ? 0 : 1);
        c.separatePedals |= b.separate;
    }
    // Pedals on two different axes count as separate even when neither code has the bit.
    if (c.accelAxis != kNoAxis && c.brakeAxis != kNoAxis && c.accelAxis != c.brakeAxis) c.separatePedals = 1;
    // Left decides when both sides name an axis; right is read only when left does not.
    if (isAxisCode(secondary[VVK_CARV_LEFT])) {
        const AxisCode l = splitAxisCode(secondary[VVK_CARV_LEFT]);
        c.steerAxis = l.entry;
        c.steerInvert = l.invert;
    } else if (isAxisCode(secondary[VVK_CARV_RIGHT])) {
        const AxisCode rt = splitAxisCode(secondary[VVK_CARV_RIGHT]);
        c.steerAxis = rt.entry;
        // Right was stored with the opposite bit, so 301 gives inversion 0.
        c.steerInvert = 1 - rt.invert;
    }
    c.pedalsOnAxis = (c.accelAxis != kNoAxis || c.brakeAxis != kNoAxis) ? 1 : 0;
    c.steerOnAxis = c.steerAxis != kNoAxis ? 1 : 0;
    return true;
}
