// Effect pools: slots in two lists, the pooled objects' deletion and the
// task that sweeps them.
#include "effects/pool.h"

#include "engine/dx_errors.h"
#include "marine/landscape_report.h"

namespace {

constexpr const char* kUnit = "pool.cpp";

std::size_t roundUp(std::size_t size, std::size_t alignment) {
    return (size + alignment - 1) / alignment * alignment;
}

}  // namespace

void PooledObject::operator delete(PooledObject* object, std::destroying_delete_t) {
    if (!object->pool_) landscapeAssertion("pThis->pool != NULL", {kUnit, __LINE__});
    object->pool_->release(object);
}

Pool::Pool(int capacity, std::size_t objectSize, std::size_t alignment)
    : capacity_(capacity > 0 ? capacity : 0),
      objectSize_(objectSize),
      alignment_(alignment < alignof(std::max_align_t) ? alignof(std::max_align_t) : alignment),
      stride_(roundUp(objectSize ? objectSize : 1, alignment_)),
      storage_(nullptr, AlignedDelete{alignment_}) {}

Pool::~Pool() {
    clear();
}

void Pool::createObjects() {
    if (storage_) return;
    const std::size_t bytes = stride_ * static_cast<std::size_t>(capacity_);
    std::byte* memory = bytes ? new (std::align_val_t(alignment_), std::nothrow) std::byte[bytes] : nullptr;
    slots_.reset(new (std::nothrow) Slot[static_cast<std::size_t>(capacity_ ? capacity_ : 1)]);
    if ((bytes && !memory) || !slots_) landscapeFault(kAppErrNotInitialized, {kUnit, __LINE__});
    storage_.reset(memory);
    for (int i = 0; i < capacity_; ++i) {
        slots_[i].prev = i - 1;
        slots_[i].next = i + 1 < capacity_ ? i + 1 : -1;
    }
    freeHead_ = capacity_ > 0 ? 0 : -1;
    usedHead_ = -1;
    usedCount_ = 0;
}

void Pool::checkFits(std::size_t size, std::size_t alignment) const {
    if (size > stride_ || alignment > alignment_)
        landscapeAssertion("sizeof(object) <= pool size", {kUnit, __LINE__});
}

void Pool::unlink(int slot, int& head) {
    Slot& s = slots_[slot];
    if (head == slot) head = s.next;
    if (s.next >= 0) slots_[s.next].prev = s.prev;
    if (s.prev >= 0) slots_[s.prev].next = s.next;
    s.next = s.prev = -1;
}

void Pool::pushFront(int slot, int& head) {
    Slot& s = slots_[slot];
    s.prev = -1;
    s.next = head;
    if (head >= 0) slots_[head].prev = slot;
    head = slot;
}

int Pool::takeFree() {
    if (freeHead_ < 0 || !storage_) return -1;
    const int slot = freeHead_;
    unlink(slot, freeHead_);
    pushFront(slot, usedHead_);
    ++usedCount_;
    return slot;
}

void Pool::giveBack(int slot) {
    slots_[slot].object = nullptr;
    unlink(slot, usedHead_);
    pushFront(slot, freeHead_);
    --usedCount_;
}

void Pool::release(PooledObject* object) {
    if (!object) landscapeAssertion("pThis != NULL", {kUnit, __LINE__});
    // Only an object in use in this pool may come back: a second release, or
    // an object of another pool, would link one slot into both lists.
    const int slot = object->slot_;
    if (object->pool_ != this || slot < 0 || slot >= capacity_ || !slots_ || slots_[slot].object != object)
        landscapeAssertion("pThis is in use in this pool", {kUnit, __LINE__});
    // The slot stays in the used list, without its object, while the
    // destructors run: a take from a destructor cannot get this slot, and
    // the sweeps pass it over.
    slots_[slot].object = nullptr;
    object->~PooledObject();
    giveBack(slot);
}

void Pool::constructionFault() {
    landscapeAssertion("NULL", {kUnit, __LINE__});
}

PooledObject* Pool::nextUsed(PooledObject* object) const {
    int slot = object ? slots_[object->slot_].next : usedHead_;
    // A slot whose object is still being built is passed over.
    while (slot >= 0 && !slots_[slot].object) slot = slots_[slot].next;
    return slot >= 0 ? slots_[slot].object : nullptr;
}

void Pool::clear() {
    int slot = usedHead_;
    while (slot >= 0) {
        const int following = slots_[slot].next;
        if (PooledObject* object = slots_[slot].object) delete object;
        slot = following;
    }
    freeHead_ = usedHead_ = -1;
    capacity_ = 0;
}

void nullPoolFault() {
    landscapeAssertion("pool != NULL", {kUnit, __LINE__});
}

void returnToPool(PooledObject* object) {
    if (!object) landscapeAssertion("pThis != NULL", {kUnit, __LINE__});
    delete object;
}

UnManager::UnManager(TaskManager& manager, int priority) : Task(priority, "UnManager") {
    manager.add(this);
}

UnManager::~UnManager() {
    for (int i = 0; i < count_; ++i) {
        pools_[i]->clear();
        pools_[i].reset();
    }
    count_ = 0;
}

void UnManager::addPool(std::unique_ptr<Pool> pool) {
    if (count_ >= kMaxPools) landscapeFault(kAppErrGeneric, {kUnit, __LINE__});
    pools_[count_++] = std::move(pool);
}

void UnManager::run() {
    for (int i = 0; i < count_; ++i) {
        Pool& pool = *pools_[i];
        // Walk from `first` up to `stop`; objects taken meanwhile go to the
        // front, so walk again over the new front until the head stays put.
        int first = pool.usedHead_;
        int stop = -1;
        for (;;) {
            for (int slot = first; slot >= 0 && slot != stop;) {
                const int following = pool.slots_[slot].next;
                if (PooledObject* object = pool.slots_[slot].object) object->update();
                slot = following;
            }
            const int head = pool.usedHead_;
            if (head == first) break;
            stop = first;
            first = head;
        }
    }
    for (int i = 0; i < count_; ++i) {
        Pool& pool = *pools_[i];
        for (int slot = pool.usedHead_; slot >= 0;) {
            const int following = pool.slots_[slot].next;
            PooledObject* object = pool.slots_[slot].object;
            if (object && object->finished()) delete object;
            slot = following;
        }
    }
    activate(1);
}
