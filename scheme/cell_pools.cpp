// Pair, Number and Environment cell pools.
#include "scheme/cell_pools.h"

#include <new>

#include "scheme/scheme_environment.h"
#include "scheme/scheme_number.h"
#include "scheme/scheme_pair.h"

namespace {

// Recycles the memory of pairs, numbers and environments through three free lists. Each public
// function passes its own pool and the size of its type to a shared helper, which turns to the
// global heap when the pool cannot serve. The pools are process-wide and take no lock, so calls
// must not overlap across threads.
struct CellPool {
    void* cells[kCellPoolCapacity];
    std::size_t count = 0;
};

// Plain arrays in static storage: usable during the whole run, static
// destructors included.
CellPool pairPool;
CellPool numberPool;
CellPool environmentPool;

void* allocateFrom(CellPool& pool, std::size_t size, std::size_t cellSize) {
    // Other sizes bypass the pool, so a kept cell always has exactly `cellSize` bytes. With
    // `count` 3, slot 2 is handed out and `count` becomes 2.
    if (pool.count > 0 && size == cellSize) return pool.cells[--pool.count];
    return ::operator new(size);
}

void releaseTo(CellPool& pool, void* cell, std::size_t size, std::size_t cellSize) {
    // At `count` 1024 the array is full, and the cell goes to the heap instead.
    if (size == cellSize && pool.count < kCellPoolCapacity) {
        pool.cells[pool.count++] = cell;
        return;
    }
    ::operator delete(cell);
}

}  // namespace

void* allocatePairCell(std::size_t size) {
    return allocateFrom(pairPool, size, sizeof(SchemePair));
}

void releasePairCell(void* cell, std::size_t size) {
    releaseTo(pairPool, cell, size, sizeof(SchemePair));
}

void* allocateNumberCell(std::size_t size) {
    return allocateFrom(numberPool, size, sizeof(SchemeNumber));
}

void releaseNumberCell(void* cell, std::size_t size) {
    releaseTo(numberPool, cell, size, sizeof(SchemeNumber));
}

void* allocateEnvironmentCell(std::size_t size) {
    return allocateFrom(environmentPool, size, sizeof(SchemeEnvironment));
}

void releaseEnvironmentCell(void* cell, std::size_t size) {
    releaseTo(environmentPool, cell, size, sizeof(SchemeEnvironment));
}

std::size_t keptPairCells() {
    return pairPool.count;
}

std::size_t keptNumberCells() {
    return numberPool.count;
}

std::size_t keptEnvironmentCells() {
    return environmentPool.count;
}
