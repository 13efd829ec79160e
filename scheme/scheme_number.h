// Numbers: a real and an imaginary part as doubles and an inexact mark.
// Exactness is only the mark that "#i" or an operation sets; exact values
// are held as doubles like any other.
#pragma once

#include <cstdint>
#include <string>

#include "scheme/scheme_ref.h"

class Rational;

class SchemeNumber : public SchemeCollectable {
public:
    static constexpr const char* kTypeName = "Number";
    static constexpr uint32_t kInexactFlag = 1;

    SchemeNumber(int inexact, int value);
    SchemeNumber(int inexact, unsigned value);
    SchemeNumber(int inexact, double re, double im) : real(re), imaginary(im) {
        flags = inexact ? kInexactFlag : 0;
    }
    SchemeNumber(int inexact, const Rational& real, const Rational& imaginary);

    int typeId() const override { return kTypeNumber; }
    const char* typeName() const override { return kTypeName; }

    static void* operator new(std::size_t size);
    static void operator delete(void* cell, std::size_t size);

    double asDouble() const { return real; }
    // The real part truncated toward zero; not-a-number gives 0 and values
    // beyond the range of the result give its nearest end.
    int64_t asInteger() const;
    bool isReal() const { return imaginary == 0.0; }
    bool isExact() const { return (flags & kInexactFlag) == 0; }
    bool isInexact() const { return (flags & kInexactFlag) != 0; }

    // In-place complex arithmetic on doubles; the inexact mark is left as is.
    void add(const SchemeNumber& o) {
        real += o.real;
        imaginary += o.imaginary;
    }
    void subtract(const SchemeNumber& o) {
        real -= o.real;
        imaginary -= o.imaginary;
    }
    void multiply(const SchemeNumber& other);
    void divide(const SchemeNumber& other);

    // Comparisons of the real parts.
    bool equals(const SchemeNumber& o) const { return !(real < o.real) && !(real > o.real); }
    bool notEquals(const SchemeNumber& o) const { return real < o.real || real > o.real; }
    bool lessThan(const SchemeNumber& o) const { return !(real >= o.real); }
    bool greaterThan(const SchemeNumber& o) const { return real > o.real; }
    bool lessOrEqual(const SchemeNumber& o) const { return !(real > o.real); }
    bool greaterOrEqual(const SchemeNumber& o) const { return real >= o.real; }

    // Appends the printed form ("#i" for inexact, "%g" of the parts, "@"
    // before a non-zero imaginary part, "#" before an exponent marker).
    void toString(std::string& out) const;

    // The number operations this dialect does not provide: the empty list.
    static SchemeRef notProvided() { return SchemeRef(); }

    double real = 0;
    double imaginary = 0;
};

class SchemeNumberPtr : public SchemeHeapPtr<SchemeNumber, kTypeNumber> {
public:
    using SchemeHeapPtr::SchemeHeapPtr;
    using SchemeHeapPtr::operator=;
};

// A new exact (inexact when the flag is set) integer Number.
SchemeNumberPtr makeIntegerNumber(int inexact, int value);
SchemeNumberPtr makeNumber(int inexact, double real, double imaginary = 0);
