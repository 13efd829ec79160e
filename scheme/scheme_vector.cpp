// Vectors.
#include "scheme/scheme_vector.h"

#include <new>

// Keeps a vector's element access within bounds, wraps newly allocated vectors in typed references
// and copies a reference into raw storage; dropping the references empties the elements in place,
// so the vector keeps its length.
void SchemeVector::dropReferences() {
    for (SchemeRef& element : elements_) element.reset();
}

SchemeRef SchemeVector::ref(long i) const {
    if (i < 0 || static_cast<std::size_t>(i) >= elements_.size()) return SchemeRef();
    return elements_[static_cast<std::size_t>(i)];
}

bool SchemeVector::set(long i, const SchemeRef& value) {
    if (i < 0 || static_cast<std::size_t>(i) >= elements_.size()) return false;
    elements_[static_cast<std::size_t>(i)] = value;
    return true;
}

SchemeVectorPtr makeVector(SchemeKernel& kernel, std::size_t n, const SchemeRef& fill) {
    return SchemeVectorPtr(SchemeRef(new SchemeVector(kernel, n, fill)));
}

SchemeRef* fillSchemeRefs(SchemeRef* destination, std::size_t n, const SchemeRef& value) {
    // Placement new is needed because raw storage holds no live SchemeRef that an assignment could
    // replace.
    for (std::size_t i = 0; i < n; ++i) ::new (static_cast<void*>(destination + i)) SchemeRef(value);
    return destination + n;
}
