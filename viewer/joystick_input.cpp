// The joystick copy.
#include "viewer/joystick_input.h"

#include <algorithm>

#include "platform/result_codes.h"

namespace {

// A held control stays down this long after it was last seen down: game time
// in milliseconds times 0.01 is compared with 0.3.
constexpr double kReleaseScale = 0.01;
constexpr double kReleaseAfter = 0.3;
constexpr float kAxisScale = 1.0f / kJoystickAxisRange;

struct HatDirection {
    uint32_t angle;
    ControlCode code;
};
const HatDirection kHatDirections[] = {
    {0, kHatUp},
    {27000, kHatLeft},
    {18000, kHatDown},
    {9000, kHatRight},
};

JoystickCopyMemory frameMemory;
// No device has index -1, so the first successful lookup in readJoystickIntoInput always starts
// with fresh memory.
int frameMemoryDevice = -1;  // the device the memory is of
// The newest reading; a poll that could not refresh it leaves it as it was.
platform::JoystickState frameReading;

// A held control last seen down at 1000 ms is still down at 1016 ms (16 * 0.01 = 0.16) and is let
// go at 1040 ms (0.4 is above 0.3).
void copyControl(ControlCode code, bool down, double nowMs, InputState& state, JoystickCopyMemory& memory) {
    const int m = code - kJoystickButtonFirst;
    ControlSlot& slot = state.controls[code];
    if (down) {
        // Set only on the change from up to down. Otherwise a control that acts once per press
        // would become active again on each frame the button stays pressed.
        if (!memory.wasDown[m]) slot.down = 1;
        memory.lastSeenDown[m] = nowMs;
    } else if (slot.held && (nowMs - memory.lastSeenDown[m]) * kReleaseScale > kReleaseAfter) {
        slot.down = 0;
    }
    memory.wasDown[m] = down ? 1 : 0;
}

}  // namespace

void copyJoystickState(const platform::JoystickState& reading, const JoystickRecord& record,
                       const InputDeviceConfig& config, double nowMs, InputState& state,
                       JoystickCopyMemory& memory) {
    for (int b = 0; b < kJoystickButtonCodes; ++b) {
        copyControl(kJoystickButtonFirst + b, (reading.buttons[b] & 0x80) != 0, nowMs, state, memory);
    }

    const uint32_t hat = reading.hats[0];
    // A centred or ignored hat is still passed on as four directions that are up, so that a
    // direction held before gets released.
    const bool hatCounts = record.povCount > 0 && config.povDirections != 0 && hat != platform::kHatCentred;
    for (const HatDirection& d : kHatDirections) {
        copyControl(d.code, hatCounts && hat == d.angle, nowMs, state, memory);
    }

    for (int i = 0; i < platform::kJoystickAxes; ++i) {
        AxisInput& axis = state.axes[joystickAxisEntry(i)];
        if (!record.axisUsable[i]) {
            axis.value = 0.0f;
            continue;
        }
        // A reading of -500 becomes -0.5, or 0.5 on an inverted axis. The clamp catches readings
        // outside the requested range.
        float v = static_cast<float>(reading.axes[i]) * kAxisScale;
        if (axis.invert == 1) v = -v;
        axis.value = std::clamp(v, -1.0f, 1.0f);
    }
}

// After this a button that is still pressed counts as a new press at the next reading.
void clearJoystickCopyMemory() {
    frameMemory = JoystickCopyMemory{};
}

uint32_t readJoystickIntoInput(double nowMs) {
    const JoystickRecord* record = currentJoystickRecord();
    if (!joystickActive || !record) return platform::kErrNotInitialized;
    if (currentJoystickIndex() != frameMemoryDevice) {
        frameMemory = JoystickCopyMemory{};
        frameMemoryDevice = currentJoystickIndex();
    }
    const uint32_t r = pollJoystick(&frameReading);
    // A failed poll leaves the control slots, the axes and the memory as the last copy set them.
    if (platform::failed(r)) return r;
    copyJoystickState(frameReading, *record, currentInputConfig, nowMs, inputState, frameMemory);
    return r;
}
