// Object pools of the short-lived effect objects (smoke puffs, flames,
// vapour, dust, thrown car parts, lamp glows). Such objects never come from
// the general heap: each effect class has a fixed pool of slots, an object
// is built in a free slot when an effect starts (`takeFromPool`) and gives
// the slot back when it ends (`delete`, or `finish` and the next sweep).
// One task, the `UnManager`, owns every pool of a room, updates every object
// in use once a frame and destroys the finished ones.
//
// A pool keeps its two lists (free and used) in slot records of its own, so
// nothing an object's constructors do can disturb them, and an object is
// linked at the front of the used list from the moment it is taken. Free
// slots hold no object. A full pool degrades the effect (`takeFromPool`
// answers null) instead of growing; nothing is allocated after
// `Pool::createObjects`.
//
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "engine/task_manager.h"

class Pool;
class TaskManager;

// The capacity of every effect pool.
constexpr int kEffectPoolCapacity = 500;
// The most pools one UnManager keeps.
constexpr int kMaxPools = 100;

// The base of every pooled class.
class PooledObject {
public:
    PooledObject() = default;
    PooledObject(const PooledObject&) = delete;
    PooledObject& operator=(const PooledObject&) = delete;
    virtual ~PooledObject() = default;

    // One frame of the object's life.
    virtual void update() = 0;

    // Marks the object finished: it stays in use (and keeps being drawn)
    // until the end of the current or next UnManager run, which destroys it.
    void finish() { finished_ = 1; }
    bool finished() const { return finished_ != 0; }
    Pool* pool() const { return pool_; }

    // Deleting a pooled object runs its destructors and gives its slot back
    // to its pool (returnToPool); its memory never leaves the pool.
    static void operator delete(PooledObject* object, std::destroying_delete_t);

private:
    friend class Pool;
    // Pooled objects are made only by takeFromPool.
    static void* operator new(std::size_t size, void* slot) noexcept {
        (void)size;
        return slot;
    }

    int32_t finished_ = 0;
    Pool* pool_ = nullptr;  // set by the pool once the object is built
    int slot_ = -1;
};

class Pool {
public:
    // A pool of `capacity` slots for objects of at most `objectSize` bytes
    // and `alignment`. Both lists are empty until createObjects.
    Pool(int capacity, std::size_t objectSize, std::size_t alignment);
    virtual ~Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // Allocates the slots and links them all into the free list in slot
    // order. Storage that cannot be allocated is a fatal report naming
    // APPERR_NOT_INITIALIZED.
    virtual void createObjects();

    // Builds a T in a free slot at the front of the used list: null when the
    // pool is exhausted (or cleared). A T that does not fit the slots is a
    // fatal assertion.
    template <class T, class... Args>
    T* take(Args&&... args);

    // What deleting an object does: its destructors run and its slot leaves
    // the used list for the front of the free list. A null object, or one
    // that is not in use in this pool (released already, or another pool's),
    // is a fatal assertion.
    void release(PooledObject* object);

    // The used list: null yields the first object in use, an object the one
    // after it; null at the end.
    PooledObject* nextUsed(PooledObject* object) const;
    PooledObject* firstUsed() const { return nextUsed(nullptr); }

    // Destroys every object in use (each through its virtual destructor),
    // then empties both lists and sets the capacity to 0: the pool gives out
    // nothing more.
    void clear();

    int capacity() const { return capacity_; }
    int usedCount() const { return usedCount_; }
    std::size_t objectSize() const { return objectSize_; }

private:
    friend class UnManager;
    struct Slot {
        int next = -1;  // in whichever list the slot is in
        int prev = -1;
        PooledObject* object = nullptr;  // null while free or being built
    };

    // The free head moved to the front of the used list; -1 when none.
    int takeFree();
    void unlink(int slot, int& head);
    void pushFront(int slot, int& head);
    void* slotMemory(int slot) const { return storage_.get() + static_cast<std::size_t>(slot) * stride_; }
    void checkFits(std::size_t size, std::size_t alignment) const;
    void giveBack(int slot);
    // A constructor left by an exception: the fatal assertion "NULL".
    [[noreturn]] static void constructionFault();

    struct AlignedDelete {
        std::size_t alignment;
        void operator()(std::byte* p) const { ::operator delete[](p, std::align_val_t(alignment)); }
    };

    int capacity_;
    std::size_t objectSize_;
    std::size_t alignment_;
    std::size_t stride_;
    std::unique_ptr<std::byte[], AlignedDelete> storage_;
    std::unique_ptr<Slot[]> slots_;
    int freeHead_ = -1;
    int usedHead_ = -1;
    int usedCount_ = 0;
};

// A pool of one class, sized for it.
template <class T>
class EffectPool : public Pool {
public:
    explicit EffectPool(int capacity = kEffectPoolCapacity) : Pool(capacity, sizeof(T), alignof(T)) {}
    template <class... Args>
    T* take(Args&&... args) {
        return Pool::take<T>(std::forward<Args>(args)...);
    }
};

// The allocation every spawner uses: a T built in the pool, or null when the
// pool is exhausted. A null pool is a fatal assertion.
[[noreturn]] void nullPoolFault();
template <class T, class... Args>
T* takeFromPool(Pool* pool, Args&&... args) {
    if (!pool) nullPoolFault();
    return pool->take<T>(std::forward<Args>(args)...);
}
// Destroys the object and gives its slot back to its own pool (what
// deleting it does).
void returnToPool(PooledObject* object);

// The task that owns a room's pools: once a frame it updates every object in
// use and destroys the finished ones.
class UnManager : public Task {
public:
    // Named "UnManager"; attaches itself to the room's manager.
    UnManager(TaskManager& manager, int priority);
    // Clears and deletes every pool in order.
    ~UnManager() override;

    // Takes ownership of a pool; a 101st pool is a fatal report naming
    // APPERR_GENERIC.
    void addPool(std::unique_ptr<Pool> pool);
    int poolCount() const { return count_; }
    Pool* pool(int i) const { return i >= 0 && i < count_ ? pools_[i].get() : nullptr; }

    // 1. Every object in use is updated, pool by pool in the order of
    //    registration; objects taken during the sweep (they go to the front)
    //    are updated in the same run, once.
    // 2. Every finished object is destroyed.
    // 3. Re-armed for the next frame.
    void run() override;

private:
    std::unique_ptr<Pool> pools_[kMaxPools];
    int count_ = 0;
};

template <class T, class... Args>
T* Pool::take(Args&&... args) {
    static_assert(std::is_base_of_v<PooledObject, T>, "pooled classes derive from PooledObject");
    checkFits(sizeof(T), alignof(T));
    const int slot = takeFree();
    if (slot < 0) return nullptr;
    T* object = nullptr;
    try {
        object = new (slotMemory(slot)) T(std::forward<Args>(args)...);
    } catch (...) {
        constructionFault();
    }
    object->pool_ = this;
    object->slot_ = slot;
    slots_[slot].object = object;
    return object;
}
