// The joystick layer: a table of up to 10 attached joysticks and wheels, one
// of them current (axis ranges and dead zones, auto-centre, acquired for
// reading), read once a frame, and the force-feedback device the effects of
// viewer/ffb_effects.h play on. Keyboard and mouse do not pass through here.
//
// Every step is logged through the log callback (none installed: the lines
// are dropped; the game installs `joystickLogToWarnLog` when [ENV] prn_joy is
// on). Results are the codes of platform/result_codes.h; no failure stops
// the program.
#pragma once

#include <cstdint>

#include "platform/input.h"

constexpr int kJoystickSlots = 10;
constexpr int kJoystickNameSize = 260;
// Axis readings lie in -kJoystickAxisRange..kJoystickAxisRange.
constexpr int32_t kJoystickAxisRange = 1000;

struct JoystickRecord {
    uint32_t devType = 0;                              // the device-type word
    uint8_t typeByte = 0;                              // its low byte
    uint8_t subtypeByte = 0;                           // its second byte
    uint8_t isHid = 0;                                 // the HID bit 0x10000 of the word
    int32_t axisUsable[platform::kJoystickAxes] = {};  // X, Y, Z, Rx, Ry, Rz, slider 1, slider 2
    uint16_t axisCount = 0;
    uint16_t buttonCount = 0;
    uint16_t povCount = 0;
    uint16_t sliderCount = 0;  // at most 2
    char productName[kJoystickNameSize] = {};
    char instanceName[kJoystickNameSize] = {};  // matched against ".\kmjin.ini"
};

extern JoystickRecord joystickRecords[kJoystickSlots];
extern int joystickCount;
// Set by the game when `initJoysticks` succeeds; the frame's joystick copy
// runs only while it is set.
extern int joystickActive;
// [ENV] prn_joy: selecting a configuration then treats the joystick as active
// and force-feedback capable.
extern int joystickDebug;

using JoystickLog = void (*)(const char* text);
void setJoystickLog(JoystickLog log);
// Formats a line and hands it to the log callback (nothing without one).
void joystickLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Appends the text to "warn.log".
void joystickLogToWarnLog(const char* text);

// Run before (`before`) and after (`after`) every acquire or release of the
// current device through `AcquireJoystick`, with its flag: the game releases
// its effects in the first and makes them again in the second.
using AcquireCallback = void (*)(int acquire);
void setAcquireCallbacks(AcquireCallback before, AcquireCallback after);

// Opens the layer and the table and makes the device it prefers current: the
// first wheel-like device (any of the bits 0x600 in its type word), else the
// first with force feedback, else the one with the most axes. 0 when a
// device is current, kErrGeneric otherwise.
uint32_t initJoysticks(int deadZone);

// Makes table entry `index` current with its axes scaled to +-1000 and the
// dead zone (see joystick.cpp) on each; kErrInvalidParams for a bad index,
// which leaves the previous device current but released.
uint32_t set_cur_joystick(int index, float deadZone);
// `set_cur_joystick` with the dead zone of the last call.
uint32_t reselectJoystick(int index);
uint32_t setAxisDeadZone(int axis, int value);

// 1 acquires, 0 releases the current device, between the two callbacks.
// 1 without a device.
uint32_t AcquireJoystick(int flag);
// The current force-feedback device's own centring on (1) or off (0).
uint32_t joySetAutoCenter(int flag);
// Commands to the current force-feedback device.
constexpr uint32_t kFfbStopAll = 2;
constexpr uint32_t kFfbPause = 4;
constexpr uint32_t kFfbContinue = 8;
uint32_t joySendFFBCommand(uint32_t flags);

// Reads the current device; kErrNotInitialized without one. A device that was
// released is acquired again; a lost one reports its error.
uint32_t pollJoystick(platform::JoystickState* state);

// The joystick side of selecting a configuration: auto-centre off, the
// current device released, the configuration's joystick made current (-1
// keeps the previous one) and acquired as the game needs it, auto-centre on.
void switchJoystickForConfig(int joystickIndex);

// Closes the layer: effects released, auto-centre put back, every device
// closed.
void releaseJoysticks();

// The current device.
int currentJoystickIndex();  // -1 for none
const JoystickRecord* currentJoystickRecord();
bool currentJoystickForceFeedback();
// The current device's force feedback while it is marked capable; null
// otherwise.
platform::ForceDevice* currentForceDevice();
// The dead zone the current device has on an axis (0 without a device).
uint32_t currentAxisDeadZone(int axis);
