// Vectors: growable arrays of references. Every index is checked.
#pragma once

#include <cstddef>
#include <vector>

#include "scheme/scheme_ref.h"

class SchemeVector : public SchemeLinkedCollectable {
public:
    static constexpr const char* kTypeName = "Vector";

    explicit SchemeVector(SchemeKernel& kernel) : SchemeLinkedCollectable(kernel) {}
    SchemeVector(SchemeKernel& kernel, std::size_t n, const SchemeRef& fill)
        : SchemeLinkedCollectable(kernel), elements_(n, fill) {}

    int typeId() const override { return kTypeVector; }
    const char* typeName() const override { return kTypeName; }
    void dropReferences() override;

    std::size_t size() const { return elements_.size(); }
    // Element i, or the null reference when i is outside the vector.
    SchemeRef ref(long i) const;
    // Replaces element i; false (nothing changed) when i is outside.
    bool set(long i, const SchemeRef& value);
    void append(SchemeRef value) { elements_.push_back(std::move(value)); }
    const std::vector<SchemeRef>& elements() const { return elements_; }

private:
    std::vector<SchemeRef> elements_;
};

class SchemeVectorPtr : public SchemeHeapPtr<SchemeVector, kTypeVector> {
public:
    using SchemeHeapPtr::SchemeHeapPtr;
    using SchemeHeapPtr::operator=;
};

SchemeVectorPtr makeVector(SchemeKernel& kernel, std::size_t n = 0, const SchemeRef& fill = SchemeRef());

// Constructs n copies of `value` in raw storage from `destination` on and
// returns the place after the last one.
SchemeRef* fillSchemeRefs(SchemeRef* destination, std::size_t n, const SchemeRef& value);
