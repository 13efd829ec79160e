// Writes the creation record of a world object (message 900, 250 bytes) at
// its offsets, apart from the game's own writers, for the tests and the fuzz
// seeds of the factory that reads it; and the 4-byte record 959 naming the
// player's truck in a recording. Names go in as given (up to 24 bytes, so a
// name without terminator can be made).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math.h"

namespace testkit {

struct WorldObjectMessage {
    std::string kind;  // "Traffic_Light" or the two-letter module
    std::string room;
    std::string model;  // the tech record's vehicle name
    qvMatrix matrix;
    float pushFactor = 0;
    int32_t priority = 0;
    int32_t id = 0;  // the anm id (the record's preset index)
    int32_t netId = 0;
};

constexpr int kWorldObjectMessageId = 900;
constexpr int kWorldObjectMessageSize = 250;
constexpr int kPlayerTruckMessageId = 959;

std::vector<uint8_t> worldObjectMessage(const WorldObjectMessage& m);

// Each kind's record: the start light (kind name and net id only), a truck
// (id 100000 + n), a semitrailer (101000 + n), a simulation vehicle
// (200000 + 1000 class + n) and a helicopter (300000 + n).
std::vector<uint8_t> startLightMessage(int32_t netId);
std::vector<uint8_t> truckMessage(const std::string& module, const std::string& room,
                                  const std::string& model, int number, const qvMatrix& matrix,
                                  int32_t netId);
std::vector<uint8_t> semitrailerMessage(const std::string& module, const std::string& room,
                                        const std::string& model, int number, const qvMatrix& matrix,
                                        int32_t netId);
std::vector<uint8_t> simulationVehicleMessage(const std::string& module, const std::string& room,
                                              const std::string& model, int vehicleClass, int number,
                                              const qvMatrix& matrix, int32_t netId);
std::vector<uint8_t> helicopterMessage(const std::string& module, const std::string& room, int number,
                                       const qvMatrix& matrix, int32_t netId);

// Record 959: the anm id of the player's truck.
std::vector<uint8_t> playerTruckMessage(int32_t anmId);

}  // namespace testkit
