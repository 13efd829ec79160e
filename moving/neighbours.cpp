// The six nearest moving items of a body, found in the neighbour grid. The
// list is renewed at the end of each frame of the body (its run) and read by
// its tries in the next one.
#include "moving/moving_item.h"

namespace {

constexpr float kEmptySlot = 100000;

}  // namespace

void _MovingItem::findNeighbours() {
    collectNeighbours(nullptr);
}

void _MovingItem::collectNeighbours(const _MovingItem* leftOut) {
    const int found =
        neighbourGrid().nearest(M.row[3], this, leftOut, kNeighbourCount, neighbours, neighbourDist2);
    for (int i = found; i < kNeighbourCount; ++i) {
        neighbours[i] = nullptr;
        neighbourDist2[i] = kEmptySlot;
    }
}

void _MovingItem::forgetNeighbour(_MovingItem* item) {
    // The slots stay packed: the collision walks them up to the first empty.
    int to = 0;
    for (int from = 0; from < kNeighbourCount; ++from) {
        if (neighbours[from] == item) continue;
        neighbours[to] = neighbours[from];
        neighbourDist2[to] = neighbourDist2[from];
        ++to;
    }
    for (; to < kNeighbourCount; ++to) {
        neighbours[to] = nullptr;
        neighbourDist2[to] = kEmptySlot;
    }
}
