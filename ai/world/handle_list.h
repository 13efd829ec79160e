// A list of owned records in creation order that hands out handles of a
// slot and a generation (`PlayerId`, `PresentId`). Removing a record frees
// its slot and raises the slot's generation, so a handle kept after the
// removal no longer finds anything: it is stale, and a lookup answers null
// instead of reading freed memory. Freed slots are used again by later
// records; the list order stays the creation order.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

template <class Record, class Handle>
class HandleList {
public:
    // Appends the record at the end; its handle.
    Handle append(std::unique_ptr<Record> record) {
        int32_t slot;
        if (!free_.empty()) {
            slot = free_.back();
            free_.pop_back();
        } else {
            slot = static_cast<int32_t>(slots_.size());
            slots_.emplace_back();
        }
        Slot& s = slots_[static_cast<size_t>(slot)];
        s.record = std::move(record);
        s.previous = tail_;
        s.next = -1;
        if (tail_ >= 0)
            slots_[static_cast<size_t>(tail_)].next = slot;
        else
            head_ = slot;
        tail_ = slot;
        ++count_;
        return Handle{slot, s.generation};
    }

    // The record, or null for a stale handle or the list end.
    Record* find(Handle h) const {
        if (h.slot < 0 || static_cast<size_t>(h.slot) >= slots_.size()) return nullptr;
        const Slot& s = slots_[static_cast<size_t>(h.slot)];
        return s.record && s.generation == h.generation ? s.record.get() : nullptr;
    }

    // Unlinks and destroys the record; the handle after it (the list end
    // for the last one or a stale handle).
    Handle erase(Handle h) {
        if (!find(h)) return Handle{};
        Slot& s = slots_[static_cast<size_t>(h.slot)];
        const Handle following = handleAt(s.next);
        if (s.previous >= 0)
            slots_[static_cast<size_t>(s.previous)].next = s.next;
        else
            head_ = s.next;
        if (s.next >= 0)
            slots_[static_cast<size_t>(s.next)].previous = s.previous;
        else
            tail_ = s.previous;
        // Taken out before it is destroyed, so a destructor that looks at
        // the list does not find it.
        std::unique_ptr<Record> gone = std::move(s.record);
        ++s.generation;
        free_.push_back(h.slot);
        --count_;
        gone.reset();
        return following;
    }

    // Destroys every record, in list order. Generations are kept, so no
    // handle given out before stays valid.
    void clear() {
        while (head_ >= 0) erase(handleAt(head_));
    }

    Handle first() const { return handleAt(head_); }
    // The list end after the last record and after the list end itself.
    Handle next(Handle h) const {
        if (!find(h)) return Handle{};
        return handleAt(slots_[static_cast<size_t>(h.slot)].next);
    }
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

    // Calls f(handle, record) for every record in list order; f must not
    // remove records.
    template <class F>
    void forEach(F&& f) const {
        for (int32_t i = head_; i >= 0; i = slots_[static_cast<size_t>(i)].next)
            f(handleAt(i), *slots_[static_cast<size_t>(i)].record);
    }

private:
    struct Slot {
        std::unique_ptr<Record> record;
        uint32_t generation = 0;
        int32_t previous = -1;
        int32_t next = -1;
    };

    Handle handleAt(int32_t slot) const {
        if (slot < 0) return Handle{};
        return Handle{slot, slots_[static_cast<size_t>(slot)].generation};
    }

    std::vector<Slot> slots_;
    std::vector<int32_t> free_;
    int32_t head_ = -1;
    int32_t tail_ = -1;
    size_t count_ = 0;
};
