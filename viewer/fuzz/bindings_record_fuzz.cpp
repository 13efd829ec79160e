// The device bindings record of a driver profile over arbitrary bytes: only
// controls with a state slot and joystick axes are ever bound.
#include <cstddef>
#include <cstdint>

#include "viewer/bindings_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputDeviceConfig c;
    if (!decodeBindingsRecord(data, size, c)) {
        if (size >= kBindingsRecordSize) __builtin_trap();
        return 0;
    }
    for (int a = 0; a < kGameActionCount; ++a) {
        if (c.primary[a] != kNoControl && !isSlotCode(c.primary[a])) __builtin_trap();
        if (c.secondary[a] != kNoControl && !isSlotCode(c.secondary[a])) __builtin_trap();
    }
    for (int32_t axis : {c.steerAxis, c.brakeAxis, c.accelAxis}) {
        if (axis != kNoAxis && (axis < kJoystickAxisFirst || axis >= kAxisInputCount)) __builtin_trap();
    }
    // What was read writes back to a record of the same size.
    if (encodeBindingsRecord(c, InputState()).size() != kBindingsRecordSize) __builtin_trap();
    return 0;
}
