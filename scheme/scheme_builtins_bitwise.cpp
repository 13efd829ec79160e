// The two bitwise builtins of the patch installer's interpreter. Numbers
// are doubles, so each part is cut to a 32-bit word, combined, and read
// back as an unsigned value: (bitwise-or -1 0) is 4294967295.
#include <cmath>
#include <cstdint>
#include <limits>

#include "scheme/scheme_builtins.h"
#include "scheme/scheme_kernel.h"
#include "scheme/scheme_messages.h"
#include "scheme/scheme_number.h"

namespace schemebuiltins {

namespace {

// A part truncated toward zero and wrapped into 32 bits; not-a-number gives
// 0, and values beyond 64 bits saturate before the wrap (never undefined).
uint32_t word32(double part) {
    if (std::isnan(part)) return 0;
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    int64_t whole = part >= kLimit    ? std::numeric_limits<int64_t>::max()
                    : part <= -kLimit ? std::numeric_limits<int64_t>::min()
                                      : static_cast<int64_t>(part);
    return static_cast<uint32_t>(static_cast<uint64_t>(whole));
}

const SchemeNumber* numberOf(const SchemeRef& ref) {
    return static_cast<const SchemeNumber*>(ref.object());
}

template <class Combine>
SchemeRef bitwise(SchemeKernel& kernel, const Values& values, const char* name, Combine combine) {
    if (values.size() == 2 && hasType(values[1], kTypeNumber)) return values[1];
    SchemeNumberPtr result = makeIntegerNumber(0, 0);
    SchemeNumber* number = result.get();
    for (std::size_t i = 1; i < values.size(); ++i) {
        if (!hasType(values[i], kTypeNumber)) {
            evalError(kernel, kEvalNonTypeArgument, "Number", name);
            continue;
        }
        const SchemeNumber* argument = numberOf(values[i]);
        if (i == 1) {
            number->real = argument->real;
            number->imaginary = argument->imaginary;
            number->flags = argument->flags;
            continue;
        }
        number->real = combine(word32(number->real), word32(argument->real));
        number->imaginary = combine(word32(number->imaginary), word32(argument->imaginary));
    }
    return result;
}

}  // namespace

SchemeRef bitwiseOr(SchemeKernel& kernel, const Values& values) {
    return bitwise(kernel, values, "bitwise-or", [](uint32_t a, uint32_t b) { return a | b; });
}

SchemeRef bitwiseAnd(SchemeKernel& kernel, const Values& values) {
    return bitwise(kernel, values, "bitwise-and", [](uint32_t a, uint32_t b) { return a & b; });
}

}  // namespace schemebuiltins
