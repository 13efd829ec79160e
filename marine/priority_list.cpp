// The two sorted circular lists of a priority queue.
#include "marine/priority_list.h"

namespace {

void linkBefore(PriorityNode* e, PriorityNode* at) {
    e->next = at;
    e->prev = at->prev;
    at->prev->next = e;
    at->prev = e;
}

void linkAlone(PriorityNode* e) {
    e->next = e;
    e->prev = e;
}

}  // namespace

void PriorityList::insert(PriorityNode* e) {
    ++size_;
    const bool zeroRule = policy_.zeroKeys != ZeroKeys::Sorted && e->key == 0.0f;
    if (zeroRule) {
        if (insertion_)
            linkBefore(e, insertion_);  // before the head of a circle is its tail
        else
            insertion_ = e, linkAlone(e);
        if (policy_.zeroKeys == ZeroKeys::AppendCountedNoFlush) ++counter_;
        return;
    }
    sortIntoInsertionList(e);
    if (++counter_ >= policy_.flushCount) flush();
}

void PriorityList::sortIntoInsertionList(PriorityNode* e) {
    PriorityNode* head = insertion_;
    if (!head) {
        linkAlone(e);
        insertion_ = e;
        return;
    }
    // Not behind the head: the new head.
    if (!ahead(head->key, e->key)) {
        linkBefore(e, head);
        insertion_ = e;
        return;
    }
    // Not ahead of the tail: the new tail.
    PriorityNode* tail = head->prev;
    if (!ahead(e->key, tail->key)) {
        linkBefore(e, head);
        return;
    }
    // Its place is before the first element that is not ahead of it, that
    // is, after the last one that is. The head is ahead and the tail is not,
    // so both searches stop inside the list; searching from the end nearer
    // in key finds the same place sooner.
    const float fromHead = policy_.order == PriorityOrder::Falling ? head->key - e->key : e->key - head->key;
    const float fromTail = policy_.order == PriorityOrder::Falling ? e->key - tail->key : tail->key - e->key;
    PriorityNode* at;
    if (fromHead <= fromTail) {
        at = head->next;
        while (ahead(at->key, e->key)) at = at->next;
    } else {
        at = tail;
        while (!ahead(at->prev->key, e->key)) at = at->prev;
    }
    linkBefore(e, at);
}

void PriorityList::remove(PriorityNode* e) {
    if (e->next == e) {
        if (main_ == e) main_ = nullptr;
        if (insertion_ == e) insertion_ = nullptr;
    } else {
        e->prev->next = e->next;
        e->next->prev = e->prev;
        if (main_ == e) main_ = e->next;
        if (insertion_ == e) insertion_ = e->next;
    }
    e->next = e->prev = nullptr;
    --size_;
}

void PriorityList::flush() {
    counter_ = 0;
    if (!insertion_) return;
    // Open both circles into null-ended chains and merge them.
    PriorityNode* a = main_;
    PriorityNode* b = insertion_;
    if (a) a->prev->next = nullptr;
    b->prev->next = nullptr;
    const bool mainFirst = policy_.ties == PriorityTies::MainFirst;
    PriorityNode* head = nullptr;
    PriorityNode* tail = nullptr;
    auto append = [&](PriorityNode* e) {
        if (tail)
            tail->next = e, e->prev = tail;
        else
            head = e;
        tail = e;
    };
    while (a && b) {
        PriorityNode* take;
        if (ahead(a->key, b->key))
            take = a;
        else if (ahead(b->key, a->key))
            take = b;
        else
            take = mainFirst ? a : b;
        if (take == a)
            a = a->next;
        else
            b = b->next;
        append(take);
    }
    for (PriorityNode* rest = a ? a : b; rest;) {
        PriorityNode* next = rest->next;
        append(rest);
        rest = next;
    }
    tail->next = head;
    head->prev = tail;
    main_ = head;
    insertion_ = nullptr;
}

PriorityNode* PriorityList::front() const {
    if (!main_) return insertion_;
    if (!insertion_) return main_;
    if (ahead(main_->key, insertion_->key)) return main_;
    if (ahead(insertion_->key, main_->key)) return insertion_;
    return policy_.ties == PriorityTies::MainFirst ? main_ : insertion_;
}

PriorityNode* PriorityList::takeAll() {
    PriorityNode* head = main_ ? main_ : insertion_;
    if (!head) return nullptr;
    if (main_ && insertion_) {
        PriorityNode* mainTail = main_->prev;
        PriorityNode* insertionTail = insertion_->prev;
        mainTail->next = insertion_;
        insertionTail->next = nullptr;
    } else {
        head->prev->next = nullptr;
    }
    main_ = insertion_ = nullptr;
    size_ = 0;
    return head;
}
