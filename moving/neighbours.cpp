// The six nearest moving items of a body. The list is renewed at the end of
// each frame of the body (its run) and read by its tries in the next one.
#include "moving/moving_item.h"

namespace {

constexpr float kEmptySlot = 100000;

}  // namespace

void _MovingItem::findNeighbours() {
    collectNeighbours(nullptr);
}

void _MovingItem::collectNeighbours(const _MovingItem* leftOut) {
    for (int i = 0; i < kNeighbourCount; ++i) {
        neighbours[i] = nullptr;
        neighbourDist2[i] = kEmptySlot;
    }
    const qvVector here = M.row[3];
    const MovingItemArray all = movingItemArray();
    for (int k = 0; k < all.count; ++k) {
        _MovingItem* other = all.items[k];
        if (other == this || other == leftOut) continue;
        // The squared distance of its collision centre, summed an axis at a
        // time: most bodies lie beyond a full list's last slot, and a part of
        // the sum already tells.
        const qvMatrix& m = other->getM();
        const qvVector& c = other->out.collisionCentre;
        const bool full = neighbours[kNeighbourCount - 1] != nullptr;
        const float worst = neighbourDist2[kNeighbourCount - 1];
        const float dx = c.x * m.row[0].x + c.y * m.row[1].x + c.z * m.row[2].x + m.row[3].x - here.x;
        float d2 = dx * dx;
        if (full && d2 >= worst) continue;
        const float dy = c.x * m.row[0].y + c.y * m.row[1].y + c.z * m.row[2].y + m.row[3].y - here.y;
        d2 += dy * dy;
        if (full && d2 >= worst) continue;
        const float dz = c.x * m.row[0].z + c.y * m.row[1].z + c.z * m.row[2].z + m.row[3].z - here.z;
        d2 += dz * dz;
        // Sorted by distance; an equal distance goes after the ones there.
        if (full && d2 >= worst) continue;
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
