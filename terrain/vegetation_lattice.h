// The fixed pseudo-random lattice that decides where plants grow. Nothing
// is stored per plant: a cell (i, j) of the world's vegetation grids hashes
// to an entry of small tables that say whether the cell holds a plant, of
// which kind and size, and how far it sits from the cell's corner. The
// tables come from the C runtime's generator seeded with 2158, so every run
// and every station sees the same bushes and trees.
#pragma once

#include <cstdint>

#include "engine/math.h"

// The tables hold 256 entries and repeat their first 258 after them, so
// that a hashed index (at most 256) and a permutation lookup past 255 stay
// inside.
inline constexpr int kVegetationLatticeSize = 256;
inline constexpr int kVegetationLatticeEntries = 2 * kVegetationLatticeSize + 2;
inline constexpr unsigned kVegetationSeed = 2158;

struct VegetationLattice {
    qvVector offset[kVegetationLatticeEntries];  // unit vectors
    uint8_t present[kVegetationLatticeEntries];  // 0 or 1
    uint8_t kind[kVegetationLatticeEntries];     // 0 … 3
    float scale[kVegetationLatticeEntries];      // 0.25 … 1
    int permutation[kVegetationLatticeEntries];
};

// The program's one set of tables; zero until the first build.
const VegetationLattice& vegetationLattice();

// Reseeds the C runtime's generator with 2158 and fills the tables again.
// Every vegetation list rebuilds them when it is made. The permutation's
// entry 256 takes part in the shuffle before it is copied from entry 0, so
// a rebuild starts from what the previous one left there.
void buildVegetationLattice();

// What the lattice says about one cell.
struct VegetationCell {
    qvVector offset;
    float scale = 0;
    int kind = 0;
    bool present = false;
};

// Cells with negative indices hash like their positive counterparts.
VegetationCell vegetationHash(int i, int j);
