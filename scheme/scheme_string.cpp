// Strings, identifiers and name comparison.
#include "scheme/scheme_string.h"

SchemeStringPtr makeString(const char* text) {
    return SchemeStringPtr(SchemeRef(new SchemeString(text)));
}

// Keeps zero bytes inside the text, where the overload above stops at the first one.
SchemeStringPtr makeString(const char* bytes, std::size_t length) {
    return SchemeStringPtr(SchemeRef(new SchemeString(bytes, length)));
}

SchemeIdentifierPtr makeIdentifier(const char* name) {
    return SchemeIdentifierPtr(SchemeRef(new SchemeIdentifier(name)));
}

// A null at either level gives an empty name. The conditional has type const char*, so this calls
// the other overload, not itself.
SchemeIdentifierPtr makeIdentifier(const char* const* name) {
    return makeIdentifier(name ? *name : nullptr);
}

SchemeIdentifierPtr makeEmptyIdentifier() {
    return SchemeIdentifierPtr(SchemeRef(new SchemeIdentifier()));
}

namespace {

int lowerAscii(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

}  // namespace

// Neither text may be null. The end needs testing in `a` only: if `b` ends first, the difference
// is already non-zero. "ABC" against "abd" gives -1.
int compareNoCase(const char* a, const char* b) {
    const auto* p = reinterpret_cast<const unsigned char*>(a);
    const auto* q = reinterpret_cast<const unsigned char*>(b);
    for (;; ++p, ++q) {
        int d = lowerAscii(*p) - lowerAscii(*q);
        if (d != 0 || *p == 0) return d;
    }
}

bool compareNamesNoCase(const SchemeRef& ref, const char* text) {
    if (ref.type() != kTypeIdentifier || ref.isImmediate() || !text) return false;
    return compareNoCase(text, static_cast<SchemeIdentifier*>(ref.object())->name()) == 0;
}

// Strings or other heap values with equal contents but separate objects are not the same; only
// identifiers are compared by text.
bool sameIdentifier(const SchemeRef& a, const SchemeRef& b) {
    if (a == b) return true;
    if (a.type() != kTypeIdentifier || b.type() != kTypeIdentifier || a.isImmediate() || b.isImmediate())
        return false;
    return compareNoCase(static_cast<SchemeIdentifier*>(a.object())->name(),
                         static_cast<SchemeIdentifier*>(b.object())->name()) == 0;
}
