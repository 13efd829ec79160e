// The device bindings record a driver profile keeps per configuration: 376
// bytes, little-endian, the control code of every action's primary binding
// (47 x int32) and then of its secondary binding (47 x int32), -1 for none.
//
// The secondary codes of the four driving actions name the axis when one is
// bound: 300 + 4a + v for joystick axis a (0-7), with the variant v carrying
// the axis's inversion in its low bit and "separate pedals" in its high bit:
//   throttle  2s + i           brake  2s + (i XOR (s == 0))
//   left      i                right  1 - i
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "viewer/input_config.h"

constexpr size_t kBindingsRecordSize = 376;

// The record of a configuration; the inversion of each bound axis is read
// from the axis records of `state` (selecting a configuration puts it there).
std::vector<uint8_t> encodeBindingsRecord(const InputDeviceConfig& config, const InputState& state);

// Puts a record's bindings into `config`: codes of controls with a state slot
// bind those controls, axis codes of the four driving actions bind the axes
// with their inversion and "separate pedals". Anything else (codes outside
// -1..331, the unused 295..299, axis codes on other actions) binds nothing.
// False, with `config` untouched, when the record is shorter than 376 bytes.
bool decodeBindingsRecord(const uint8_t* data, size_t size, InputDeviceConfig& config);
