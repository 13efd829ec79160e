// The cell pools of the most frequent values: pairs and numbers, and the
// environment frames every call makes. Freed cells are kept (up to 1024 per
// pool) and handed out again last in, first out. Cells are never given back
// to the heap while the process runs.
#pragma once

#include <cstddef>

constexpr std::size_t kCellPoolCapacity = 1024;

void* allocatePairCell(std::size_t size);
void releasePairCell(void* cell, std::size_t size);
void* allocateNumberCell(std::size_t size);
void releaseNumberCell(void* cell, std::size_t size);
void* allocateEnvironmentCell(std::size_t size);
void releaseEnvironmentCell(void* cell, std::size_t size);

// Number of cells each pool keeps now.
std::size_t keptPairCells();
std::size_t keptNumberCells();
std::size_t keptEnvironmentCells();
