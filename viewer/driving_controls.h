// The driving controls: the game actions and analogue axes of the current
// input configuration turned into the command block of the attached
// truck's physical vehicle, once per frame before the tasks run
// (_Viewer::applyDrivingControls). The pieces below are the rules it is
// made of: the steering's blend and response curve, the pedal axes, the
// gear-command table and the debugging keys.
#pragma once

#include "viewer/input_config.h"

// Gear commands the gearbox consumes.
constexpr int kGearKeep = 0;
constexpr int kGearUp = 1;
constexpr int kGearDown = -1;
constexpr int kGearReverse = 20;
constexpr int kGearNeutral = 21;
constexpr int kGearDirectFirst = 22;  // 22 + i: forward gear i + 1
constexpr int kGearDrive = 100;

// The nine inputs of the controls, read through one table of readers.
using DrivingInput = float (*)(const InputDeviceConfig& config);
constexpr int kDrivingInputs = 9;
extern const DrivingInput drivingInputs[kDrivingInputs];

// The steering's response to |v| <= 1: a cubic up to 0.5 and another above
// it, meeting at 0.25 with slope 1; the sign of v is kept.
float steeringResponse(float v);
// The blend of the raw reading s and its filtered value f: a quick move of
// the wheel follows the raw reading, a steady one the filtered value.
float steeringBlend(float s, float f);

// Throttle and brake from the filtered combined pedal axis (brake cubic on
// the negative side).
struct PedalLevels {
    float throttle = 0;
    float brake = 0;
};
PedalLevels combinedPedal(float filtered);
PedalLevels separatePedals(float filteredThrottle, float brakeAxis);

// The gear command of this frame's keys; `gearCount` the forward gears.
int gearCommand(const InputDeviceConfig& config, bool automatic, int gearCount);

// The debugging keys over the [CAR] diagnostic switches (viewerSettings).
void applyDebugKeys();
