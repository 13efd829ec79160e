// Pairs, the cells of lists.
#pragma once

#include <utility>

#include "scheme/scheme_ref.h"

class SchemePair : public SchemeLinkedCollectable {
public:
    static constexpr const char* kTypeName = "Pair";

    explicit SchemePair(SchemeKernel& kernel) : SchemeLinkedCollectable(kernel) {}
    SchemePair(SchemeKernel& kernel, const SchemeRef& car, const SchemeRef& cdr)
        : SchemeLinkedCollectable(kernel), car_(car), cdr_(cdr) {}
    ~SchemePair() override;

    int typeId() const override { return kTypePair; }
    const char* typeName() const override { return kTypeName; }
    void dropReferences() override;

    static void* operator new(std::size_t size);
    static void operator delete(void* cell, std::size_t size);

    const SchemeRef& car() const { return car_; }
    const SchemeRef& cdr() const { return cdr_; }
    void setCar(const SchemeRef& value) { car_ = value; }
    void setCdr(const SchemeRef& value) { cdr_ = value; }
    void setCar(SchemeRef&& value) { car_ = std::move(value); }
    void setCdr(SchemeRef&& value) { cdr_ = std::move(value); }

private:
    SchemeRef car_;
    SchemeRef cdr_;
};

class SchemePairPtr : public SchemeHeapPtr<SchemePair, kTypePair> {
public:
    using SchemeHeapPtr::SchemeHeapPtr;
    using SchemeHeapPtr::operator=;
    // The car and cdr after the checks of `checkedDeref`.
    SchemeRef car() const { return get()->car(); }
    SchemeRef cdr() const { return get()->cdr(); }
};

// A new pair of two null references.
SchemePairPtr makePair(SchemeKernel& kernel);
SchemePairPtr makePair(SchemeKernel& kernel, const SchemeRef& car, const SchemeRef& cdr);

// True when the cdrs of `list` lead back to a pair already passed: the list
// has no end, and a walk to its end would never stop.
bool schemeListIsCircular(const SchemeRef& list);

// Element n (from 0) of a list, or the null reference when the list is
// shorter (n of 0 or less: the car of the list itself).
SchemeRef schemeListRef(SchemeRef list, int n);
