// The bodies of the game-state messages 951 to 963, byte for byte as the
// stations and the recordings exchange them (little-endian, 32-bit ints,
// fields packed without padding).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/matrix.h"
#include "game/session/prop_records.h"  // encodeObjectState: messages 956, 961, 962, 963

enum GameMessageId : int {
    kMsgStationJoined = 951,  // byte station, two bytes that carry nothing
    kMsgResult = 952,         // byte result code, two bytes that carry nothing
    kMsgScore = 953,          // byte station, int counter at offset 1
    kMsgClock = 955,          // float hour, float phase, optional int preset
    kMsgMineState = 956,      // int object id, int state
    kMsgVehicleChange = 958,  // see VehicleChange
    kMsgFollowedTruck = 959,  // int truck id
    kMsgReplayedValue = 960,  // byte value
    kMsgAmbushState = 961,    // int object id, int state
    kMsgCameraState = 962,    // int object id, int state
    kMsgPumpState = 963,      // int object id, int pump state word
};

// Message 958: a dealer trade moved the player into another vehicle.
// 120 bytes: int new id, char module[32], char room[32], float matrix[12]
// (rows 0–2, then the translation), int old id.
struct VehicleChange {
    static constexpr int kNameSize = 32;
    static constexpr int kShortestBody = 68;  // new id and both names
    static constexpr int kMatrixEnd = 116;
    static constexpr int kBodySize = 120;
    int newVehicleId = 0;
    std::string module;  // at most 31 characters
    std::string room;
    qvMatrix matrix;
    int oldVehicleId = 0;
};

std::vector<uint8_t> encodeStationJoined(int station);
std::vector<uint8_t> encodeResult(int code);
std::vector<uint8_t> encodeScore(int station, int counter);
// 12 bytes with a preset, 8 without (preset < 0).
std::vector<uint8_t> encodeClock(float hour, float phase, int preset);
std::vector<uint8_t> encodeVehicleChange(const VehicleChange& change);
std::vector<uint8_t> encodeFollowedTruck(int truckId);
std::vector<uint8_t> encodeReplayedValue(int value);

// Reads a 958 body of at least 68 bytes: names end at their first zero or
// after 31 characters; under 116 bytes the matrix is the identity; the old
// id is read only from a full body (else 0). False when too short or when
// the matrix holds a number that is not finite (it places the camera).
bool decodeVehicleChange(std::span<const uint8_t> body, VehicleChange& out);
