// The six nearest moving items of a body. The list is renewed at the end of
// each frame of the body (its run) and read by its tries in the next one.
#include "moving/moving_item.h"

namespace {

constexpr float kEmptySlot = 100000;

}  // namespace

void _MovingItem::findNeighbours() {
    for (int i = 0; i < kNeighbourCount; ++i) {
        neighbours[i] = nullptr;
        neighbourDist2[i] = kEmptySlot;
    }
    const qvVector here = M.row[3];
    const MovingItemArray all = movingItemArray();
    for (int k = 0; k < all.count; ++k) {
        _MovingItem* other = all.items[k];
        if (other == this) continue;
        const float d2 = lengthSquared(other->getM().transformPoint(other->out.collisionCentre) - here);
        // Sorted by distance; an equal distance goes after the ones there.
        // Most bodies lie beyond a full list's last slot.
        if (neighbours[kNeighbourCount - 1] && d2 >= neighbourDist2[kNeighbourCount - 1]) continue;
        int slot = 0;
        while (slot < kNeighbourCount && neighbours[slot] && d2 >= neighbourDist2[slot]) ++slot;
        if (slot == kNeighbourCount) continue;
        for (int j = kNeighbourCount - 1; j > slot; --j) {
            neighbours[j] = neighbours[j - 1];
            neighbourDist2[j] = neighbourDist2[j - 1];
        }
        neighbours[slot] = other;
        neighbourDist2[slot] = d2;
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
