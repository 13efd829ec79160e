// How the game code reads the tag of what a query hit. A road surface's tag
// is its surface record: code 1, the surface kind (0..13) as its value, and
// its words the float parameters (friction, rolling resistance, a water
// height...). A scene object with an event (sharp objects, scoring nodes,
// pumps) carries its event record in the same tag. Both are views: they
// point into the hit node's tag and live as long as that node.
#pragma once

#include <cstdint>

struct TagRecord;

struct SurfaceRecord {
    int type = 0;   // 1 = a road surface; 0 when the hit carried no record
    int kind = 0;   // surface kind 0..13
    int count = 0;  // the low 30 bits give the number of float parameters
    const uint32_t* words = nullptr;

    int paramCount() const { return count & 0x3FFFFFFF; }
    // Parameter i as a float; 0 outside the record.
    float param(int i) const;
};

// The view of a hit's tag; type 0 and no parameters for null.
SurfaceRecord surfaceRecordOf(const TagRecord* tag);

struct NodeEventRecord {
    int kind = 0;
    int subKind = 0;
    int flag = 0;  // the number of data words
    const uint32_t* data = nullptr;

    // Data word i; 0 outside the record.
    uint32_t word(int i) const { return data && i >= 0 && i < flag ? data[i] : 0; }
};

NodeEventRecord eventRecordOf(const TagRecord* tag);
