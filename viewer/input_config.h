// Device configurations: one for the keyboard and one per attached joystick,
// each binding every game action to a primary control (always the keyboard's)
// and a secondary one (the device's), and steering, brake and throttle to
// joystick axes. The selected configuration is copied into
// `currentInputConfig`, which every query reads.
#pragma once

#include <cstdint>

#include "viewer/input_state.h"

constexpr int kConfigNameSize = 260;

struct InputDeviceConfig {
    InputDeviceConfig();

    char name[kConfigNameSize];  // "KEYBOARD only", a section of ".\kmjin.ini" or a joystick's name
    int32_t joystickIndex = -1;  // in the joystick table; -1 for none
    ControlCode primary[kGameActionCount];    // the keyboard binding, kNoControl for none
    ControlCode secondary[kGameActionCount];  // the device binding
    // Entries of `InputState::axes`, kNoAxis for none. The second binding of
    // each is averaged with the first.
    int32_t steerAxis = kNoAxis;
    int32_t brakeAxis = kNoAxis;
    int32_t accelAxis = kNoAxis;
    int32_t steerAxis2 = kNoAxis;
    int32_t brakeAxis2 = kNoAxis;
    int32_t accelAxis2 = kNoAxis;
    // Copied into the bound axes' `invert` when the configuration is selected.
    int32_t steerInvert = 1;
    int32_t brakeInvert = 1;
    int32_t accelInvert = 1;
    int32_t pedalsOnAxis = 0;    // throttle or brake lies on an axis
    int32_t steerOnAxis = 0;     // steering lies on an axis
    int32_t povDirections = 4;   // non-zero: the hat drives its four direction codes
    int32_t separatePedals = 0;  // throttle and brake lie on different axes
    int32_t shifter = 0;         // the wheel with its gear shifter

    void setName(const char* text);
};

extern const char kKeyboardConfigName[];  // "KEYBOARD only"
extern const char kShifterConfigName[];   // "ACT LABS Force RS + SHIFTER"

// The configuration table: slot 0 is the keyboard's; `matchInputDevices`
// (viewer/device_sections.h) fills the others.
constexpr int kInputConfigSlots = 13;
extern InputDeviceConfig inputConfigs[kInputConfigSlots];
extern int32_t inputConfigCount;
extern InputDeviceConfig currentInputConfig;

// Every slot and the current copy back to the defaults, one configuration.
void resetInputConfigs();

// Makes configuration `index` current: its held flags and axis inversions go
// into the input state, the state is cleared and the joystick it names is
// made current. 1 (and nothing changes) for an index outside the table.
int selectInputDevice(int index);

// The `down` byte of the action's primary binding when that is non-zero,
// else that of its secondary binding; 0 for an action outside 0-46.
int getActionState(const InputDeviceConfig& config, int action);

// Which analogue control: steering, brake or throttle.
enum AnalogueControl : int { kSteerAxis = 0, kBrakeAxis = 1, kAccelAxis = 2 };
// The value of the control's axis, the mean of both when it has two, 0 when
// it has none (or `which` is none of the three).
float getAxisValue(const InputDeviceConfig& config, int which);

// True for the shifter wheel's configuration while `flag` is 0.
bool shifterActive(const InputDeviceConfig& config, int flag);
