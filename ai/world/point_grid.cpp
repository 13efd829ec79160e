// Grid cells of points.
#include "ai/world/point_grid.h"

#include <cmath>

namespace {

// Cells far beyond any world are clamped into one band of cells: points
// there still find each other (the distance test decides), and the cell
// numbers never overflow.
constexpr double kCellLimit = 1099511627776.0;  // 2^40
// The cells' corners are moved off round coordinates, where points are
// often placed and where a search would look at two cells on an axis.
constexpr double kCellShift = 0.3719;

int64_t cellNumber(double coordinate, double cell) {
    const double n = std::floor(coordinate / cell + kCellShift);
    if (std::isnan(n)) return 0;
    if (n > kCellLimit) return static_cast<int64_t>(kCellLimit);
    if (n < -kCellLimit) return -static_cast<int64_t>(kCellLimit);
    return static_cast<int64_t>(n);
}

}  // namespace

PointGrid::CellKey PointGrid::cellOf(const dvector3& p) const {
    return {cellNumber(p.x, cell_), cellNumber(p.y, cell_), cellNumber(p.z, cell_)};
}

void PointGrid::insert(const dvector3& p, int32_t index) {
    cells_[cellOf(p)].push_back(Entry{p, index});
    ++count_;
}
