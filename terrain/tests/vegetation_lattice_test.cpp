// The vegetation lattice: its tables match a computation of their own from
// the C runtime's generator seeded with 2158 (including the permutation's
// shared entry carried from one build to the next), stay in their ranges,
// and cells with negative indices hash like positive ones.
#include "terrain/vegetation_lattice.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <utility>

namespace {

bool same(const qvVector& a, const qvVector& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The Windows C runtime's generator, written out again here.
struct Generator {
    explicit Generator(unsigned seed) : state(seed) {}
    int next() {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFFu);
    }
    float unit() { return static_cast<float>(next()) / 32767.0f; }
    unsigned state;
};

struct Tables {
    float x[514], y[514], z[514], scale[514];
    int present[514], kind[514], perm[514] = {};
};

// One build over `t`, which keeps what the previous build left.
void build(Tables& t) {
    Generator g(2158);
    for (int k = 0; k < 256; ++k) {
        float X, Y, Z;
        do {
            const float q1 = g.unit(), q2 = g.unit(), q3 = g.unit(), q4 = g.unit(), q5 = g.unit(),
                        q6 = g.unit();
            X = q4 - q5, Y = q2 - q3, Z = q6 - q1;
        } while (X * X + Y * Y + Z * Z > 1);
        const float n = std::sqrt(X * X + Y * Y + Z * Z);
        t.x[k] = X / n, t.y[k] = Y / n, t.z[k] = Z / n;
        t.present[k] = g.next() == 0 ? 0 : 1;
        if (g.unit() > 0.5f)
            t.kind[k] = g.unit() > 0.5f ? 0 : 1;
        else
            t.kind[k] = g.unit() > 0.5f ? 2 : 3;
        t.scale[k] = static_cast<float>(g.next()) * 0.75f / 32767.0f + 0.25f;
    }
    for (int k = 0; k < 256; ++k) t.perm[k] = k;
    for (int e = 256; e >= 2; e -= 2) std::swap(t.perm[e], t.perm[g.next() % 256]);
    for (int k = 0; k < 258; ++k) {
        t.x[256 + k] = t.x[k], t.y[256 + k] = t.y[k], t.z[256 + k] = t.z[k];
        t.scale[256 + k] = t.scale[k], t.present[256 + k] = t.present[k], t.kind[256 + k] = t.kind[k];
        t.perm[256 + k] = t.perm[k];
    }
}

void expectSame(const Tables& t) {
    const VegetationLattice& l = vegetationLattice();
    for (int k = 0; k < kVegetationLatticeEntries; ++k) {
        SCOPED_TRACE(k);
        ASSERT_FLOAT_EQ(l.offset[k].x, t.x[k]);
        ASSERT_FLOAT_EQ(l.offset[k].y, t.y[k]);
        ASSERT_FLOAT_EQ(l.offset[k].z, t.z[k]);
        ASSERT_FLOAT_EQ(l.scale[k], t.scale[k]);
        ASSERT_EQ(l.present[k], t.present[k]);
        ASSERT_EQ(l.kind[k], t.kind[k]);
        ASSERT_EQ(l.permutation[k], t.perm[k]);
    }
}

TEST(VegetationLatticeTest, TablesMatchTheirOwnComputationBuildAfterBuild) {
    // The tables are the program's: what earlier builds in this process left
    // in the shared entry is not known here, so two builds of our own first
    // bring both to the same state.
    Tables t;
    buildVegetationLattice();
    t.perm[256] = vegetationLattice().permutation[256];
    buildVegetationLattice();
    build(t);
    expectSame(t);
    // And again: the shared entry carries on.
    buildVegetationLattice();
    build(t);
    expectSame(t);
}

TEST(VegetationLatticeTest, EntriesStayInTheirRanges) {
    buildVegetationLattice();
    const VegetationLattice& l = vegetationLattice();
    int present = 0, kinds[4] = {};
    for (int k = 0; k < kVegetationLatticeSize; ++k) {
        EXPECT_NEAR(length(l.offset[k]), 1.0f, 1e-5f) << k;
        EXPECT_GE(l.scale[k], 0.25f);
        EXPECT_LE(l.scale[k], 1.0f);
        ASSERT_LE(l.kind[k], 3);
        ++kinds[l.kind[k]];
        present += l.present[k];
        EXPECT_LT(l.permutation[k], 256);
        EXPECT_GE(l.permutation[k], 0);
    }
    // Nearly every cell holds a plant, of every kind.
    EXPECT_GT(present, 250);
    for (int n : kinds) EXPECT_GT(n, 30);
}

TEST(VegetationLatticeTest, NegativeCellsHashLikePositiveOnes) {
    buildVegetationLattice();
    const VegetationLattice& l = vegetationLattice();
    const struct {
        int i, j;
    } cells[] = {{0, 0}, {3, 7}, {-3, 7}, {3, -7}, {-3, -7}, {255, 255}, {-256, 1}, {1000, -1000}};
    for (const auto& c : cells) {
        SCOPED_TRACE(testing::Message() << c.i << "," << c.j);
        const VegetationCell a = vegetationHash(c.i, c.j);
        const VegetationCell b = vegetationHash(std::abs(c.i), std::abs(c.j));
        EXPECT_TRUE(same(a.offset, b.offset));
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.present, b.present);
        EXPECT_EQ(a.scale, b.scale);
        // The entry is P[P[|i| mod 256] + |j| mod 256] + 1.
        const int index = l.permutation[l.permutation[std::abs(c.i) % 256] + std::abs(c.j) % 256] + 1;
        EXPECT_TRUE(same(a.offset, l.offset[index]));
        EXPECT_EQ(a.kind, l.kind[index]);
    }
    // The most negative index has no positive counterpart in an int; it
    // hashes as 2^31 mod 256 = 0.
    const VegetationCell extreme = vegetationHash(INT_MIN, 5);
    EXPECT_TRUE(same(extreme.offset, vegetationHash(0, 5).offset));
}

}  // namespace
