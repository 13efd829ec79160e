// Numbers and their printed form.
#include "scheme/scheme_number.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "scheme/big_integer.h"
#include "scheme/cell_pools.h"

SchemeNumber::SchemeNumber(int inexact, int value) : SchemeNumber(inexact, static_cast<double>(value), 0) {}

SchemeNumber::SchemeNumber(int inexact, unsigned value)
    : SchemeNumber(inexact, static_cast<double>(value), 0) {}

SchemeNumber::SchemeNumber(int inexact, const Rational& re, const Rational& im)
    : SchemeNumber(inexact, re.toDouble(), im.toDouble()) {}

void* SchemeNumber::operator new(std::size_t size) {
    return allocateNumberCell(size);
}

void SchemeNumber::operator delete(void* cell, std::size_t size) {
    releaseNumberCell(cell, size);
}

int64_t SchemeNumber::asInteger() const {
    if (std::isnan(real)) return 0;
    // 2^63 is exactly representable; everything at or beyond it saturates.
    constexpr double kLimit = 9223372036854775808.0;
    if (real >= kLimit) return std::numeric_limits<int64_t>::max();
    if (real <= -kLimit) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(real);
}

void SchemeNumber::multiply(const SchemeNumber& o) {
    double a = real, b = imaginary, c = o.real, d = o.imaginary;
    real = a * c - b * d;
    imaginary = a * d + b * c;
}

void SchemeNumber::divide(const SchemeNumber& o) {
    double a = real, b = imaginary, c = o.real, d = o.imaginary;
    double n = c * c + d * d;
    real = (a * c + b * d) / n;
    imaginary = (b * c - a * d) / n;
}

namespace {

// "%g" with the exponent written in at least three digits (1e+020), the
// form the game's data files were written in, and "#" put before the
// exponent marker so that the reader skips it. Six significant digits as
// "%g" gives them when they read back to the same value; else as many more
// as it takes (at most 17, which always do), so written text reads back to
// what was written: 12482554 is not written as 1.24826e+007.
void appendPart(std::string& out, double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    if (std::isfinite(value)) {
        for (int precision = 7; precision <= 17 && std::strtod(text, nullptr) != value; ++precision)
            std::snprintf(text, sizeof text, "%.*g", precision, value);
    }
    const char* e = std::strpbrk(text, "eE");
    if (!e) {
        out += text;
        return;
    }
    const char* digits = e + 1;
    if (*digits == '+' || *digits == '-') ++digits;
    out.append(text, static_cast<std::size_t>(e - text));
    out += '#';
    out.append(e, static_cast<std::size_t>(digits - e));
    for (std::size_t n = std::strlen(digits); n < 3; ++n) out += '0';
    out += digits;
}
}  // namespace

void SchemeNumber::toString(std::string& out) const {
    if (isInexact()) out += "#i";
    appendPart(out, real);
    if (imaginary != 0) {
        out += '@';
        appendPart(out, imaginary);
    }
}

SchemeNumberPtr makeIntegerNumber(int inexact, int value) {
    return SchemeNumberPtr(new SchemeNumber(inexact, value), SchemeFreshValue{});
}

SchemeNumberPtr makeNumber(int inexact, double real, double imaginary) {
    return SchemeNumberPtr(new SchemeNumber(inexact, real, imaginary), SchemeFreshValue{});
}
