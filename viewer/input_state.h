// The input state: one slot per physical control, ten analogue axes and the
// "held" flag of every game action. The viewer's window input writes keys and
// mouse buttons, the joystick copy writes joystick buttons, the hat and the
// joystick axes; the driving controls, cameras and sounds read it through the
// queries of viewer/input_config.h.
#pragma once

#include <cstdint>

#include "viewer/game_action.h"

struct ControlSlot {
    uint8_t down = 0;  // non-zero while the control counts as active this frame
    uint8_t held = 0;  // 1: bound to a held action, so it stays down until released
};

struct AxisInput {
    float value = 0.0f;  // -1..1
    float scale = 1.0f;
    int32_t invert = 0;  // 1: the raw reading is negated
};

// Entries of `InputState::axes`: the mouse's X and Y, then joystick axes 1-8
// (X, Y, Z, Rx, Ry, Rz, slider 1, slider 2).
constexpr int kAxisInputCount = 10;
constexpr int kMouseAxisX = 0;
constexpr int kMouseAxisY = 1;
constexpr int kJoystickAxisFirst = 2;
constexpr int kNoAxis = -1;

// The entry of joystick axis n (0-7).
constexpr int joystickAxisEntry(int n) {
    return kJoystickAxisFirst + n;
}

struct InputState {
    InputState();

    ControlSlot controls[kControlSlotCount];
    AxisInput axes[kAxisInputCount];
    // 1 for the actions whose controls are held down (accelerator, steering,
    // brake, horn, camera moves, starter); never changed at run time.
    int32_t heldAction[kGameActionCount];
};

// The one input state of the program.
extern InputState inputState;

// Every `down` and every axis value to 0, then `clearReleasedControls`.
void clearInputState(InputState& state);
// Every `down` whose slot is not held becomes 0: a control that acts once per
// press is active for one frame.
void clearReleasedControls(InputState& state);
