// Pairs and list access.
#include "scheme/scheme_pair.h"

#include "scheme/cell_pools.h"

// Builds list cells in pool storage and walks lists through their cdrs. Both makePair forms wrap a
// new cell in a SchemePairPtr, and dropReferences empties a pair that itself lives on.
SchemePair::~SchemePair() {
    cdr_.reset();
    car_.reset();
}

void SchemePair::dropReferences() {
    car_.reset();
    cdr_.reset();
}

void* SchemePair::operator new(std::size_t size) {
    return allocatePairCell(size);
}

void SchemePair::operator delete(void* cell, std::size_t size) {
    releasePairCell(cell, size);
}

SchemePairPtr makePair(SchemeKernel& kernel) {
    return SchemePairPtr(new SchemePair(kernel), SchemeFreshValue{});
}

SchemePairPtr makePair(SchemeKernel& kernel, const SchemeRef& car, const SchemeRef& cdr) {
    return SchemePairPtr(new SchemePair(kernel, car, cdr), SchemeFreshValue{});
}

// Both walkers point at references inside the cells, so the list must not change meanwhile. A pair
// that is its own cdr is found on the first step, with the slow walker still at the start.
bool schemeListIsCircular(const SchemeRef& list) {
    // A second walker at half the speed meets the first only on a cycle.
    const SchemeRef* slow = &list;
    bool moveSlow = false;
    for (const SchemeRef* at = &list; at->typeFlags() == kTypePair;) {
        at = &static_cast<const SchemePair*>(at->object())->cdr();
        if (moveSlow) slow = &static_cast<const SchemePair*>(slow->object())->cdr();
        moveSlow = !moveSlow;
        if (at->typeFlags() == kTypePair && at->object() == slow->object()) return true;
    }
    return false;
}

// For (a b) and n = 2 the loop ends on the empty list, so the second type test is what returns
// null.
SchemeRef schemeListRef(SchemeRef list, int n) {
    for (int i = 0; i < n; ++i) {
        if (list.type() != kTypePair) return SchemeRef();
        list = static_cast<SchemePair*>(list.object())->cdr();
    }
    if (list.type() != kTypePair) return SchemeRef();
    return static_cast<SchemePair*>(list.object())->car();
}
