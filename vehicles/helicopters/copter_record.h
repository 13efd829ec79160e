// CopterRecord: the 160-byte data block of a helicopter's world object
// (anm ids 300000 + n, n below 1000), kept with the object in the registry
// and in saved games, and built anew when the helicopter body goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math.h"

constexpr int kCopterRecordSize = 160;
constexpr int kCopterNameSize = 32;
constexpr int kCopterIdBase = 300000;
constexpr int kCopterIdBlock = 1000;
// Controller state and value of a body without a controller.
constexpr int kCopterNoController = 3;
constexpr float kCopterNoControllerValue = 600.0f;

struct CopterRecord {
    int32_t techIndex = 0;
    int32_t controllerState = kCopterNoController;
    int32_t targetNumber = 0;  // object number of the controller's target; 0 none or VIP
    int32_t replica = 0;       // nonzero: a copy of another station's helicopter
    int32_t bodyWord = 0;      // handed back to the body unchanged
    qvVector V;
    qvVector W;
    qvMatrix M;
    float controllerValue = kCopterNoControllerValue;
    std::string roomName;   // at most 31 characters
    std::string modelName;  // at most 31 characters
};

// The 160 bytes; names longer than 31 characters are cut.
std::vector<uint8_t> serialiseCopterRecord(const CopterRecord& record);
// False unless exactly 160 bytes arrive and each name ends within its 32
// bytes.
bool parseCopterRecord(const uint8_t* data, size_t size, CopterRecord* out);
