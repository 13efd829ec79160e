// Points kept in a grid of cubic cells, so that "the first point within r
// of q" (first by the index given with each point) costs a look at the few
// cells around q instead of a scan of every point. The road loading matches
// curve ends and nodes this way: the answer is the one a scan in index
// order would give.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "ai/world/dvector3.h"

class PointGrid {
public:
    // Searches look at every cell the cube of side 2r around q touches: a
    // cell a few times r keeps that to one cell on most axes.
    explicit PointGrid(double cellSize) : cell_(cellSize) {}

    void insert(const dvector3& p, int32_t index);
    // The smallest index of a point closer than r to q (strictly) for which
    // accept(index) holds; -1 when there is none.
    template <class Accept>
    int32_t firstWithin(const dvector3& q, double r, Accept accept) const {
        int32_t best = -1;
        const double r2 = r * r;
        const CellKey lo = cellOf(q - dvector3(r, r, r));
        const CellKey hi = cellOf(q + dvector3(r, r, r));
        for (int64_t x = lo.x; x <= hi.x; ++x)
            for (int64_t y = lo.y; y <= hi.y; ++y)
                for (int64_t z = lo.z; z <= hi.z; ++z) {
                    const auto it = cells_.find(CellKey{x, y, z});
                    if (it == cells_.end()) continue;
                    for (const Entry& e : it->second)
                        if ((best < 0 || e.index < best) && squaredDistance(e.point, q) < r2 &&
                            accept(e.index))
                            best = e.index;
                }
        return best;
    }
    size_t size() const { return count_; }

private:
    struct CellKey {
        int64_t x, y, z;
        bool operator==(const CellKey&) const = default;
    };
    struct CellHash {
        size_t operator()(const CellKey& k) const {
            uint64_t h = static_cast<uint64_t>(k.x) * 0x9E3779B97F4A7C15ull;
            h ^= static_cast<uint64_t>(k.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
            h ^= static_cast<uint64_t>(k.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
            return static_cast<size_t>(h);
        }
    };
    struct Entry {
        dvector3 point;
        int32_t index;
    };

    CellKey cellOf(const dvector3& p) const;

    double cell_;
    std::unordered_map<CellKey, std::vector<Entry>, CellHash> cells_;
    size_t count_ = 0;
};
