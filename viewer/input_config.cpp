// Device configurations, their selection and the action queries.
#include "viewer/input_config.h"

#include <cstring>

#include "platform/window_messages.h"
#include "viewer/joystick.h"

const char kKeyboardConfigName[] = "KEYBOARD only";
// Compared exactly with the configuration's name in `selectInputDevice`; a changed letter here
// would turn the shifter handling off.
const char kShifterConfigName[] = "ACT LABS Force RS + SHIFTER";

InputDeviceConfig inputConfigs[kInputConfigSlots];
int32_t inputConfigCount = 1;
InputDeviceConfig currentInputConfig;

namespace {

struct DefaultKey {
    int action;
    uint32_t key;
};

using namespace platform;

// The keyboard's bindings; VVK_VIEWER_LEFT, VVK_VIEWER_RIGHT and the two
// unnamed actions have none.
const DefaultKey kDefaultKeys[] = {
    {VVK_CARV_ACCEL, kVkUp},
    {VVK_CARV_LEFT, kVkLeft},
    {VVK_CARV_RIGHT, kVkRight},
    {VVK_CARV_BRAKE, kVkDown},
    {VVK_CARV_ACCEL2, kVkControl},
    {VVK_CARV_GEARUP, 'A'},
    {VVK_CARV_GEARDOWN, 'Z'},
    {VVK_CARV_GEARR, 'X'},
    {VVK_CARV_GEAR1, '1'},
    {VVK_CARV_GEAR2, '2'},
    {VVK_CARV_GEAR3, '3'},
    {VVK_CARV_GEAR4, '4'},
    {VVK_CARV_GEAR5, '5'},
    {VVK_CARV_GEAR6, '6'},
    {VVK_CARV_GEAR7, '7'},
    {VVK_CARV_GEAR8, '8'},
    {VVK_CARV_GEAR9, '9'},
    {VVK_CARV_GEARN, '0'},
    {VVK_VIEWER_OUTSIDEVIEWMODE, 'V'},
    {VVK_HORN, 'H'},
    {VVK_CARV_HANDBRAKE, 'B'},
    {VVK_BEAMS, 'L'},
    {VVK_CAM_NEAR, kVkHome},
    {VVK_CAM_FAR, kVkEnd},
    {VVK_CAM_LEFT, kVkDelete},
    {VVK_CAM_RIGHT, kVkNext},
    {VVK_TV, 'M'},
    {VVK_QSAVE, kVkF1 + 7},
    {VVK_QLOAD, kVkF1 + 8},
    {VVK_TV_BACK, kVkF1 + 4},
    {VVK_TV_NEXT_CAR, kVkF1 + 5},
    {VVK_BUY, kVkAdd},
    {VVK_SELL, kVkSubtract},
    {VVK_MAP, kVkTab},
    {VVK_SCORE, kVkF1 + 1},
    {VVK_STATE, kVkF1 + 2},
    {VVK_WIPER, 'W'},
    {VVK_HELP, kVkF1},
    {VVK_ATTACH_SEMITRAILER, 'T'},
    {VVK_START_ENGINE, kVkSpace},
    {VVK_REPAIR, kVkBack},
    {VVK_PAGER_NEXT, 'P'},
    {VVK_MCOMP, kVkF4},
};

// Gives null for kNoControl and for axis codes, which have no state slot, so callers must test the
// result before reading it.
const ControlSlot* slotOf(const InputState& state, ControlCode code) {
    return isSlotCode(code) ? &state.controls[code] : nullptr;
}

bool isAxisEntry(int32_t entry) {
    return entry >= 0 && entry < kAxisInputCount;
}

void markHeld(InputState& state, ControlCode code) {
    if (isSlotCode(code)) state.controls[code].held = 1;
}

// Only ever sets the flag. When two controls share an axis, one of them asking for inversion
// inverts it for both.
void markInverted(InputState& state, int32_t entry) {
    if (isAxisEntry(entry)) state.axes[entry].invert = 1;
}

}  // namespace

// Every action is first unbound, then the table fills the primary side, so actions missing from
// the table stay at kNoControl. The secondary side stays empty until a device is matched.
InputDeviceConfig::InputDeviceConfig() {
    setName(kKeyboardConfigName);
    for (int a = 0; a < kGameActionCount; ++a) {
        primary[a] = kNoControl;
        secondary[a] = kNoControl;
    }
    for (const DefaultKey& k : kDefaultKeys) primary[k.action] = static_cast<ControlCode>(k.key);
}

// Clearing the whole array and copying at most 259 characters keeps the last byte 0, so a longer
// text is cut but still terminated. Null gives an empty name.
void InputDeviceConfig::setName(const char* text) {
    std::memset(name, 0, sizeof name);
    if (text) std::strncpy(name, text, sizeof name - 1);
}

void resetInputConfigs() {
    for (InputDeviceConfig& c : inputConfigs) c = InputDeviceConfig();
    inputConfigCount = 1;
    currentInputConfig = InputDeviceConfig();
}

// The selected configuration is a copy: the shifter changes made below reach `currentInputConfig`
// but not the table.
int selectInputDevice(int index) {
    if (index < 0 || index >= inputConfigCount) return 1;
    currentInputConfig = inputConfigs[index];
    InputDeviceConfig& c = currentInputConfig;
    InputState& state = inputState;

    // The flags of the previous configuration must go before the new ones are set, since the
    // marking helpers never clear a flag. Clearing the state also drops presses and axis values
    // left from the old device.
    for (ControlSlot& slot : state.controls) slot.held = 0;
    for (AxisInput& axis : state.axes) axis.invert = 0;
    clearInputState(state);

    for (int a = 0; a < kGameActionCount; ++a) {
        if (!state.heldAction[a]) continue;
        markHeld(state, c.primary[a]);
        markHeld(state, c.secondary[a]);
    }
    // Inversion needs exactly 1; any other value leaves the axes as they are. One flag serves both
    // bindings of a control.
    if (c.steerInvert == 1) {
        markInverted(state, c.steerAxis);
        markInverted(state, c.steerAxis2);
    }
    if (c.brakeInvert == 1) {
        markInverted(state, c.brakeAxis);
        markInverted(state, c.brakeAxis2);
    }
    if (c.accelInvert == 1) {
        markInverted(state, c.accelAxis);
        markInverted(state, c.accelAxis2);
    }

    if (std::strcmp(c.name, kShifterConfigName) == 0) {
        c.shifter = 1;
        c.povDirections = 4;
        markHeld(state, c.secondary[VVK_CARV_GEARR]);
        // The loop relies on the gear actions being consecutive in `GameAction`, first to seventh
        // gear being 8 to 14. Reverse is marked on its own because it lies before them.
        for (int a = VVK_CARV_GEAR1; a <= VVK_CARV_GEAR7; ++a) markHeld(state, c.secondary[a]);
    }

    switchJoystickForConfig(c.joystickIndex);
    return 0;
}

// The primary binding wins whenever it is down; otherwise the secondary's value is returned as
// stored, even 0. An action with neither binding reads as 0.
int getActionState(const InputDeviceConfig& config, int action) {
    if (action < 0 || action >= kGameActionCount) return 0;
    if (const ControlSlot* p = slotOf(inputState, config.primary[action]); p && p->down) return p->down;
    if (const ControlSlot* s = slotOf(inputState, config.secondary[action])) return s->down;
    return 0;
}

float getAxisValue(const InputDeviceConfig& config, int which) {
    int32_t first = kNoAxis;
    int32_t second = kNoAxis;
    switch (which) {
        case kSteerAxis:
            first = config.steerAxis;
            second = config.steerAxis2;
            break;
        case kBrakeAxis:
            first = config.brakeAxis;
            second = config.brakeAxis2;
            break;
        case kAccelAxis:
            first = config.accelAxis;
            second = config.accelAxis2;
            break;
        default:
            return 0.0f;
    }
    const bool hasFirst = isAxisEntry(first);
    const bool hasSecond = isAxisEntry(second);
    // The mean is taken even when one axis rests: values of 1.0 and 0.0 give 0.5, so full output
    // needs both at full.
    if (hasFirst && hasSecond) return (inputState.axes[first].value + inputState.axes[second].value) * 0.5f;
    if (hasFirst) return inputState.axes[first].value;
    if (hasSecond) return inputState.axes[second].value;
    return 0.0f;
}

bool shifterActive(const InputDeviceConfig& config, int flag) {
    return config.shifter == 1 && flag == 0;
}
