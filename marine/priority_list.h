// PriorityList: the sorted queue behind both level-of-detail surfaces (the
// sea and the terrain): the split queue of leaf triangles, best first, and
// the merge queue of diamonds, lowest first.
//
// Elements are linked through themselves into one of two circular doubly
// linked lists, each kept sorted: the main list, and a small insertion list
// that every insertion and re-keying goes into. Keys change for hundreds of
// elements a frame, so sorting them into the short insertion list and
// merging it into the main list only every few hundred counted operations
// keeps both cheap; the front of the queue is the better of the two heads.
//
// The sea and the terrain differ in two rules, carried by the policy: what
// happens to an element whose key is exactly 0 in a split queue, and which
// head wins when both heads have equal keys.
#pragma once

#include <cstddef>

struct PriorityNode {
    PriorityNode* prev = nullptr;
    PriorityNode* next = nullptr;
    float key = 0;
};

enum class PriorityOrder {
    Falling,  // best (highest) key first: split queues
    Rising,   // lowest key first: merge queues
};

enum class ZeroKeys {
    // Keys of 0 are sorted like any other.
    Sorted,
    // A key of 0 goes to the insertion list's tail without search and is not
    // counted (the sea's split queue).
    AppendUncounted,
    // A key of 0 goes to the insertion list's tail without search; it is
    // counted but never starts a merge itself (the terrain's split queue).
    AppendCountedNoFlush,
};

enum class PriorityTies {
    InsertionFirst,  // equal heads: the insertion list's head is the front
    MainFirst,       // equal heads: the main list's head is the front
};

struct PriorityPolicy {
    PriorityOrder order;
    // Counted operations after which the insertion list is merged into the
    // main list.
    int flushCount;
    ZeroKeys zeroKeys;
    PriorityTies ties;
};

inline constexpr PriorityPolicy kSeaSplitQueue{PriorityOrder::Falling, 500, ZeroKeys::AppendUncounted,
                                               PriorityTies::InsertionFirst};
inline constexpr PriorityPolicy kSeaMergeQueue{PriorityOrder::Rising, 200, ZeroKeys::Sorted,
                                               PriorityTies::InsertionFirst};
inline constexpr PriorityPolicy kTerrainSplitQueue{PriorityOrder::Falling, 500,
                                                   ZeroKeys::AppendCountedNoFlush, PriorityTies::MainFirst};
inline constexpr PriorityPolicy kTerrainMergeQueue{PriorityOrder::Rising, 200, ZeroKeys::Sorted,
                                                   PriorityTies::MainFirst};

class PriorityList {
public:
    explicit PriorityList(const PriorityPolicy& policy) : policy_(policy) {}
    PriorityList(const PriorityList&) = delete;
    PriorityList& operator=(const PriorityList&) = delete;

    // Sorts the element into the insertion list by its key and counts it;
    // the count reaching the policy's flush count merges the lists.
    void insert(PriorityNode* e);
    // Unlinks the element from whichever list holds it.
    void remove(PriorityNode* e);
    // Remove, new key, insert (counted once, as an insertion).
    void rekey(PriorityNode* e, float key) {
        remove(e);
        e->key = key;
        insert(e);
    }
    // Merges the insertion list into the main list keeping the order, and
    // clears the count.
    void flush();

    // The best element of a split queue or the lowest of a merge queue.
    PriorityNode* front() const;
    // The first element in queue order: the main list's head, or the
    // insertion list's head when the main list is empty.
    PriorityNode* first() const { return main_ ? main_ : insertion_; }
    // The element after e in queue order (the main list, then the insertion
    // list); null after the last one.
    PriorityNode* successor(const PriorityNode* e) const {
        PriorityNode* n = e->next;
        if (n == main_) return insertion_;
        if (n == insertion_) return nullptr;
        return n;
    }

    // Re-keys every element once, in queue order, with keyOf(element); once
    // inTime() answers false the remaining elements keep their keys. One pass
    // however long it takes, so a clock that stands still cannot hold it.
    template <class KeyOf, class InTime>
    void rekeyAll(KeyOf keyOf, InTime inTime);

    PriorityNode* mainHead() const { return main_; }
    PriorityNode* insertionHead() const { return insertion_; }
    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }
    int count() const { return counter_; }
    const PriorityPolicy& policy() const { return policy_; }

private:
    // True when key a goes strictly before key b.
    bool ahead(float a, float b) const { return policy_.order == PriorityOrder::Falling ? a > b : a < b; }
    void sortIntoInsertionList(PriorityNode* e);
    // The elements in queue order as a chain through `next`, null-ended;
    // both lists are left empty.
    PriorityNode* takeAll();

    PriorityPolicy policy_;
    PriorityNode* main_ = nullptr;
    PriorityNode* insertion_ = nullptr;
    size_t size_ = 0;
    int counter_ = 0;
};

template <class KeyOf, class InTime>
void PriorityList::rekeyAll(KeyOf keyOf, InTime inTime) {
    PriorityNode* e = takeAll();
    bool timeLeft = true;
    while (e) {
        PriorityNode* next = e->next;
        if (timeLeft) timeLeft = inTime();
        if (timeLeft) e->key = keyOf(e);
        insert(e);
        e = next;
    }
}
