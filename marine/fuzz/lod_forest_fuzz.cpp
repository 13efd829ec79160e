// Drives the triangle forest with any sequence of splits, merges, removals,
// re-keyings and refinements under priorities drawn from the input, and
// checks after every step that the mesh is whole and its records agree.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "marine/lod_audit.h"
#include "marine/lod_forest.h"

namespace {

// Turns the input bytes into a small grid and up to 31 operations on one LodForest, and aborts as
// soon as the audit reports a fault. Bytes supplies the choices and FuzzRules the priorities the
// forest works by. The audit runs after the grid is built, after each operation and after the
// closing mergeAll, so a fault is caught at the step that caused it.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool more() const { return at_ < size_; }
    // Past the end this yields 0, so an operation whose argument byte is missing still runs, with
    // argument 0.
    uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// Priorities from a hash of the triangle's corners and a phase the input
// moves, so that re-keying finds changed keys; zeros come often, as they do
// out of view.
class FuzzRules : public LodRules {
public:
    uint32_t phase = 0;
    void measure(LodTriangle&) override {}
    void measure(LodTriangleInfo&) override {}
    float splitPriority(const LodTriangle& t) override { return keyOf(t.v, t.level); }
    // The second half is read only when there are two; the larger key of the parents then counts.
    float mergePriority(const LodDiamond& d) override {
        const float a = keyOf(d.half[0].v, d.half[0].level);
        return d.halves == 2 ? std::max(a, keyOf(d.half[1].v, d.half[1].level)) : a;
    }
    void vertexAdded(const LodVertex&, const LodVertex*, const LodVertex*, uint32_t) override {}
    void vertexRemoved(uint16_t) override {}
    void vertexMoved(uint16_t, uint16_t) override {}

private:
    // The key depends only on grid corners, level and phase, so it stays the same until the phase
    // moves. Buckets 0 to 3 of 16 give 0, bucket 4 gives 1.33 and bucket 15 gives 5.
    float keyOf(LodVertex* const v[3], uint32_t level) const {
        uint32_t h = phase * 2654435761u + level;
        for (int k = 0; k < 3; ++k) h = (h ^ (v[k]->i * 73856093u) ^ (v[k]->j * 19349663u)) * 16777619u;
        const uint32_t bucket = (h >> 8) % 16;
        return bucket < 4 ? 0.0f : static_cast<float>(bucket) / 3.0f;
    }
};

void check(const LodForest& forest) {
    const std::string fault = auditLodForest(forest);
    if (!fault.empty()) {
        std::fprintf(stderr, "forest broken: %s\n", fault.c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in(data, size);
    // One byte sets the whole shape. For 23, bit 0 picks the terrain queues, bit 1 EvenDiagonal,
    // the first setting is 4 + 3 = 7 and the grid arguments are 3 and 2.
    const uint8_t shape = in.next();
    const bool terrainQueues = shape & 1;
    LodSettings settings{
        static_cast<uint32_t>(4 + shape % 5),
        120,
        800,
        64,
        terrainQueues ? kTerrainSplitQueue : kSeaSplitQueue,
        terrainQueues ? kTerrainMergeQueue : kSeaMergeQueue,
        (shape & 2) ? RootLayout::EvenDiagonal : RootLayout::EvenAntiDiagonal,
        LodPlaces{{"fuzz", 1},
                  {"fuzz", 2},
                  {"fuzz", 3},
                  {"fuzz", 4},
                  {"fuzz", 5},
                  {"fuzz", 6},
                  {"fuzz", 7},
                  {"fuzz", 8}},
    };
    FuzzRules rules;
    LodForest forest(settings, rules);
    forest.buildGrid(1 + (shape >> 2) % 3, 1 + (shape >> 4) % 3, 32);
    forest.checkLinks();
    check(forest);
    // The modulus is one more than the leaf count, so null is a possible result: with 2 leaves, k
    // = 5 walks 2 steps and off the end. Callers must test for it.
    auto leaf = [&](int k) {
        LodTriangle* t = forest.firstTriangle();
        for (int i = 0; t && i < k % static_cast<int>(forest.triangleCount() + 1); ++i)
            t = forest.nextTriangle(t);
        return t;
    };
    // There is no modulus here: a k beyond the queue's end gives null and the operation is
    // skipped.
    auto diamond = [&](int k) {
        const PriorityList& q = forest.mergeQueue();
        PriorityNode* d = q.first();
        for (int i = 0; d && i < k; ++i) d = q.successor(d);
        return static_cast<LodDiamond*>(d);
    };
    int steps = 0;
    while (in.more() && ++steps < 32) {
        const uint8_t op = in.next();
        const uint8_t arg = in.next();
        // The margin of 100 vertices leaves room should one forced split add several.
        const bool roomToSplit =
            forest.triangleCount() < 300 && forest.vertexCount() + 100 < settings.vertexCapacity;
        switch (op % 8) {
            case 0:
                if (roomToSplit && forest.bestTriangle()) forest.forcedSplit(forest.bestTriangle());
                break;
            case 1:
                if (roomToSplit)
                    if (LodTriangle* t = leaf(arg)) forest.forcedSplit(t);
                break;
            case 2:
                if (LodDiamond* d = forest.lowestDiamond()) forest.mergeDiamond(d);
                break;
            case 3:
                if (LodDiamond* d = diamond(arg)) forest.mergeDiamond(d);
                break;
            case 4:
                // The phase moves before the re-keying so that it meets changed keys. With arg 5
                // the predicates accept n below 5 and below 2, and the triangles' cursor wraps to
                // Front.
                rules.phase += arg;
                forest.rekeyTriangles([&](int n) { return n < arg; },
                                      (arg & 1) ? CursorWrap::Front : CursorWrap::First, arg & 2);
                forest.rekeyDiamonds([&](int n) { return n < arg / 2; }, CursorWrap::First, arg & 4);
                break;
            case 5:
                rules.phase += arg;
                forest.refineFully(1000);
                break;
            case 6:
                forest.dropUnusedVertices();
                break;
            case 7:
                if (forest.triangleCount() > 2)
                    if (LodTriangle* t = leaf(arg)) forest.removeTriangle(t);
                break;
        }
        check(forest);
    }
    forest.mergeAll();
    check(forest);
    return 0;
}
