// Result codes of the video, 3-D device and input layers. The callers turn
// them into their warning and fatal reports by name, so the values are the
// 32-bit result numbers those reports know (a failure has the top bit set).
#pragma once

#include <cstdint>

namespace platform {

constexpr uint32_t kResultOk = 0;
// Success with nothing to do (acquiring a device that is already acquired).
constexpr uint32_t kResultFalse = 1;
constexpr uint32_t kErrUnsupported = 0x80004001;
constexpr uint32_t kErrGeneric = 0x80004005;
constexpr uint32_t kErrOutOfMemory = 0x8007000E;
constexpr uint32_t kErrInvalidParams = 0x80070057;

// Input devices.
constexpr uint32_t kErrObjectNotFound = 0x80070002;  // no such axis or property
constexpr uint32_t kErrOtherAppHasPriority = 0x80070005;
constexpr uint32_t kErrNotAcquired = 0x8007000C;
constexpr uint32_t kErrNotInitialized = 0x80070015;  // no device
constexpr uint32_t kErrInputLost = 0x8007001E;       // the device went away

// Display and 3-D device.
constexpr uint32_t kErrInvalidPixelFormat = 0x88760091;
constexpr uint32_t kErrInvalidRect = 0x88760096;
constexpr uint32_t kErrNoColourKey = 0x887600D7;
constexpr uint32_t kErrSurfaceLost = 0x887601C2;
constexpr uint32_t kErrWasStillDrawing = 0x8876021C;
constexpr uint32_t kErrNotLocked = 0x88760248;
constexpr uint32_t kErrUnsupportedMode = 0x8876024E;
constexpr uint32_t kErrSceneInScene = 0x887602F8;
constexpr uint32_t kErrSceneNotInScene = 0x887602F9;
constexpr uint32_t kErrInvalidPrimitiveType = 0x887602E0;
constexpr uint32_t kErrInvalidVertexType = 0x887602E1;
constexpr uint32_t kErrUnsupportedColourOperation = 0x88760819;

inline bool failed(uint32_t result) {
    return (result & 0x80000000u) != 0;
}

}  // namespace platform
