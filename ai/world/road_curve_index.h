// The nearest place over every curve of the road network, found through a
// grid instead of a visit of every curve.
//
// The search it stands for visits the roads in table order and each road's
// curves in order, lowering one running best squared distance; a curve
// answers only when it finds a point strictly nearer, so of equally near
// points the first visited wins. The index answers exactly that: it first
// takes the nearest place among the curves of the cells around the point
// as a bound, then visits, in road and curve order and from the largest
// distance as the full visit does, every curve whose holding box comes
// within the bound. A curve left out lies wholly farther than a place
// already found, so it could not have answered in the full visit either.
//
// The grid covers the curves' holding boxes (which hold the whole curve,
// unlike the searches' bounding spheres) in the horizontal plane; each
// cell lists the curves whose box reaches into it, in road and curve order.
// It is built once per world load; a search allocates nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "ai/world/bounds.h"
#include "ai/world/dvector3.h"

class RoadCurve;
struct RoadNetwork;

// The nearest place found: the road's index, the curve's index in it, and
// the place on the curve; `found` is false when no curve answered.
struct NearestCurvePlace {
    bool found = false;
    int32_t road = -1;
    int32_t curve = 0;
    double offset = 0.0;
    int32_t segment = 0;
    double best = 0.0;
};

class RoadCurveIndex {
public:
    // Indexes every curve of the network's roads.
    void build(const RoadNetwork& network);
    void clear();
    // Whether the index was built for a road table of this many roads.
    bool builtFor(size_t roads) const { return built_ && roads_ == roads; }

    NearestCurvePlace nearest(const dvector3& q) const;

    // What `nearest` answers, by the visit of every curve in order.
    static NearestCurvePlace nearestByFullScan(const RoadNetwork& network, const dvector3& q);

private:
    struct CurveEntry {
        const RoadCurve* curve;
        int32_t road;
        int32_t curveInRoad;
        Box3 box;
    };

    int64_t cellColumn(double x) const;
    int64_t cellRow(double y) const;
    // Squared horizontal distance from q to the cell (column, row).
    double cellDistance2(const dvector3& q, int64_t column, int64_t row) const;
    // Calls visit(curve ordinal) for every curve listed in the cells of ring
    // k around the cell (column, row) that lie within the grid.
    template <class Visit>
    void forRing(int64_t column, int64_t row, int64_t k, Visit visit) const;
    // The smallest ring around (column, row) that reaches into the grid.
    int64_t firstRing(int64_t column, int64_t row) const;
    int64_t lastRing(int64_t column, int64_t row) const;

    bool built_ = false;
    size_t roads_ = 0;
    std::vector<CurveEntry> curves_;
    double originX_ = 0.0, originY_ = 0.0, cell_ = 1.0;
    int64_t columns_ = 0, rows_ = 0;
    // The curves of cell (column, row) are
    // members_[cellStart_[i] .. cellStart_[i + 1]) with i = row * columns_ + column.
    std::vector<uint32_t> cellStart_;
    std::vector<uint32_t> members_;
    // Working space of one search.
    mutable std::vector<uint32_t> seen_;
    mutable uint32_t stamp_ = 0;
    mutable std::vector<uint32_t> candidates_;
};
