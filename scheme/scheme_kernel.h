// The interpreter instance. It owns the list of live linked values (pairs,
// vectors, environments, closures), through which it breaks reference
// cycles when it is destroyed and reports the values that outlive it as
// "Memory leak!".
#pragma once

#include <vector>

#include "scheme/scheme_ref.h"

// The doubly linked list of a kernel's linked values, newest first, between
// two sentinels that are never counted or deleted.
class SchemeLiveList {
public:
    SchemeLiveList();
    ~SchemeLiveList();
    SchemeLiveList(const SchemeLiveList&) = delete;
    SchemeLiveList& operator=(const SchemeLiveList&) = delete;

    // Enters a value right after the head sentinel.
    void insert(SchemeLinkedCollectable* value);
    bool empty() const { return head_.next == &tail_; }
    // The number of values in the list (walks it).
    std::size_t size() const;
    // Holds a reference to every value, lets each drop what it holds, then
    // lets go: every value kept alive only by a cycle is deleted.
    void breakCycles();

private:
    SchemeLinkedCollectable head_;
    SchemeLinkedCollectable tail_;
};

class SchemeKernel {
public:
    SchemeKernel();
    // Breaks the cycles among the kernel's values and reports message 5
    // ("Memory leak!", information) when values are still alive after that.
    ~SchemeKernel();
    SchemeKernel(const SchemeKernel&) = delete;
    SchemeKernel& operator=(const SchemeKernel&) = delete;

    SchemeLiveList& liveValues() { return live_; }

private:
    SchemeLiveList live_;
};
