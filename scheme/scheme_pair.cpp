// Pairs and list access.
#include "scheme/scheme_pair.h"

#include "scheme/cell_pools.h"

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

SchemeRef schemeListRef(SchemeRef list, int n) {
    for (int i = 0; i < n; ++i) {
        if (list.type() != kTypePair) return SchemeRef();
        list = static_cast<SchemePair*>(list.object())->cdr();
    }
    if (list.type() != kTypePair) return SchemeRef();
    return static_cast<SchemePair*>(list.object())->car();
}
