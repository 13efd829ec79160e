// The edge tables of the rasteriser: each edge of a polygon is walked top
// to bottom into the left or the right table, one entry per row it covers,
// holding x, 1/z, u, v and the shade of the edge on that row.
#pragma once

#include <cstdint>
#include <vector>

#include "render/raster_sink.h"

struct EdgeRow {
    int32_t x = 0;         // 12.20 pixels
    int32_t z = 0;         // 1/z as a 0.30 fraction (0.24 with 6 more bits)
    int32_t u = 0, v = 0;  // 16.16 texels
    int32_t shade = 0;     // 12.20
};

// What an edge walk carries beside x.
struct EdgeWalk {
    bool depth = false;
    bool texture = false;
    bool perspective = false;  // u and v exact per row rather than linear
    bool shade = false;
};

class EdgeTables {
public:
    // Starts a polygon on rows top..bottom of a surface (rows outside are
    // never written); `mirror` swaps the sides.
    void begin(int top, int bottom, bool mirror);
    // Walks the edge a→b into the table of its side.
    void walk(const ScreenVertex& a, const ScreenVertex& b, const EdgeWalk& what);

    int firstRow() const { return first_; }
    int lastRow() const { return last_; }
    // Both sides of a row, or false when an edge of the row is missing.
    bool row(int y, const EdgeRow*& left, const EdgeRow*& right) const;

private:
    struct Side {
        std::vector<EdgeRow> rows;
        std::vector<uint32_t> stamps;  // the polygon serial that wrote the row
    };
    Side sides_[2];
    uint32_t serial_ = 0;
    int top_ = 0, bottom_ = -1;
    int first_ = 0, last_ = -1;
    bool mirror_ = false;
};

// The dither of smooth edges: shade offsets by row & 7 in 12.20, followed
// by the fog depth slot.
extern int32_t rasterDitherTable[9];
