// The neighbour grid: cells of a uniform ground grid in an open-addressed
// hash table, searched ring by ring around the asking body until no body in
// an unvisited cell can be nearer than the farthest one kept.
#include "moving/neighbour_grid.h"

#include <cmath>
#include <cstdlib>

#include "moving/moving_item.h"

namespace {

// Centres farther out than this (or not numbers) are kept in one list that
// every search walks; the world's bodies stay within ±15000.
constexpr double kFarLimit = 1 << 20;
// A power of two: a centre's cell is then exact, and so is the bound that
// ends the search.
constexpr float kCellSize = 8;
constexpr int kFirstTableSize = 64;
// Room a new cell keeps for its entries: cells are recycled with what they
// hold, so a body crossing into a cell costs no allocation once a cell has
// held as many bodies as a cell of this size meets.
constexpr size_t kCellEntries = 16;
// Cells made at once at the first, so that a world of a few hundred bodies
// never grows the list while it runs.
constexpr size_t kFirstCells = 256;

// The cell of a ground point; false when the point is too far out. In
// double, so that x / 8 and its floor are exact for every float.
bool cellOf(float x, float y, int32_t& ix, int32_t& iy) {
    const double dx = x, dy = y;
    if (!(std::fabs(dx) < kFarLimit && std::fabs(dy) < kFarLimit)) return false;
    ix = static_cast<int32_t>(std::floor(dx / kCellSize));
    iy = static_cast<int32_t>(std::floor(dy / kCellSize));
    return true;
}

int64_t ringOf(int32_t ix, int32_t iy, int32_t cx, int32_t cy) {
    const int64_t ax = std::llabs(static_cast<int64_t>(ix) - cx);
    const int64_t ay = std::llabs(static_cast<int64_t>(iy) - cy);
    return ax > ay ? ax : ay;
}

}  // namespace

// The nearest bodies found so far, nearest first; at an equal distance the
// newer body first.
class NeighbourGrid::Best {
public:
    static constexpr int kMostAsked = 16;

    Best(const qvVector& here_, const _MovingItem* a, const _MovingItem* b, int capacity_,
         _MovingItem** items_, float* dist2_)
        : here(here_), skipA(a), skipB(b), capacity(capacity_), items(items_), dist2(dist2_) {}

    void offer(const Entry& e) {
        if (e.item == skipA || e.item == skipB) return;
        const float dx = e.x - here.x;
        float d2 = dx * dx;
        const float dy = e.y - here.y;
        d2 += dy * dy;
        const float dz = e.z - here.z;
        d2 += dz * dz;
        if (count == capacity && !before(d2, e.order, dist2[count - 1], orders[count - 1])) return;
        int slot = count < capacity ? count : capacity - 1;
        for (; slot > 0 && before(d2, e.order, dist2[slot - 1], orders[slot - 1]); --slot) {
            items[slot] = items[slot - 1];
            dist2[slot] = dist2[slot - 1];
            orders[slot] = orders[slot - 1];
        }
        items[slot] = e.item;
        dist2[slot] = d2;
        orders[slot] = e.order;
        if (count < capacity) ++count;
    }
    bool full() const { return count == capacity; }
    float worst() const { return dist2[count - 1]; }
    int found() const { return count; }

private:
    static bool before(float d, uint64_t order, float otherD, uint64_t otherOrder) {
        return d < otherD || (d == otherD && order > otherOrder);
    }

    const qvVector here;
    const _MovingItem* skipA;
    const _MovingItem* skipB;
    const int capacity;
    _MovingItem** items;
    float* dist2;
    uint64_t orders[kMostAsked] = {};
    int count = 0;
};

NeighbourGrid::NeighbourGrid() : table(kFirstTableSize, -1) {}

float NeighbourGrid::cellSize() {
    return kCellSize;
}

NeighbourGrid& neighbourGrid() {
    static NeighbourGrid grid;
    return grid;
}

uint64_t NeighbourGrid::keyOf(int32_t ix, int32_t iy) {
    const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(ix)) << 32) | static_cast<uint32_t>(iy);
    return key * 0x9E3779B97F4A7C15ull;
}

int NeighbourGrid::findCell(int32_t ix, int32_t iy) const {
    const size_t mask = table.size() - 1;
    for (size_t i = (keyOf(ix, iy) >> 32) & mask;; i = (i + 1) & mask) {
        const int c = table[i];
        if (c < 0) return -1;
        if (cells[c].ix == ix && cells[c].iy == iy) return c;
    }
}

int NeighbourGrid::addCell(int32_t ix, int32_t iy) {
    if (2 * (usedCells + 1) > static_cast<int>(table.size())) growTable();
    if (cells.capacity() < kFirstCells) {
        cells.reserve(kFirstCells);
        freeCells.reserve(kFirstCells);
    }
    int index;
    if (!freeCells.empty()) {
        index = freeCells.back();
        freeCells.pop_back();
    } else {
        index = static_cast<int>(cells.size());
        cells.emplace_back();
        cells.back().entries.reserve(kCellEntries);
    }
    cells[index].ix = ix;
    cells[index].iy = iy;
    const size_t mask = table.size() - 1;
    size_t i = (keyOf(ix, iy) >> 32) & mask;
    while (table[i] >= 0) i = (i + 1) & mask;
    table[i] = index;
    ++usedCells;
    return index;
}

void NeighbourGrid::dropCell(int index) {
    const size_t mask = table.size() - 1;
    const Cell& gone = cells[index];
    size_t i = (keyOf(gone.ix, gone.iy) >> 32) & mask;
    while (table[i] != index) i = (i + 1) & mask;
    table[i] = -1;
    // Later cells of the same run move back, so that no probe stops short.
    for (size_t j = (i + 1) & mask; table[j] >= 0; j = (j + 1) & mask) {
        const Cell& c = cells[table[j]];
        const size_t home = (keyOf(c.ix, c.iy) >> 32) & mask;
        const bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
        if (stays) continue;
        table[i] = table[j];
        table[j] = -1;
        i = j;
    }
    freeCells.push_back(index);
    --usedCells;
}

void NeighbourGrid::growTable() {
    table.assign(2 * table.size(), -1);
    const size_t mask = table.size() - 1;
    for (size_t c = 0; c < cells.size(); ++c) {
        if (cells[c].entries.empty()) continue;
        size_t i = (keyOf(cells[c].ix, cells[c].iy) >> 32) & mask;
        while (table[i] >= 0) i = (i + 1) & mask;
        table[i] = static_cast<int>(c);
    }
}

namespace {

// The collision centre in the world, summed as the collision code sums it.
void centreOf(const _MovingItem& item, float& x, float& y, float& z) {
    const qvMatrix& m = item.getM();
    const qvVector& c = item.out.collisionCentre;
    x = c.x * m.row[0].x + c.y * m.row[1].x + c.z * m.row[2].x + m.row[3].x;
    y = c.x * m.row[0].y + c.y * m.row[1].y + c.z * m.row[2].y + m.row[3].y;
    z = c.x * m.row[0].z + c.y * m.row[1].z + c.z * m.row[2].z + m.row[3].z;
}

}  // namespace

void NeighbourGrid::insertEntry(_MovingItem& item, const Entry& e) {
    int32_t ix, iy;
    if (!cellOf(e.x, e.y, ix, iy)) {
        if (far.capacity() < kCellEntries) far.reserve(kCellEntries);
        far.push_back(e);
        item.gridPlace = {-1, static_cast<int>(far.size()) - 1, epoch};
    } else {
        int c = findCell(ix, iy);
        if (c < 0) c = addCell(ix, iy);
        cells[c].entries.push_back(e);
        item.gridPlace = {c, static_cast<int>(cells[c].entries.size()) - 1, epoch};
    }
    ++entryCount;
}

void NeighbourGrid::takeOut(_MovingItem& item) {
    NeighbourGridPlace& place = item.gridPlace;
    std::vector<Entry>& list = place.cell < 0 ? far : cells[place.cell].entries;
    if (place.slot != static_cast<int>(list.size()) - 1) {
        list[place.slot] = list.back();
        list[place.slot].item->gridPlace.slot = place.slot;
    }
    list.pop_back();
    if (place.cell >= 0 && list.empty()) dropCell(place.cell);
    place = NeighbourGridPlace{};
    --entryCount;
}

bool NeighbourGrid::filed(const _MovingItem& item) const {
    return item.gridPlace.epoch == epoch;
}

void NeighbourGrid::file(_MovingItem& item) {
    if (filed(item)) {
        refile(item);
        return;
    }
    Entry e{&item, 0, 0, 0, item.listItem.order};
    centreOf(item, e.x, e.y, e.z);
    insertEntry(item, e);
}

void NeighbourGrid::refile(_MovingItem& item) {
    if (!filed(item)) return;
    Entry e{&item, 0, 0, 0, item.listItem.order};
    centreOf(item, e.x, e.y, e.z);
    const NeighbourGridPlace& place = item.gridPlace;
    int32_t ix, iy;
    const bool inCell = cellOf(e.x, e.y, ix, iy);
    const bool same =
        inCell ? place.cell >= 0 && cells[place.cell].ix == ix && cells[place.cell].iy == iy : place.cell < 0;
    if (same) {
        (place.cell < 0 ? far : cells[place.cell].entries)[place.slot] = e;
        return;
    }
    takeOut(item);
    insertEntry(item, e);
}

void NeighbourGrid::remove(_MovingItem& item) {
    if (filed(item)) takeOut(item);
}

void NeighbourGrid::clear() {
    cells.clear();
    freeCells.clear();
    table.assign(kFirstTableSize, -1);
    usedCells = 0;
    far.clear();
    entryCount = 0;
    ++epoch;
}

void NeighbourGrid::visitCell(const Cell& cell, Best& best) const {
    for (const Entry& e : cell.entries) best.offer(e);
}

int NeighbourGrid::nearest(const qvVector& here, const _MovingItem* skipA, const _MovingItem* skipB,
                           int count, _MovingItem** items, float* dist2) const {
    if (count > Best::kMostAsked) count = Best::kMostAsked;
    if (count <= 0) return 0;
    Best best(here, skipA, skipB, count, items, dist2);
    for (const Entry& e : far) best.offer(e);
    int visited = static_cast<int>(far.size());
    if (visited == entryCount) return best.found();

    int32_t cx, cy;
    if (!cellOf(here.x, here.y, cx, cy)) {
        for (const Cell& c : cells) visitCell(c, best);
        return best.found();
    }
    const float S = kCellSize;
    int spent = 0;
    for (int32_t r = 0;; ++r) {
        const int ring = r == 0 ? 1 : 8 * r;
        if (spent + ring > usedCells) {
            // The rings left would cost more than a walk over every cell.
            for (const Cell& c : cells)
                if (!c.entries.empty() && ringOf(c.ix, c.iy, cx, cy) >= r) visitCell(c, best);
            break;
        }
        spent += ring;
        auto visitAt = [&](int32_t ix, int32_t iy) {
            const int c = findCell(ix, iy);
            if (c < 0) return;
            visitCell(cells[c], best);
            visited += static_cast<int>(cells[c].entries.size());
        };
        if (r == 0) {
            visitAt(cx, cy);
        } else {
            for (int32_t ix = cx - r; ix <= cx + r; ++ix) {
                visitAt(ix, cy - r);
                visitAt(ix, cy + r);
            }
            for (int32_t iy = cy - r + 1; iy <= cy + r - 1; ++iy) {
                visitAt(cx - r, iy);
                visitAt(cx + r, iy);
            }
        }
        if (visited == entryCount) break;
        if (!best.full()) continue;
        // A body outside the square of rings 0…r lies at least this far
        // away on the ground. The edges are whole multiples of the cell
        // and every filed centre lies on its cell's side of them, so the
        // rounded distances keep their order.
        const float left = here.x - static_cast<float>(cx - r) * S;
        const float right = static_cast<float>(cx + r + 1) * S - here.x;
        const float below = here.y - static_cast<float>(cy - r) * S;
        const float above = static_cast<float>(cy + r + 1) * S - here.y;
        float reach = left < right ? left : right;
        if (below < reach) reach = below;
        if (above < reach) reach = above;
        if (best.worst() < reach * reach) break;
    }
    return best.found();
}

template <class Keep>
void NeighbourGrid::collectWithin(const qvVector& here, float radius, Keep keep,
                                  std::vector<_MovingItem*>& out) const {
    if (!(radius >= 0)) return;
    const float r2 = radius * radius;
    const auto take = [&](const Entry& e) {
        const float dx = e.x - here.x, dy = e.y - here.y, dz = e.z - here.z;
        if (dx * dx + dy * dy + dz * dz <= r2 && keep(dx, dy, dz)) out.push_back(e.item);
    };
    for (const Entry& e : far) take(e);
    int32_t x0, y0, x1, y1;
    const bool inGrid =
        cellOf(here.x - radius, here.y - radius, x0, y0) && cellOf(here.x + radius, here.y + radius, x1, y1);
    const int64_t square = inGrid ? (int64_t{x1} - x0 + 1) * (int64_t{y1} - y0 + 1) : INT64_MAX;
    if (square > usedCells) {
        for (const Cell& c : cells) {
            if (c.entries.empty()) continue;
            if (inGrid && (c.ix < x0 || c.ix > x1 || c.iy < y0 || c.iy > y1)) continue;
            for (const Entry& e : c.entries) take(e);
        }
        return;
    }
    for (int32_t iy = y0; iy <= y1; ++iy)
        for (int32_t ix = x0; ix <= x1; ++ix) {
            const int c = findCell(ix, iy);
            if (c < 0) continue;
            for (const Entry& e : cells[c].entries) take(e);
        }
}

void NeighbourGrid::within(const qvVector& here, float radius, std::vector<_MovingItem*>& out) const {
    collectWithin(here, radius, [](float, float, float) { return true; }, out);
}

void NeighbourGrid::withinAhead(const qvVector& here, float radius, const qvVector& direction, float behind,
                                std::vector<_MovingItem*>& out) const {
    const auto ahead = [&](float dx, float dy, float dz) {
        return dx * direction.x + dy * direction.y + dz * direction.z >= -behind;
    };
    collectWithin(here, radius, ahead, out);
}
