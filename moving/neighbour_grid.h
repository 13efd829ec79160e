// The moving bodies filed by the ground cell of their collision centre, so
// that a body's nearest bodies are looked for in the cells around it rather
// than among every body of the world.
//
// A body is filed when it joins the list of moving bodies, refiled whenever
// its position (as other bodies see it, `getM()`) or its collision centre
// changes, and taken out when it goes. Code that writes a body's matrix, its
// tentative matrix or its collision centre directly calls the body's
// `noteMoved()` afterwards, as the setters and the move step do.
//
// The answer is the one a walk over the whole list gives: the bodies with
// the smallest squared distance of their collision centre, and at an equal
// distance the newer body first.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/vector.h"

class _MovingItem;

// Where a body is filed; kept inside the body.
struct NeighbourGridPlace {
    int cell = -1;       // its cell, or -1 while in the list of far bodies
    int slot = -1;       // its entry within the cell or the far list
    uint32_t epoch = 0;  // the grid's epoch when it was filed; any other: not filed
};

class NeighbourGrid {
public:
    // The side of a cell in metres.
    static float cellSize();

    NeighbourGrid();

    // Files a body that joins the list (at its current centre).
    void file(_MovingItem& item);
    // Moves a filed body to the cell of its current centre; nothing for a
    // body that is not filed.
    void refile(_MovingItem& item);
    // Takes a filed body out.
    void remove(_MovingItem& item);
    // Forgets every body (the list of moving bodies was reset).
    void clear();
    bool filed(const _MovingItem& item) const;
    int size() const { return entryCount; }

    // The up to `count` nearest filed bodies to `here`, `skipA` and `skipB`
    // left out, nearest first, with their squared distances; answers how
    // many were found.
    int nearest(const qvVector& here, const _MovingItem* skipA, const _MovingItem* skipB, int count,
                _MovingItem** items, float* dist2) const;
    // Appends to `out` every filed body whose centre lies within `radius`
    // of `here` (in three dimensions), in no particular order. It visits
    // the cells the square of the radius covers, or every cell holding a
    // body when those are fewer.
    void within(const qvVector& here, float radius, std::vector<_MovingItem*>& out) const;
    // The same, less the bodies whose centre lies more than `behind` behind
    // `here` along `direction` (a dot product of the offset with the
    // direction below -behind): for a look ahead, which has no use for
    // what lies well behind.
    void withinAhead(const qvVector& here, float radius, const qvVector& direction, float behind,
                     std::vector<_MovingItem*>& out) const;

private:
    struct Entry {
        _MovingItem* item;
        float x, y, z;   // the collision centre in the world
        uint64_t order;  // list order: the larger, the newer
    };
    struct Cell {
        int32_t ix = 0, iy = 0;
        std::vector<Entry> entries;
        int block = -1;      // the block it lies in
        int blockSlot = -1;  // its place in that block's list
    };
    // A square of kBlockCells × kBlockCells cells with the list of those of
    // its cells that hold bodies: a search that reaches beyond a few cells
    // steps from block to block, so that bodies far apart cost a few blocks
    // rather than every empty cell between them.
    struct Block {
        int32_t ix = 0, iy = 0;
        std::vector<int> cells;
    };
    class Best;

    int addCell(int32_t ix, int32_t iy);
    void dropCell(int index);
    void insertEntry(_MovingItem& item, const Entry& e);
    void takeOut(_MovingItem& item);
    void visitCell(const Cell& cell, Best& best) const;
    // Offers the entries of the block's cells that lie outside the square
    // of cells within `skipRing` of (cx, cy), those the ring search already
    // offered; answers how many were offered.
    int visitBlock(const Block& block, int32_t cx, int32_t cy, int32_t skipRing, Best& best) const;
    // The nearest search ring by ring of cells, up to ring `lastRing`; true
    // when that settled the answer.
    bool nearestByCells(const qvVector& here, int32_t cx, int32_t cy, int32_t lastRing, int& visited,
                        Best& best) const;
    // Then ring by ring of blocks, the cells of rings 0…`doneRing` left out.
    void nearestByBlocks(const qvVector& here, int32_t cx, int32_t cy, int32_t doneRing, int& visited,
                         Best& best) const;
    // Appends every entry within `radius` of `here` that `keep` takes.
    template <class Keep>
    void collectWithin(const qvVector& here, float radius, Keep keep, std::vector<_MovingItem*>& out) const;

    std::vector<Cell> cells;
    std::vector<int> freeCells;
    // Open addressing, linear probing: each slot the index of a cell or -1.
    std::vector<int> table;
    int usedCells = 0;
    std::vector<Block> blocks;
    std::vector<int> freeBlocks;
    std::vector<int> blockTable;  // the same for the blocks
    int usedBlocks = 0;
    std::vector<Entry> far;  // centres too far out (or not numbers) for a cell
    int entryCount = 0;
    uint32_t epoch = 1;
};

// The grid of the world's moving bodies.
NeighbourGrid& neighbourGrid();
