// Edge walking of the rasteriser.
#include "render/raster_edges.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <utility>

int32_t rasterDitherTable[9] = {0x77000,  -0x38000, 0x23000,  0x12000, -0x8000,
                                -0x54000, 0x31000,  -0x63000, 0xFFFFF};

namespace {

constexpr int64_t kDepthLimit = int64_t{0xFFFFFF} << 6;
// A coordinate that changes by no more than 14/64 texel along an edge
// stays constant on it, so that edges along a texel row do not wander.
constexpr int64_t kConstantTexels = 14 * 1024;

int32_t clampTo32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// A value along the edge: its start at the first row walked and its step
// per row, from the change over the edge's height in 1/1024 rows (never 0:
// edges of no height are not walked). Edges shorter than a row that still
// cross one take their value there too, not their top's.
struct Linear {
    int64_t value, step;
    Linear(int64_t top, int64_t bottom, int64_t height, int64_t prestep)
        : value(top + (bottom - top) * prestep / height), step((bottom - top) * 1024 / height) {}
};

// Edges shorter than this (12.20, a little over two rows) take the depth's
// slope from their height in 1/1024 rows; longer ones from it in 1/64 rows.
constexpr int64_t kShortEdge = 0x200400;

// Depth (1/z with 6 more fraction bits) along the edge: its slope per 1/64
// row from the height in 1/64 rows, or, on short edges where that height
// is too coarse, from the height in 1/1024 rows times 16.
// Perspective numerators (texel × 1/z, 6 more fraction bits) reach 2^62 and
// their products beyond; they are worked in 128 bits and kept in 64.
__extension__ typedef __int128 Wide;

int64_t saturated(Wide value) {
    constexpr Wide high = INT64_MAX, low = INT64_MIN;
    return static_cast<int64_t>(value > high ? high : value < low ? low : value);
}

Linear depthAlong(int64_t top, int64_t bottom, int64_t yDiff, int64_t prestep) {
    const Wide change = Wide{bottom} - top;
    const int64_t height1024 = yDiff >> 10, height64 = yDiff >> 14;
    const Wide slope64 = yDiff < kShortEdge || height64 == 0 ? change / std::max<int64_t>(height1024, 1) * 16
                                                             : change / height64;
    Linear z(top, top, 1, 0);
    z.value = saturated(top + slope64 * prestep / 16);
    z.step = saturated(slope64 * 64);
    return z;
}

}  // namespace

void EdgeTables::begin(int top, int bottom, bool mirror) {
    top_ = top;
    bottom_ = bottom;
    mirror_ = mirror;
    first_ = bottom;
    last_ = top - 1;
    const size_t rows = bottom >= 0 ? static_cast<size_t>(bottom) + 1 : 0;
    for (Side& s : sides_) {
        if (s.rows.size() < rows) {
            s.rows.resize(rows);
            s.stamps.resize(rows, 0);
        }
    }
    if (++serial_ == 0) {
        // The serial wrapped: forget every stamp so no old row passes.
        for (Side& s : sides_) std::fill(s.stamps.begin(), s.stamps.end(), 0);
        serial_ = 1;
    }
}

void EdgeTables::walk(const ScreenVertex& a0, const ScreenVertex& b0, const EdgeWalk& what) {
    if (a0.y == b0.y) return;
    const bool down = b0.y > a0.y;
    const ScreenVertex& a = down ? a0 : b0;
    const ScreenVertex& b = down ? b0 : a0;
    Side& side = sides_[(down ? 0 : 1) ^ (mirror_ ? 1 : 0)];

    const int fraction = (a.y >> 10) & 1023;
    const int first = (a.y >> 20) + (fraction ? 1 : 0);
    const int last = std::min(b.y >> 20, bottom_);
    const int start = std::max(first, top_);
    if (start > last) return;
    first_ = std::min(first_, start);
    last_ = std::max(last_, last);

    // From the top vertex down to the first row walked, in 1/1024 rows.
    const int64_t height = (static_cast<int64_t>(b.y) - a.y) >> 10;
    // The prestep stops 1/1024 row short of the row (1023 − f): the row's
    // values are those of its top edge's last fraction, never past it.
    const int64_t prestep = (fraction ? 1023 - fraction : 0) + static_cast<int64_t>(start - first) * 1024;

    Linear x(a.x, b.x, height, prestep);
    Linear z = depthAlong(int64_t{a.z} << 6, int64_t{b.z} << 6, static_cast<int64_t>(b.y) - a.y, prestep);
    Linear shade(a.shade, b.shade, height, prestep);
    Linear u(a.u, b.u, height, prestep), v(a.v, b.v, height, prestep);
    const bool uConstant = std::llabs(int64_t{b.u} - a.u) <= kConstantTexels;
    const bool vConstant = std::llabs(int64_t{b.v} - a.v) <= kConstantTexels;

    // Perspective: u·(1/z) and v·(1/z) are linear on the screen; they walk
    // as the depth does, with its 6 more fraction bits.
    Linear nu(0, 0, 1, 0), nv(0, 0, 1, 0);
    if (what.perspective) {
        const int64_t yDiff = static_cast<int64_t>(b.y) - a.y;
        nu = depthAlong((int64_t{a.u} * a.z) << 6, (int64_t{b.u} * b.z) << 6, yDiff, prestep);
        nv = depthAlong((int64_t{a.v} * a.z) << 6, (int64_t{b.v} * b.z) << 6, yDiff, prestep);
    }

    for (int y = start; y <= last; ++y) {
        EdgeRow& r = side.rows[static_cast<size_t>(y)];
        side.stamps[static_cast<size_t>(y)] = serial_;
        r.x = static_cast<int32_t>(x.value);
        x.value += x.step;
        if (what.depth || what.perspective) {
            r.z = static_cast<int32_t>(std::clamp<int64_t>(z.value, 0, kDepthLimit));
            z.value += z.step;
        }
        if (what.shade) {
            r.shade = static_cast<int32_t>(shade.value) + (y > first ? rasterDitherTable[y & 7] : 0);
            shade.value += shade.step;
        }
        if (what.texture) {
            if (what.perspective) {
                // The exact coordinate: numerator over 1/z, both with the
                // same 6 more fraction bits.
                r.u = uConstant || r.z <= 0 ? a.u : clampTo32(nu.value / r.z);
                r.v = vConstant || r.z <= 0 ? a.v : clampTo32(nv.value / r.z);
                nu.value = saturated(Wide{nu.value} + nu.step);
                nv.value = saturated(Wide{nv.value} + nv.step);
            } else {
                r.u = static_cast<int32_t>(u.value);
                r.v = static_cast<int32_t>(v.value);
                u.value += u.step;
                v.value += v.step;
            }
        }
    }
}

bool EdgeTables::row(int y, const EdgeRow*& left, const EdgeRow*& right) const {
    if (y < top_ || y > bottom_) return false;
    const size_t i = static_cast<size_t>(y);
    if (sides_[0].stamps[i] != serial_ || sides_[1].stamps[i] != serial_) return false;
    left = &sides_[0].rows[i];
    right = &sides_[1].rows[i];
    return true;
}
