// The records by which stations tell each other about world objects, carried
// as data records whose record id is the message number:
//
//   900  create an object showing a scene object of a room
//   903  create an object showing what an object-reference node shows
//   904  show or hide an object: int32 net id, one byte (0 hide, else show)
//
// A creation record is 250 bytes, little-endian; the bytes not named below
// carry no meaning and are written as zero. A receiver needs the first 164.
//
//   0    24  module name     (no terminator when it fills the 24 bytes)
//   24   24  room name
//   48   24  object name
//   72   48  matrix: 12 float32, the three axis rows, then the position
//   130  4   float32 push factor (a moving item's radius)
//   140  4   int32 task priority
//   150  4   int32 preset index, -1 for none
//   160  4   int32 net id
#pragma once

#include <cstdint>

#include "engine/matrix.h"

struct WorldObjectRecord {
    static constexpr int kCreate = 900;
    static constexpr int kCreateByReference = 903;
    static constexpr int kVisibility = 904;

    static constexpr int kSize = 250;
    static constexpr int kMinSize = 164;
    static constexpr int kVisibilitySize = 5;
    static constexpr int kNameSize = 24;

    char module[kNameSize + 1] = {};
    char room[kNameSize + 1] = {};
    char object[kNameSize + 1] = {};
    qvMatrix matrix;
    float pushFactor = 0;
    int32_t priority = 0;
    int32_t preset = -1;
    int32_t netId = 0;

    // Writes the 250 bytes.
    void encode(uint8_t out[kSize]) const;
    // Reads a received record of `length` bytes; false when it is shorter
    // than 164. Each name ends at its zero or after its 24 bytes.
    bool decode(const void* data, int length);
};

// The 5-byte visibility record.
void encodeVisibility(uint8_t out[WorldObjectRecord::kVisibilitySize], int32_t netId, bool visible);
