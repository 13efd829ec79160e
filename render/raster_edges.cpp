// Edge walking of the rasteriser.
#include "render/raster_edges.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

int32_t rasterDitherTable[9] = {0x77000,  -0x38000, 0x23000,  0x12000, -0x8000,
                                -0x54000, 0x31000,  -0x63000, 0xFFFFF};

namespace {

constexpr int64_t kDepthLimit = int64_t{0xFFFFFF} << 6;
// A coordinate that changes by no more than 14/64 texel along an edge
// stays constant on it, so that edges along a texel row do not wander.
constexpr int64_t kConstantTexels = 14 * 1024;

int32_t clampTo32(double value) {
    if (!(value == value)) return 0;
    return static_cast<int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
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
    const int64_t prestep = (fraction ? 1024 - fraction : 0) + static_cast<int64_t>(start - first) * 1024;

    Linear x(a.x, b.x, height, prestep);
    Linear z(int64_t{a.z} << 6, int64_t{b.z} << 6, height, prestep);
    Linear shade(a.shade, b.shade, height, prestep);
    Linear u(a.u, b.u, height, prestep), v(a.v, b.v, height, prestep);
    const bool uConstant = std::llabs(int64_t{b.u} - a.u) <= kConstantTexels;
    const bool vConstant = std::llabs(int64_t{b.v} - a.v) <= kConstantTexels;

    // Perspective: u·(1/z) and v·(1/z) are linear on the screen.
    double nu = 0, nv = 0, nuStep = 0, nvStep = 0;
    if (what.perspective) {
        const double za = a.z, zb = b.z;
        const double h = static_cast<double>(height);
        const double ua = a.u * za, ub = b.u * zb, va = a.v * za, vb = b.v * zb;
        nu = ua + (ub - ua) * static_cast<double>(prestep) / h;
        nv = va + (vb - va) * static_cast<double>(prestep) / h;
        nuStep = (ub - ua) * 1024.0 / h;
        nvStep = (vb - va) * 1024.0 / h;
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
                // The exact coordinate: numerator over 1/z (0.24).
                const double inverse = r.z > 0 ? 64.0 / static_cast<double>(r.z) : 0;
                r.u = uConstant || r.z <= 0 ? a.u : clampTo32(nu * inverse);
                r.v = vConstant || r.z <= 0 ? a.v : clampTo32(nv * inverse);
                nu += nuStep;
                nv += nvStep;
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
