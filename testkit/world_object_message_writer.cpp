// The creation record and the player's-truck record at their offsets.
#include "testkit/world_object_message_writer.h"

#include <algorithm>
#include <cstring>

namespace testkit {

namespace {

constexpr size_t kNameField = 24;

// Writes the low byte first, whatever the host's byte order: 900 (0x384) becomes 84 03 00 00.
// Nothing grows the vector, so the four bytes from `offset` must already lie within its size.
void putObject32(std::vector<uint8_t>& out, size_t offset, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The float's bits go out unchanged as a 32-bit word: 1.0f is 0x3F800000 and is stored as 00 00 80
// 3F.
void putObjectFloat(std::vector<uint8_t>& out, size_t offset, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    putObject32(out, offset, bits);
}

// A longer name is cut at 24 bytes, which keeps it out of the next field. A shorter one gets no
// terminator here and relies on the buffer being zero already.
void putName(std::vector<uint8_t>& out, size_t offset, const std::string& name) {
    std::memcpy(out.data() + offset, name.data(), std::min(name.size(), kNameField));
}

// Push factor and priority stay at the struct's 0.
WorldObjectMessage vehicleMessage(const std::string& module, const std::string& room,
                                  const std::string& model, int32_t id, const qvMatrix& matrix,
                                  int32_t netId) {
    WorldObjectMessage m;
    m.kind = module;
    m.room = room;
    m.model = model;
    m.id = id;
    m.matrix = matrix;
    m.netId = netId;
    return m;
}

}  // namespace

std::vector<uint8_t> worldObjectMessage(const WorldObjectMessage& m) {
    // The zero fill ends short names and gives the bytes between the fields a fixed value.
    std::vector<uint8_t> out(kWorldObjectMessageSize, 0);
    putName(out, 0, m.kind);
    putName(out, 24, m.room);
    putName(out, 48, m.model);
    // Three floats make a row of 12 bytes: row 3 starts at 108 and ends just before 120.
    for (int row = 0; row < 4; ++row) {
        putObjectFloat(out, 72 + 12 * row, m.matrix.row[row].x);
        putObjectFloat(out, 76 + 12 * row, m.matrix.row[row].y);
        putObjectFloat(out, 80 + 12 * row, m.matrix.row[row].z);
    }
    putObjectFloat(out, 130, m.pushFactor);
    putObject32(out, 140, static_cast<uint32_t>(m.priority));
    putObject32(out, 150, static_cast<uint32_t>(m.id));
    putObject32(out, 160, static_cast<uint32_t>(m.netId));
    return out;
}

std::vector<uint8_t> startLightMessage(int32_t netId) {
    WorldObjectMessage m;
    m.kind = "Traffic_Light";
    m.netId = netId;
    return worldObjectMessage(m);
}

std::vector<uint8_t> truckMessage(const std::string& module, const std::string& room,
                                  const std::string& model, int number, const qvMatrix& matrix,
                                  int32_t netId) {
    // Numbers from 1000 up would run into the semitrailers' ids.
    return worldObjectMessage(vehicleMessage(module, room, model, 100000 + number, matrix, netId));
}

std::vector<uint8_t> semitrailerMessage(const std::string& module, const std::string& room,
                                        const std::string& model, int number, const qvMatrix& matrix,
                                        int32_t netId) {
    return worldObjectMessage(vehicleMessage(module, room, model, 101000 + number, matrix, netId));
}

std::vector<uint8_t> simulationVehicleMessage(const std::string& module, const std::string& room,
                                              const std::string& model, int vehicleClass, int number,
                                              const qvMatrix& matrix, int32_t netId) {
    // Class 3 with number 7 gives 203007; a number below 1000 keeps the classes' ranges apart.
    return worldObjectMessage(
        vehicleMessage(module, room, model, 200000 + 1000 * vehicleClass + number, matrix, netId));
}

std::vector<uint8_t> helicopterMessage(const std::string& module, const std::string& room, int number,
                                       const qvMatrix& matrix, int32_t netId) {
    return worldObjectMessage(vehicleMessage(module, room, "k50", 300000 + number, matrix, netId));
}

std::vector<uint8_t> playerTruckMessage(int32_t anmId) {
    std::vector<uint8_t> out(4, 0);
    putObject32(out, 0, static_cast<uint32_t>(anmId));
    return out;
}

}  // namespace testkit
