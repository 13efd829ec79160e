// ObjectPool: plain records (triangles, tree nodes, diamonds, vertices,
// morphs) made and dropped many times a frame by the level-of-detail
// surfaces, kept in chunks that are never given back until the pool goes,
// so a frame's splits and merges allocate nothing once the mesh has grown.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

template <class T>
class ObjectPool {
public:
    ObjectPool() = default;
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    // A record set to its default value.
    T* make() {
        if (free_.empty()) grow();
        T* p = free_.back();
        free_.pop_back();
        *p = T{};
        ++live_;
        return p;
    }
    void release(T* p) {
        free_.push_back(p);
        --live_;
    }
    size_t live() const { return live_; }

private:
    static constexpr size_t kChunk = 256;
    void grow() {
        chunks_.push_back(std::make_unique<T[]>(kChunk));
        free_.reserve(free_.size() + kChunk);
        T* chunk = chunks_.back().get();
        for (size_t i = kChunk; i-- > 0;) free_.push_back(chunk + i);
    }

    std::vector<std::unique_ptr<T[]>> chunks_;
    std::vector<T*> free_;
    size_t live_ = 0;
};
