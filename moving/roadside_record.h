// RoadsideRecord: what the world's object registry keeps of a roadside
// object while its module is unloaded, so that loading the module again
// rebuilds it where and as it was. 156 bytes, little-endian, written and
// read field by field:
//   0 AO number, 4 subtype, 8 guest flag, 12 scheduled flag, 16 extra value
//   of a guest copy (written as 0), 20 V (3 floats), 32 iW (3 floats),
//   44 M (12 floats, rows), 92 room name and 124 node name (32 bytes each,
//   zero-terminated, at most 31 characters).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/math.h"

struct RoadsideRecord {
    static constexpr size_t kSize = 156;
    static constexpr size_t kNameSize = 32;

    int32_t aoNumber = 0;
    int32_t subtype = 0;
    int32_t guest = 0;
    int32_t scheduled = 0;
    int32_t extra = 0;
    qvVector V;
    qvVector iW;
    qvMatrix M;
    char roomName[kNameSize] = {};
    char nodeName[kNameSize] = {};
};

// The record's bytes; names are cut to 31 characters.
std::vector<uint8_t> writeRoadsideRecord(const RoadsideRecord& record);
// Reads a record: false when fewer than 156 bytes are given. A name is read
// up to its zero within its 32 bytes (all 32 without one are cut to 31).
bool readRoadsideRecord(const uint8_t* data, size_t size, RoadsideRecord& record);
// Copies a name into a record field, cut to 31 characters.
void setRoadsideName(char (&field)[RoadsideRecord::kNameSize], const char* name);
