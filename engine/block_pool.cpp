// The fixed-block allocator.
#include "engine/block_pool.h"

#include "engine/warning_log.h"

void BlockPool::init(size_t size, size_t count) {
    // A second call changes nothing, and a zero count leaves the pool uninitialised, so alloc
    // gives null.
    if (blocks_ || count == 0) return;
    constexpr size_t align = alignof(std::max_align_t);
    // Rounds up to a whole number of alignment units: with an alignment of 16, a size of 20
    // becomes 32. The array length below relies on this division being exact.
    blockSize_ = (size + align - 1) / align * align;
    blockCount_ = count;
    // Left untouched: a block is built in place when it is handed out, and
    // zeroing a large pool would fault in all its pages at start-up.
    blocks_ = std::make_unique_for_overwrite<std::max_align_t[]>(blockSize_ / align * count);
    occupancy_ = std::make_unique<uint8_t[]>(count);
    last_ = 0;
    used_ = 0;
}

void* BlockPool::alloc() {
    if (!blocks_) return nullptr;
    size_t i = last_;
    // After blockCount_ moves the search is back at its start and has tested every block, so the
    // pool is full.
    for (size_t moves = 0; occupancy_[i]; ++moves) {
        if (moves == blockCount_) return nullptr;
        i = (i + 1) % blockCount_;
    }
    occupancy_[i] = 1;
    last_ = i;
    ++used_;
    return reinterpret_cast<uint8_t*>(blocks_.get()) + i * blockSize_;
}

ptrdiff_t BlockPool::indexOf(const void* block) const {
    if (!blocks_ || !block) return -1;
    auto base = reinterpret_cast<uintptr_t>(blocks_.get());
    auto address = reinterpret_cast<uintptr_t>(block);
    // Without this test the unsigned subtraction below would wrap for an address under the pool.
    // An address inside a block is refused by the remainder test.
    if (address < base) return -1;
    uintptr_t offset = address - base;
    if (offset >= blockSize_ * blockCount_ || offset % blockSize_ != 0) return -1;
    return static_cast<ptrdiff_t>(offset / blockSize_);
}

void BlockPool::free(void* block) {
    ptrdiff_t i = indexOf(block);
    if (i < 0) fatalError("Illegal free u.d. head(1)");
    if (!occupancy_[i]) fatalError("Illegal free u.d. heap(2)");
    occupancy_[i] = 0;
    --used_;
}

bool BlockPool::isInUse(const void* block) const {
    ptrdiff_t i = indexOf(block);
    return i >= 0 && occupancy_[i];
}
