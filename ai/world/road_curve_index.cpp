// The grid of road curves and the nearest-place search over it.
#include "ai/world/road_curve_index.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "ai/world/road_network.h"

namespace {

// Cells per curve the grid aims at, and the most it may have.
constexpr double kCellsPerCurve = 1.0;
constexpr size_t kMostCellsPerCurve = 4;
// Cell coordinates are kept within this many cells of the grid, so a point
// of any size converts to an integer safely.
constexpr double kFarthestCell = 1e12;
// Candidates are taken a little beyond the bound, so that the rounding of
// a box or cell distance never leaves out a curve at the bound itself.
constexpr double kBoundSlack = 1e-9;

// A curve whose box has a minimum above its maximum on some axis, or a NaN there, keeps its entry
// in curves_ but is listed in no cell, so `nearest` does not reach it.
bool holdsPoints(const Box3& box) {
    return box.min.x <= box.max.x && box.min.y <= box.max.y && box.min.z <= box.max.z;
}

}  // namespace

void RoadCurveIndex::clear() {
    *this = RoadCurveIndex();
}

// Entries are pushed in road and curve order, so a curve's position in curves_ doubles as its rank
// when ties are settled. They hold plain pointers to the curves, so the network must outlive the
// index or the index be built again.
void RoadCurveIndex::build(const RoadNetwork& network) {
    clear();
    Box3 extent = Box3::empty();
    size_t placed = 0;
    for (const auto& road : network.roads) {
        for (int c = 0; c < road->curveCount(); ++c) {
            const RoadCurve& curve = road->curve(c);
            CurveEntry entry{&curve, road->index.value, c, curve.holdingBox()};
            if (holdsPoints(entry.box)) {
                extent.extend(entry.box.min);
                extent.extend(entry.box.max);
                ++placed;
            }
            curves_.push_back(entry);
        }
    }
    roads_ = network.roads.size();
    // Set before the early return, so a network without a placed curve still counts as built; its
    // columns_ stay 0 and `nearest` answers not found.
    built_ = true;
    seen_.assign(curves_.size(), 0);
    if (placed == 0) return;

    originX_ = extent.min.x;
    originY_ = extent.min.y;
    const double width = extent.max.x - extent.min.x, height = extent.max.y - extent.min.y;
    // The floor of 1.0 keeps the area above zero when all curves lie on one axis-parallel line.
    // For 100 curves over 1000 by 400 the cell is sqrt(400000 / 100), about 63.2, which gives 16
    // columns and 7 rows.
    const double area = std::max(width, 1.0) * std::max(height, 1.0);
    cell_ = std::max(std::sqrt(area / (kCellsPerCurve * static_cast<double>(placed))), 1.0);
    // A long thin extent can need far more cells than curves, so the cell grows until the count
    // fits. One curve of 10000 by 0 starts at cell 100 with 101 columns; the limit is 4 + 16 = 20,
    // reached at cell 506.25.
    for (;;) {
        columns_ = static_cast<int64_t>(width / cell_) + 1;
        rows_ = static_cast<int64_t>(height / cell_) + 1;
        if (static_cast<size_t>(columns_ * rows_) <= kMostCellsPerCurve * placed + 16) break;
        cell_ *= 1.5;
    }

    const auto cellCount = static_cast<size_t>(columns_ * rows_);
    // The lists are laid out in two passes: counts go one slot ahead, then a running sum turns
    // them into starts. Counts of 2, 0 and 3 become 0, 2, 2, 5.
    cellStart_.assign(cellCount + 1, 0);
    auto forCellsOf = [this](const Box3& box, auto f) {
        const int64_t c0 = std::clamp<int64_t>(cellColumn(box.min.x), 0, columns_ - 1);
        const int64_t c1 = std::clamp<int64_t>(cellColumn(box.max.x), 0, columns_ - 1);
        const int64_t r0 = std::clamp<int64_t>(cellRow(box.min.y), 0, rows_ - 1);
        const int64_t r1 = std::clamp<int64_t>(cellRow(box.max.y), 0, rows_ - 1);
        for (int64_t r = r0; r <= r1; ++r)
            for (int64_t c = c0; c <= c1; ++c) f(static_cast<size_t>(r * columns_ + c));
    };
    for (const CurveEntry& entry : curves_)
        if (holdsPoints(entry.box)) forCellsOf(entry.box, [this](size_t i) { ++cellStart_[i + 1]; });
    for (size_t i = 0; i < cellCount; ++i) cellStart_[i + 1] += cellStart_[i];
    members_.resize(cellStart_[cellCount]);
    // The next free slot of each cell; cellStart_ itself must stay as it is for the searches.
    std::vector<uint32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
    for (size_t k = 0; k < curves_.size(); ++k)
        if (holdsPoints(curves_[k].box))
            forCellsOf(curves_[k].box, [&](size_t i) { members_[fill[i]++] = static_cast<uint32_t>(k); });
    candidates_.reserve(64);
}

// Rounds down rather than towards zero, so a point just left of the origin falls in column -1, not
// 0. The result may lie outside the grid, and NaN counts as column 0.
int64_t RoadCurveIndex::cellColumn(double x) const {
    const double c = std::floor((x - originX_) / cell_);
    return static_cast<int64_t>(std::clamp(std::isnan(c) ? 0.0 : c, -kFarthestCell, kFarthestCell));
}

int64_t RoadCurveIndex::cellRow(double y) const {
    const double r = std::floor((y - originY_) / cell_);
    return static_cast<int64_t>(std::clamp(std::isnan(r) ? 0.0 : r, -kFarthestCell, kFarthestCell));
}

// Height is left out, so the result never exceeds a squared distance that counts it too, and
// skipping a cell by it is sound.
double RoadCurveIndex::cellDistance2(const dvector3& q, int64_t column, int64_t row) const {
    const double x0 = originX_ + static_cast<double>(column) * cell_;
    const double y0 = originY_ + static_cast<double>(row) * cell_;
    const double dx = q.x < x0 ? x0 - q.x : q.x > x0 + cell_ ? q.x - x0 - cell_ : 0.0;
    const double dy = q.y < y0 ? y0 - q.y : q.y > y0 + cell_ ? q.y - y0 - cell_ : 0.0;
    return dx * dx + dy * dy;
}

template <class Visit>
void RoadCurveIndex::forRing(int64_t column, int64_t row, int64_t k, Visit visit) const {
    auto cell = [&](int64_t c, int64_t r) {
        if (c < 0 || c >= columns_ || r < 0 || r >= rows_) return;
        visit(c, r);
    };
    // Ring 0 is one cell, which the loops below would visit twice.
    if (k == 0) {
        cell(column, row);
        return;
    }
    // The rows above and below take the corners and the side columns leave them out, so no cell
    // comes twice: ring 2 is 5 + 5 + 3 + 3 = 16 cells. Clipping to the grid keeps the loops short
    // for a point far outside.
    const int64_t c0 = std::max(column - k, int64_t{0}), c1 = std::min(column + k, columns_ - 1);
    for (int64_t c = c0; c <= c1; ++c) {
        cell(c, row - k);
        cell(c, row + k);
    }
    const int64_t r0 = std::max(row - k + 1, int64_t{0}), r1 = std::min(row + k - 1, rows_ - 1);
    for (int64_t r = r0; r <= r1; ++r) {
        cell(column - k, r);
        cell(column + k, r);
    }
}

// With 10 columns, column 12 gives 12 - 10 + 1 = 3, the ring that touches column 9.
int64_t RoadCurveIndex::firstRing(int64_t column, int64_t row) const {
    const int64_t dc = column < 0 ? -column : column >= columns_ ? column - columns_ + 1 : 0;
    const int64_t dr = row < 0 ? -row : row >= rows_ ? row - rows_ + 1 : 0;
    return std::max(dc, dr);
}

// The distance in cells to the farthest grid edge; the rings up to this one cover the whole grid.
int64_t RoadCurveIndex::lastRing(int64_t column, int64_t row) const {
    return std::max(
        {std::abs(column), std::abs(column - (columns_ - 1)), std::abs(row), std::abs(row - (rows_ - 1))});
}

// Searches on one index share seen_, stamp_ and candidates_, so two must not run at the same time
// even though the method is const.
NearestCurvePlace RoadCurveIndex::nearest(const dvector3& q) const {
    NearestCurvePlace result;
    if (columns_ == 0) return result;
    // A new stamp makes every curve unseen without clearing seen_. When the counter wraps to 0,
    // old stamps could match again, so the marks are wiped and counting restarts at 1.
    auto nextStamp = [this] {
        if (++stamp_ == 0) {
            std::fill(seen_.begin(), seen_.end(), 0);
            stamp_ = 1;
        }
    };
    const int64_t column = cellColumn(q.x), row = cellRow(q.y);
    const int64_t first = firstRing(column, row), last = lastRing(column, row);

    // A bound: the nearest place among the curves of the first cells that
    // hold any.
    nextStamp();
    double bound = DBL_MAX;
    // The ring that first gives an answer is still finished, but a curve in a later ring may be
    // nearer, so this is only an upper bound.
    for (int64_t k = first; k <= last && bound == DBL_MAX; ++k) {
        forRing(column, row, k, [&](int64_t c, int64_t r) {
            const size_t i = static_cast<size_t>(r * columns_ + c);
            for (uint32_t m = cellStart_[i]; m < cellStart_[i + 1]; ++m) {
                const uint32_t k2 = members_[m];
                if (seen_[k2] == stamp_) continue;
                seen_[k2] = stamp_;
                double best = DBL_MAX, t = 0.0;
                int s = 0;
                if (curves_[k2].curve->nearestPoint(q, best, t, s)) bound = std::min(bound, best);
            }
        });
    }
    if (bound == DBL_MAX) return result;

    // Every curve that may come within the bound, in road and curve order.
    nextStamp();
    // The added absolute part keeps the reach above zero when the point lies exactly on a curve.
    const double reach2 = bound * (1.0 + kBoundSlack) + kBoundSlack;
    candidates_.clear();
    for (int64_t k = first; k <= last; ++k) {
        // The point may be anywhere in its own cell, so ring k is at least k - 1 cells away: ring
        // 3 with cell 50 is 100 away or more. Ring 0 must skip the test, since its gap of -1 cell
        // squares to a positive number.
        const double ringGap = static_cast<double>(k - 1) * cell_;
        if (k > 1 && ringGap * ringGap > reach2) break;
        forRing(column, row, k, [&](int64_t c, int64_t r) {
            if (cellDistance2(q, c, r) > reach2) return;
            const size_t i = static_cast<size_t>(r * columns_ + c);
            for (uint32_t m = cellStart_[i]; m < cellStart_[i + 1]; ++m) {
                const uint32_t k2 = members_[m];
                if (seen_[k2] == stamp_) continue;
                seen_[k2] = stamp_;
                if (boxDistance2(q, curves_[k2].box) <= reach2) candidates_.push_back(k2);
            }
        });
    }
    // Candidates were gathered ring by ring; sorting the ordinals restores the order that decides
    // between equally near curves.
    std::sort(candidates_.begin(), candidates_.end());

    double best = DBL_MAX;
    for (uint32_t k2 : candidates_) {
        const CurveEntry& entry = curves_[k2];
        double t = 0.0;
        int s = 0;
        if (entry.curve->nearestPoint(q, best, t, s))
            result = NearestCurvePlace{true, entry.road, entry.curveInRoad, t, s, best};
    }
    return result;
}

NearestCurvePlace RoadCurveIndex::nearestByFullScan(const RoadNetwork& network, const dvector3& q) {
    NearestCurvePlace result;
    double best = DBL_MAX;
    for (const auto& road : network.roads) {
        for (int c = 0; c < road->curveCount(); ++c) {
            double t = 0.0;
            int s = 0;
            if (road->curve(c).nearestPoint(q, best, t, s))
                result = NearestCurvePlace{true, road->index.value, c, t, s, best};
        }
    }
    return result;
}
