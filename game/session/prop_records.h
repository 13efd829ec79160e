// The placement records of the session's props, as the world's object
// registry keeps them while a prop is not loaded (and saved games and
// network copies carry them). Little-endian, field by field:
//   prop (mines, pins, petrol stations), 76 bytes: 0 id, 4 state, 8 live
//   flag, 12 module name, 44 node name;
//   radar, 72 bytes: 0 id, 4 live flag, 8 module name, 40 node name.
// Names are 32 bytes with their terminator (at most 31 characters).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PropRecord {
    static constexpr size_t kSize = 76;
    static constexpr size_t kRadarSize = 72;
    static constexpr size_t kNameSize = 32;

    int32_t id = 0;
    int32_t state = 0;  // not kept by radars
    int32_t live = 0;   // 1 when written while the session is not replayed
    std::string moduleName;
    std::string nodeName;
};

std::vector<uint8_t> writePropRecord(const PropRecord& record);
std::vector<uint8_t> writeRadarRecord(const PropRecord& record);
// Reads a record of the size given: false for one of another size or with
// a name not terminated within its 32 bytes.
bool readPropRecord(const uint8_t* data, size_t size, PropRecord& out);
bool readRadarRecord(const uint8_t* data, size_t size, PropRecord& out);

// The 8 bytes of a prop's state message: its id and the value.
std::vector<uint8_t> encodeObjectState(int32_t id, int32_t value);
bool decodeObjectState(const uint8_t* data, size_t size, int32_t& id, int32_t& value);
