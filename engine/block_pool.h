// BlockPool: a fixed-block allocator (the "u.d. heap") for the name entries
// and the task activations. One allocation holds all blocks; a byte per
// block records whether it is in use. Searching is next-fit: it starts at
// the block handed out last, so freed blocks are reused in turn rather than
// at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class BlockPool {
public:
    BlockPool() = default;
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // Allocates `count` blocks of at least `size` bytes, all free. Blocks are
    // aligned for any object. A pool can be initialised once.
    void init(size_t size, size_t count);
    bool initialized() const { return blocks_ != nullptr; }

    // A free block, marked in use, or null when every block is in use.
    void* alloc();
    // Returns a block. An address that is not a block of the pool, or a
    // block that is not in use, is a fatal error.
    void free(void* block);
    // Whether the block is in use; false for an address outside the pool.
    bool isInUse(const void* block) const;

    size_t blockSize() const { return blockSize_; }
    size_t blockCount() const { return blockCount_; }
    size_t usedCount() const { return used_; }

private:
    // The block's index, or -1 when the address is not a block of the pool.
    ptrdiff_t indexOf(const void* block) const;

    size_t blockSize_ = 0;
    size_t blockCount_ = 0;
    std::unique_ptr<std::max_align_t[]> blocks_;
    std::unique_ptr<uint8_t[]> occupancy_;
    size_t last_ = 0;
    size_t used_ = 0;
};
