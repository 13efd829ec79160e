// The vegetation lattice: its tables and the cell hash.
#include "terrain/vegetation_lattice.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/crt.h"

namespace {

// Fills one shared set of tables with seeded random values and looks cells up in them.
// buildVegetationLattice must run first: until then the tables are zero and vegetationHash reports
// no plant for any cell. The number and order of the random draws fix what every entry holds, so
// an added, dropped or reordered draw changes the whole vegetation.
VegetationLattice lattice{};

float unitDraw() {
    return static_cast<float>(platform::crtRand()) / static_cast<float>(platform::kCrtRandMax);
}

// A direction drawn uniformly from the unit ball, then made unit length.
qvVector drawOffset() {
    // Each component is the difference of two draws and so lies in -1 … 1. A try outside the unit
    // ball is thrown away and costs six draws.
    for (;;) {
        float q[6];
        for (float& v : q) v = unitDraw();
        const qvVector d(q[3] - q[4], q[1] - q[2], q[5] - q[0]);
        const float squared = dot(d, d);
        // A draw at the very centre has no direction; draw again.
        if (squared <= 1.0f && squared > 0.0f) return d / std::sqrt(squared);
    }
}

int drawKind() {
    if (unitDraw() > 0.5f) return unitDraw() > 0.5f ? 0 : 1;
    return unitDraw() > 0.5f ? 2 : 3;
}

// |n| mod 256 without overflow for the most negative int.
int wrapped(int n) {
    const long long a = std::llabs(static_cast<long long>(n));
    return static_cast<int>(a % kVegetationLatticeSize);
}

}  // namespace

const VegetationLattice& vegetationLattice() {
    return lattice;
}

void buildVegetationLattice() {
    platform::crtSrand(kVegetationSeed);
    for (int k = 0; k < kVegetationLatticeSize; ++k) {
        lattice.offset[k] = drawOffset();
        // Only a draw of exactly 0 leaves the entry without a plant.
        lattice.present[k] = platform::crtRand() != 0 ? 1 : 0;
        lattice.kind[k] = static_cast<uint8_t>(drawKind());
        lattice.scale[k] =
            static_cast<float>(platform::crtRand()) * 0.75f / static_cast<float>(platform::kCrtRandMax) +
            0.25f;
    }
    int* p = lattice.permutation;
    for (int k = 0; k < kVegetationLatticeSize; ++k) p[k] = k;
    // Visits the even positions 256, 254 … 2, one draw each.
    for (int e = kVegetationLatticeSize; e >= 2; e -= 2)
        std::swap(p[e], p[platform::crtRand() % kVegetationLatticeSize]);
    // Entries 256 and 257 are overwritten at k = 0 and 1, before k = 256 and 257 copy them on to
    // 512 and 513.
    for (int k = 0; k < kVegetationLatticeSize + 2; ++k) {
        const int to = kVegetationLatticeSize + k;
        p[to] = p[k];
        lattice.offset[to] = lattice.offset[k];
        lattice.present[to] = lattice.present[k];
        lattice.kind[to] = lattice.kind[k];
        lattice.scale[to] = lattice.scale[k];
    }
}

VegetationCell vegetationHash(int i, int j) {
    const int* p = lattice.permutation;
    // The inner sum is at most 255 + 255 = 510 and the index lies in 1 … 256, so both stay inside
    // the 514 entries.
    const int index = p[p[wrapped(i)] + wrapped(j)] + 1;
    VegetationCell cell;
    cell.offset = lattice.offset[index];
    cell.scale = lattice.scale[index];
    cell.kind = lattice.kind[index];
    cell.present = lattice.present[index] != 0;
    return cell;
}
