// The neighbour grid: cells of a uniform ground grid in an open-addressed
// hash table, searched ring by ring around the asking body until no body in
// an unvisited cell can be nearer than the farthest one kept; the cells are
// gathered in blocks, which carry the search on once it reaches beyond a few
// rings of cells.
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
// A block is 8 × 8 cells (a power of two: a cell's block is its index
// shifted, and the block's edges are exact too). Up to ring kCellRings the
// nearest search goes cell by cell (a crowd is found without visiting the
// whole block round it); beyond, block by block. A radius walk whose square
// holds more cells than kMostCellLookups goes block by block.
constexpr int kBlockShift = 3;
constexpr float kBlockSize = kCellSize * (1 << kBlockShift);
constexpr int32_t kCellRings = 3;
constexpr int64_t kMostCellLookups = 64;
// Room a new block keeps: every cell it may hold, so that a block never
// grows its list; blocks, like cells, are recycled with their room.
constexpr size_t kFirstBlocks = 256;
constexpr size_t kBlockCells = size_t{1} << (2 * kBlockShift);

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

int32_t blockOf(int32_t cell) {
    return cell >> kBlockShift;  // a floor for negative cells too
}

// The open-addressed tables of the cells and of the blocks: each slot the
// index of an item (a cell or a block, with its ground index ix, iy) or -1.
uint64_t keyOf(int32_t ix, int32_t iy) {
    const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(ix)) << 32) | static_cast<uint32_t>(iy);
    return key * 0x9E3779B97F4A7C15ull;
}

size_t homeOf(const std::vector<int>& table, int32_t ix, int32_t iy) {
    return (keyOf(ix, iy) >> 32) & (table.size() - 1);
}

template <class Item>
int findIn(const std::vector<int>& table, const std::vector<Item>& items, int32_t ix, int32_t iy) {
    const size_t mask = table.size() - 1;
    for (size_t i = homeOf(table, ix, iy);; i = (i + 1) & mask) {
        const int c = table[i];
        if (c < 0) return -1;
        if (items[c].ix == ix && items[c].iy == iy) return c;
    }
}

void placeIn(std::vector<int>& table, int index, int32_t ix, int32_t iy) {
    const size_t mask = table.size() - 1;
    size_t i = homeOf(table, ix, iy);
    while (table[i] >= 0) i = (i + 1) & mask;
    table[i] = index;
}

// Doubles the table and places again the items `live` keeps.
template <class Item, class Live>
void growIn(std::vector<int>& table, const std::vector<Item>& items, Live live) {
    table.assign(2 * table.size(), -1);
    for (size_t c = 0; c < items.size(); ++c)
        if (live(items[c])) placeIn(table, static_cast<int>(c), items[c].ix, items[c].iy);
}

template <class Item>
void eraseIn(std::vector<int>& table, const std::vector<Item>& items, int index) {
    const size_t mask = table.size() - 1;
    size_t i = homeOf(table, items[index].ix, items[index].iy);
    while (table[i] != index) i = (i + 1) & mask;
    table[i] = -1;
    // Later items of the same run move back, so that no probe stops short.
    for (size_t j = (i + 1) & mask; table[j] >= 0; j = (j + 1) & mask) {
        const Item& c = items[table[j]];
        const size_t home = homeOf(table, c.ix, c.iy);
        const bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
        if (stays) continue;
        table[i] = table[j];
        table[j] = -1;
        i = j;
    }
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

NeighbourGrid::NeighbourGrid() : table(kFirstTableSize, -1), blockTable(kFirstTableSize, -1) {}

float NeighbourGrid::cellSize() {
    return kCellSize;
}

NeighbourGrid& neighbourGrid() {
    static NeighbourGrid grid;
    return grid;
}

int NeighbourGrid::addCell(int32_t ix, int32_t iy) {
    if (2 * (usedCells + 1) > static_cast<int>(table.size()))
        growIn(table, cells, [](const Cell& c) { return !c.entries.empty(); });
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
    placeIn(table, index, ix, iy);
    ++usedCells;

    // Its block, made (or taken from those that emptied) when it is new.
    const int32_t bx = blockOf(ix), by = blockOf(iy);
    int b = findIn(blockTable, blocks, bx, by);
    if (b < 0) {
        if (2 * (usedBlocks + 1) > static_cast<int>(blockTable.size()))
            growIn(blockTable, blocks, [](const Block& k) { return !k.cells.empty(); });
        if (blocks.capacity() < kFirstBlocks) {
            blocks.reserve(kFirstBlocks);
            freeBlocks.reserve(kFirstBlocks);
        }
        if (!freeBlocks.empty()) {
            b = freeBlocks.back();
            freeBlocks.pop_back();
        } else {
            b = static_cast<int>(blocks.size());
            blocks.emplace_back();
            blocks.back().cells.reserve(kBlockCells);
        }
        blocks[b].ix = bx;
        blocks[b].iy = by;
        placeIn(blockTable, b, bx, by);
        ++usedBlocks;
    }
    cells[index].block = b;
    cells[index].blockSlot = static_cast<int>(blocks[b].cells.size());
    blocks[b].cells.push_back(index);
    return index;
}

void NeighbourGrid::dropCell(int index) {
    Cell& gone = cells[index];
    Block& block = blocks[gone.block];
    const int last = block.cells.back();
    block.cells[gone.blockSlot] = last;
    cells[last].blockSlot = gone.blockSlot;
    block.cells.pop_back();
    if (block.cells.empty()) {
        eraseIn(blockTable, blocks, gone.block);
        freeBlocks.push_back(gone.block);
        --usedBlocks;
    }
    gone.block = gone.blockSlot = -1;
    eraseIn(table, cells, index);
    freeCells.push_back(index);
    --usedCells;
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
        int c = findIn(table, cells, ix, iy);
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
    blocks.clear();
    freeBlocks.clear();
    blockTable.assign(kFirstTableSize, -1);
    usedBlocks = 0;
    far.clear();
    entryCount = 0;
    ++epoch;
}

void NeighbourGrid::visitCell(const Cell& cell, Best& best) const {
    for (const Entry& e : cell.entries) best.offer(e);
}

int NeighbourGrid::visitBlock(const Block& block, int32_t cx, int32_t cy, int32_t skipRing, Best& best) const {
    int offered = 0;
    for (int c : block.cells) {
        const Cell& cell = cells[c];
        if (ringOf(cell.ix, cell.iy, cx, cy) <= skipRing) continue;
        visitCell(cell, best);
        offered += static_cast<int>(cell.entries.size());
    }
    return offered;
}

namespace {

// The distance on the ground from `here` to the nearest edge of the square
// of `side`-wide squares from (x0, y0) to (x1, y1), those included. The
// edges are whole multiples of a power of two and every filed centre lies
// on its square's side of them, so the rounded distances keep their order.
float reachOut(const qvVector& here, int32_t x0, int32_t y0, int32_t x1, int32_t y1, float side) {
    const float left = here.x - static_cast<float>(x0) * side;
    const float right = static_cast<float>(x1 + 1) * side - here.x;
    const float below = here.y - static_cast<float>(y0) * side;
    const float above = static_cast<float>(y1 + 1) * side - here.y;
    float reach = left < right ? left : right;
    if (below < reach) reach = below;
    if (above < reach) reach = above;
    return reach;
}

// Calls `visit(ix, iy)` for each place of ring r (r ≥ 1) around (cx, cy).
template <class Visit>
void forRing(int32_t cx, int32_t cy, int32_t r, Visit visit) {
    for (int32_t ix = cx - r; ix <= cx + r; ++ix) {
        visit(ix, cy - r);
        visit(ix, cy + r);
    }
    for (int32_t iy = cy - r + 1; iy <= cy + r - 1; ++iy) {
        visit(cx - r, iy);
        visit(cx + r, iy);
    }
}

}  // namespace

bool NeighbourGrid::nearestByCells(const qvVector& here, int32_t cx, int32_t cy, int32_t lastRing, int& visited,
                                   Best& best) const {
    int spent = 0;
    for (int32_t r = 0; r <= lastRing; ++r) {
        const int ring = r == 0 ? 1 : 8 * r;
        if (spent + ring > usedCells) {
            // The rings left would cost more than a walk over every cell.
            for (const Cell& c : cells)
                if (!c.entries.empty() && ringOf(c.ix, c.iy, cx, cy) >= r) visitCell(c, best);
            return true;
        }
        spent += ring;
        auto visitAt = [&](int32_t ix, int32_t iy) {
            const int c = findIn(table, cells, ix, iy);
            if (c < 0) return;
            visitCell(cells[c], best);
            visited += static_cast<int>(cells[c].entries.size());
        };
        if (r == 0)
            visitAt(cx, cy);
        else
            forRing(cx, cy, r, visitAt);
        if (visited == entryCount) return true;
        if (!best.full()) continue;
        // A body outside the square of rings 0…r lies at least this far
        // away on the ground.
        const float reach = reachOut(here, cx - r, cy - r, cx + r, cy + r, kCellSize);
        if (best.worst() < reach * reach) return true;
    }
    return false;
}

void NeighbourGrid::nearestByBlocks(const qvVector& here, int32_t cx, int32_t cy, int32_t doneRing, int& visited,
                                    Best& best) const {
    const int32_t bx = blockOf(cx), by = blockOf(cy);
    int spent = 0;
    for (int32_t r = 0;; ++r) {
        const int ring = r == 0 ? 1 : 8 * r;
        if (spent + ring > usedBlocks) {
            for (const Block& b : blocks)
                if (!b.cells.empty() && ringOf(b.ix, b.iy, bx, by) >= r) visitBlock(b, cx, cy, doneRing, best);
            return;
        }
        spent += ring;
        auto visitAt = [&](int32_t ix, int32_t iy) {
            const int b = findIn(blockTable, blocks, ix, iy);
            if (b >= 0) visited += visitBlock(blocks[b], cx, cy, doneRing, best);
        };
        if (r == 0)
            visitAt(bx, by);
        else
            forRing(bx, by, r, visitAt);
        if (visited == entryCount) return;
        if (!best.full()) continue;
        const float reach = reachOut(here, bx - r, by - r, bx + r, by + r, kBlockSize);
        if (best.worst() < reach * reach) return;
    }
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
    if (!nearestByCells(here, cx, cy, kCellRings, visited, best))
        nearestByBlocks(here, cx, cy, kCellRings, visited, best);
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
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const bool inGrid =
        cellOf(here.x - radius, here.y - radius, x0, y0) && cellOf(here.x + radius, here.y + radius, x1, y1);
    const int64_t square = inGrid ? (int64_t{x1} - x0 + 1) * (int64_t{y1} - y0 + 1) : INT64_MAX;
    const auto takeCell = [&](const Cell& c) {
        if (inGrid && (c.ix < x0 || c.ix > x1 || c.iy < y0 || c.iy > y1)) return;
        for (const Entry& e : c.entries) take(e);
    };
    if (square <= kMostCellLookups && square <= usedCells) {
        for (int32_t iy = y0; iy <= y1; ++iy)
            for (int32_t ix = x0; ix <= x1; ++ix) {
                const int c = findIn(table, cells, ix, iy);
                if (c >= 0) takeCell(cells[c]);
            }
        return;
    }
    // Block by block, those the square touches; when it touches as many
    // blocks as hold bodies, every cell holding a body is looked at.
    const int32_t bx0 = blockOf(x0), by0 = blockOf(y0), bx1 = blockOf(x1), by1 = blockOf(y1);
    const int64_t blockSquare = inGrid ? (int64_t{bx1} - bx0 + 1) * (int64_t{by1} - by0 + 1) : INT64_MAX;
    if (blockSquare >= usedBlocks) {
        for (const Cell& c : cells)
            if (!c.entries.empty()) takeCell(c);
        return;
    }
    for (int32_t iy = by0; iy <= by1; ++iy)
        for (int32_t ix = bx0; ix <= bx1; ++ix) {
            const int b = findIn(blockTable, blocks, ix, iy);
            if (b < 0) continue;
            for (int c : blocks[b].cells) takeCell(cells[c]);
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
