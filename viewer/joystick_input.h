// The copy of the polled joystick into the input state, run once a frame by
// the game's overlay pass after `clearReleasedControls`.
//
// A button or hat direction that goes down counts on that frame. A held one
// (bound to a held action) stays down until it has been up for more than
// 30 ms of game time, so a tap between two frames still counts; one that acts
// once per press is cleared by the next frame's `clearReleasedControls`.
// The hat counts only at its four exact directions.
#pragma once

#include <cstdint>

#include "platform/input.h"
#include "viewer/input_config.h"
#include "viewer/joystick.h"

// What the copy remembers between frames about the buttons and hat
// directions: whether each was down at the last reading, and when it was last
// seen down.
struct JoystickCopyMemory {
    static constexpr int kControls = kJoystickButtonCodes + 4;
    uint8_t wasDown[kControls] = {};
    double lastSeenDown[kControls] = {};
};

// Copies one reading: buttons and hat into the control slots, usable axes
// (reading / 1000, negated for an inverted axis, held to -1..1) into axes
// 2-9; the axes the device cannot read become 0. `nowMs` is the game time in
// milliseconds.
void copyJoystickState(const platform::JoystickState& reading, const JoystickRecord& record,
                       const InputDeviceConfig& config, double nowMs, InputState& state,
                       JoystickCopyMemory& memory);

// The frame's work: while a joystick is active, polls the current device and
// copies a good reading into `inputState` with the current configuration.
// Returns the poll's result (kErrNotInitialized when nothing was read).
uint32_t readJoystickIntoInput(double nowMs);
// Forgets what the frame's copy remembers (the world restarts).
void clearJoystickCopyMemory();
