// Arbitrary-precision integers and rationals of the number reader.
#include "scheme/big_integer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

// Does exact arithmetic on signed whole numbers and fractions, and turns them into decimal text or
// the nearest double. A number is a sign and a row of 16-bit digits, lowest first, with no zero
// digit on top and no negative zero; operations that could break this end in normalize().
// Addition, multiplication, shifting and division are the ground layer, on which powers of ten,
// the greatest common divisor, conversion to double and the reduction of fractions are built.
// Errors are reported to the replaceable handler and then thrown.
BigNumErrorHandler bigNumErrorHandler = defaultBigNumErrorHandler;

void defaultBigNumErrorHandler(const char* kind, const char* message) {
    std::fprintf(stderr, "%s Error: %s\n", kind, message);
}

namespace {

constexpr uint32_t kBase = 65536;
// Half the largest double: a running value this large cannot be doubled.
constexpr uint64_t kExactDoubleLimit = uint64_t{1} << 53;

// A handler that returns does not resume the operation, because the throw follows. Code after a
// failed check may therefore count on the check having held. A null handler skips the report only.
[[noreturn]] void fail(const char* kind, const char* message) {
    if (bigNumErrorHandler) bigNumErrorHandler(kind, message);
    throw BigNumError{kind, message};
}

// Shifts until the high bit is set: 0x00ff gives 8. The digit must not be 0, or the loop would
// never end; callers pass the top digit of a normalised number.
int countLeadingZeros16(uint16_t d) {
    int n = 0;
    while (d < 0x8000) {
        d = static_cast<uint16_t>(d << 1);
        ++n;
    }
    return n;
}

}  // namespace

void Integer::checkLength(std::size_t digits) {
    if (digits > kMaxDigits) fail("Integer", "Requested length out of range");
}

// compareMagnitudes() trusts the length and bitLength() the top digit, so zero digits left on top
// would make both wrong. Clearing the sign keeps zero in a single form.
void Integer::normalize() {
    while (!rep_.digits.empty() && rep_.digits.back() == 0) rep_.digits.pop_back();
    if (rep_.digits.empty()) rep_.negative = false;
}

// The value is widened before it is negated, because the magnitude of the smallest int,
// 2147483648, does not fit an int.
Integer::Integer(int value) {
    *this = fromUnsigned(value < 0 ? uint64_t{0} - static_cast<uint64_t>(static_cast<int64_t>(value))
                                   : static_cast<uint64_t>(value),
                         value < 0);
}

// Splits off 16 bits at a time: 70000 becomes the digits 4464 and 1. Zero gets no digits at all
// and so loses its sign.
Integer Integer::fromUnsigned(uint64_t magnitude, bool negative) {
    Integer r;
    while (magnitude) {
        r.rep_.digits.push_back(static_cast<char16_t>(magnitude & 0xffff));
        magnitude >>= 16;
    }
    r.rep_.negative = negative && !r.rep_.digits.empty();
    return r;
}

// Reads at most the four lowest digits, so a longer number is cut to its low 64 bits. Callers test
// fitsU64() first or, as roundedQuotient() does, see to it that the number is short enough.
uint64_t Integer::magnitudeU64() const {
    uint64_t v = 0;
    for (std::size_t i = std::min<std::size_t>(rep_.digits.size(), 4); i-- > 0;)
        v = (v << 16) | rep_.digits[i];
    return v;
}

// For 65536, digits 0 and 1, this is 2 * 16 - 15 = 17.
std::size_t Integer::bitLength() const {
    if (rep_.digits.empty()) return 0;
    return rep_.digits.size() * 16 - static_cast<std::size_t>(countLeadingZeros16(rep_.digits.back()));
}

// Works in place on the magnitude and ignores the sign. Appending a decimal 3 to 12 is factor 10
// and addend 3, giving 123. Zero has no digits to multiply, so there the addend alone becomes the
// number.
void Integer::multiplyAdd(uint32_t factor, uint32_t addend) {
    // A digit times a 32-bit factor plus a carry below 2^32 fits 64 bits.
    uint64_t carry = addend;
    for (char16_t& d : rep_.digits) {
        const uint64_t t = static_cast<uint64_t>(d) * factor + carry;
        d = static_cast<char16_t>(t & 0xffff);
        carry = t >> 16;
    }
    // The carry left over can fill 32 bits, so up to two digits are added, each after a length
    // check.
    while (carry) {
        checkLength(rep_.digits.size() + 1);
        rep_.digits.push_back(static_cast<char16_t>(carry & 0xffff));
        carry >>= 16;
    }
    normalize();
}

// Divides a copy by 10000 again and again, writing four decimals a round, lowest first, and
// reverses the text at the end. For 120005 the first round leaves 12 and writes 5, 0, 0, 0; the
// second writes 2, 1. The zeros inside a group must be written as long as higher digits remain.
std::string Integer::toDecimal() const {
    if (isZero()) return "0";
    std::vector<uint16_t> work(rep_.digits.begin(), rep_.digits.end());
    std::string out;
    while (!work.empty()) {
        uint32_t rem = 0;
        for (std::size_t i = work.size(); i-- > 0;) {
            uint32_t cur = (rem << 16) | work[i];
            work[i] = static_cast<uint16_t>(cur / 10000);
            rem = cur % 10000;
        }
        while (!work.empty() && work.back() == 0) work.pop_back();
        for (int k = 0; k < 4; ++k) {
            out.push_back(static_cast<char>('0' + rem % 10));
            rem /= 10;
            if (work.empty() && rem == 0) break;
        }
    }
    while (out.size() > 1 && out.back() == '0') out.pop_back();
    if (rep_.negative) out.push_back('-');
    std::reverse(out.begin(), out.end());
    return out;
}

int compareMagnitudes(const Integer& x, const Integer& y) {
    if (x.length() != y.length()) return x.length() < y.length() ? -1 : 1;
    for (std::size_t i = x.length(); i-- > 0;) {
        if (x.digit(i) != y.digit(i)) return x.digit(i) < y.digit(i) ? -1 : 1;
    }
    return 0;
}

// The flags flip the operands' signs, so a true negateY makes this x - y without a copy. Equal
// signs add the magnitudes; otherwise the smaller is taken from the larger, whose sign the result
// gets: 5 and -8 give 8 - 5 = 3, negative.
Integer integerAdd(const Integer& x, bool negateX, const Integer& y, bool negateY) {
    bool xNeg = x.isNegative() != negateX && !x.isZero();
    bool yNeg = y.isNegative() != negateY && !y.isZero();
    Integer r;
    if (xNeg == yNeg) {
        std::size_t n = std::max(x.length(), y.length()) + 1;
        Integer::checkLength(n);
        r.rep_.digits.resize(n);
        uint32_t carry = 0;
        // The result is one digit longer than the longer operand to catch the last carry. The loop
        // needs digit() to give 0 above an operand's top.
        for (std::size_t i = 0; i < n; ++i) {
            uint32_t t = static_cast<uint32_t>(x.digit(i)) + y.digit(i) + carry;
            r.rep_.digits[i] = static_cast<char16_t>(t & 0xffff);
            carry = t >> 16;
        }
        r.rep_.negative = xNeg;
    } else {
        int cmp = compareMagnitudes(x, y);
        if (cmp == 0) return r;
        const Integer& big = cmp > 0 ? x : y;
        const Integer& small = cmp > 0 ? y : x;
        r.rep_.digits.resize(big.length());
        int32_t borrow = 0;
        for (std::size_t i = 0; i < big.length(); ++i) {
            // For 65536 - 1 the low digit is 0 - 1 = -1, which becomes 65535 with a borrow; the
            // top digit is then 1 - 0 - 1 = 0 and normalize() drops it.
            int32_t t = static_cast<int32_t>(big.digit(i)) - small.digit(i) - borrow;
            borrow = t < 0;
            if (t < 0) t += static_cast<int32_t>(kBase);
            r.rep_.digits[i] = static_cast<char16_t>(t);
        }
        r.rep_.negative = cmp > 0 ? xNeg : yNeg;
    }
    r.normalize();
    return r;
}

Integer integerMultiply(const Integer& x, const Integer& y) {
    Integer r;
    if (x.isZero() || y.isZero()) return r;
    std::size_t n = x.length() + y.length();
    Integer::checkLength(n);
    std::vector<uint32_t> acc(n, 0);
    for (std::size_t i = 0; i < x.length(); ++i) {
        uint32_t carry = 0;
        uint32_t xi = x.digit(i);
        for (std::size_t j = 0; j < y.length(); ++j) {
            // The largest case, 65535 * 65535 + 65535 + 65535, is 4294967295, so the carry always
            // fits 16 bits.
            uint64_t t = static_cast<uint64_t>(xi) * y.digit(j) + acc[i + j] + carry;
            acc[i + j] = static_cast<uint32_t>(t & 0xffff);
            carry = static_cast<uint32_t>(t >> 16);
        }
        // Earlier rows end below this slot, so it still holds 0 and the sum is a single digit.
        acc[i + y.length()] += carry;
    }
    r.rep_.digits.resize(n);
    for (std::size_t i = 0; i < n; ++i) r.rep_.digits[i] = static_cast<char16_t>(acc[i]);
    r.rep_.negative = x.isNegative() != y.isNegative();
    r.normalize();
    return r;
}

Integer integerNegate(const Integer& x) {
    Integer r = x;
    r.rep_.negative = !x.rep_.negative;
    r.normalize();
    return r;
}

// Positive bits multiply by a power of two, negative ones drop low bits of the magnitude. The
// result therefore rounds towards zero: -5 shifted by -1 is -2, not -3. A shift of 20 is one whole
// digit and 4 bits.
Integer integerShift(const Integer& x, long bits) {
    Integer r;
    if (x.isZero() || bits == 0) return x;
    if (bits > 0) {
        std::size_t whole = static_cast<std::size_t>(bits / 16);
        int part = static_cast<int>(bits % 16);
        Integer::checkLength(x.length() + whole + 1);
        r.rep_.digits.assign(whole, 0);
        uint32_t carry = 0;
        for (std::size_t i = 0; i < x.length(); ++i) {
            uint32_t t = (static_cast<uint32_t>(x.digit(i)) << part) | carry;
            r.rep_.digits.push_back(static_cast<char16_t>(t & 0xffff));
            carry = t >> 16;
        }
        r.rep_.digits.push_back(static_cast<char16_t>(carry));
    } else {
        std::size_t whole = static_cast<std::size_t>(-bits / 16);
        int part = static_cast<int>(-bits % 16);
        if (whole >= x.length()) return r;
        for (std::size_t i = whole; i < x.length(); ++i) {
            // Two neighbouring digits are joined so that the low bits of the upper one move into
            // the lower. For the top digit, digit(i + 1) lies past the end and has to read as 0.
            uint32_t t = (static_cast<uint32_t>(x.digit(i + 1)) << 16 | x.digit(i)) >> part;
            r.rep_.digits.push_back(static_cast<char16_t>(t & 0xffff));
        }
    }
    r.rep_.negative = x.rep_.negative;
    r.normalize();
    return r;
}

// Rounds the quotient towards zero and gives the remainder the sign of x: -7 by 2 is -3, remainder
// -1. The results are assigned only after the last use of x and y, so they may be the same objects
// as the operands.
void integerDivide(const Integer& x, const Integer& y, Integer& quotient, Integer& remainder) {
    if (y.isZero()) fail("Integer", "attempted division by zero");
    bool qNeg = x.isNegative() != y.isNegative();
    int cmp = compareMagnitudes(x, y);
    if (cmp < 0) {
        Integer r = x;
        quotient = Integer();
        remainder = std::move(r);
        return;
    }
    if (cmp == 0) {
        quotient = Integer(qNeg ? -1 : 1);
        remainder = Integer();
        return;
    }
    Integer q;
    Integer r;
    if (x.fitsU64() && y.fitsU64()) {
        uint64_t a = x.magnitudeU64();
        uint64_t b = y.magnitudeU64();
        q = Integer::fromUnsigned(a / b, qNeg);
        r = Integer::fromUnsigned(a % b, x.isNegative());
    } else if (y.length() == 1) {
        uint32_t d = y.digit(0);
        q.rep_.digits.resize(x.length());
        uint32_t rem = 0;
        // The remainder stays below d, so joined with the next digit it fits 32 bits, and each
        // quotient digit fits 16.
        for (std::size_t i = x.length(); i-- > 0;) {
            uint32_t cur = (rem << 16) | x.digit(i);
            q.rep_.digits[i] = static_cast<char16_t>(cur / d);
            rem = cur % d;
        }
        q.rep_.negative = qNeg;
        q.normalize();
        r = Integer::fromUnsigned(rem, x.isNegative());
    } else {
        // Long division on 16-bit digits (Knuth's algorithm D), with both
        // operands shifted so that the divisor's top digit has its high bit.
        std::size_t n = y.length();
        // The divisor has at least two digits here, which the use of v[n - 2] below requires, and
        // x is the larger, so m cannot wrap.
        std::size_t m = x.length() - n;
        // Scaling both operands by 2^s leaves the quotient as it is but multiplies the remainder,
        // which is shifted back at the end.
        int s = countLeadingZeros16(y.digit(n - 1));
        std::vector<uint32_t> u(x.length() + 1, 0);
        std::vector<uint32_t> v(n, 0);
        for (std::size_t i = 0; i < n; ++i) {
            uint32_t t = (static_cast<uint32_t>(y.digit(i)) << s) | (i ? y.digit(i - 1) >> (16 - s) : 0);
            v[i] = t & 0xffff;
        }
        for (std::size_t i = 0; i <= x.length(); ++i) {
            uint32_t t = (static_cast<uint32_t>(x.digit(i)) << s) | (i ? x.digit(i - 1) >> (16 - s) : 0);
            u[i] = t & 0xffff;
        }
        if (s == 0) u[x.length()] = 0;
        q.rep_.digits.assign(m + 1, 0);
        // Each pass fixes one quotient digit, highest first: estimate it from the leading digits,
        // subtract that multiple of the divisor from u, and correct if it was too much.
        for (std::size_t j = m + 1; j-- > 0;) {
            uint64_t num = (static_cast<uint64_t>(u[j + n]) << 16) | u[j + n - 1];
            uint64_t qhat = num / v[n - 1];
            uint64_t rhat = num % v[n - 1];
            // The divisor's second digit lowers an estimate that is too high. With both top digits
            // 0x8000 and a 0 following in u, qhat starts at 65536 and first drops to 65535 with
            // rhat 0x8000. Once rhat reaches 65536 the second test can no longer hold.
            while (qhat >= kBase || qhat * v[n - 2] > ((rhat << 16) | u[j + n - 2])) {
                --qhat;
                rhat += v[n - 1];
                if (rhat >= kBase) break;
            }
            int64_t borrow = 0;
            uint64_t carry = 0;
            for (std::size_t i = 0; i < n; ++i) {
                uint64_t p = qhat * v[i] + carry;
                carry = p >> 16;
                int64_t t = static_cast<int64_t>(u[i + j]) - static_cast<int64_t>(p & 0xffff) - borrow;
                borrow = t < 0;
                u[i + j] = static_cast<uint32_t>(t & 0xffff);
            }
            int64_t t = static_cast<int64_t>(u[j + n]) - static_cast<int64_t>(carry) - borrow;
            u[j + n] = static_cast<uint32_t>(t & 0xffff);
            // A negative top means qhat was still one too large. Adding the divisor back once
            // repairs u, and the mask discards the carry that cancels the borrow.
            if (t < 0) {
                --qhat;
                uint32_t c = 0;
                for (std::size_t i = 0; i < n; ++i) {
                    uint32_t sum = u[i + j] + v[i] + c;
                    u[i + j] = sum & 0xffff;
                    c = sum >> 16;
                }
                u[j + n] = (u[j + n] + c) & 0xffff;
            }
            q.rep_.digits[j] = static_cast<char16_t>(qhat);
        }
        q.rep_.negative = qNeg;
        q.normalize();
        // What is left in the low n digits of u is the scaled remainder.
        r.rep_.digits.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            uint32_t t = (u[i] >> s) | (s ? (u[i + 1] << (16 - s)) & 0xffff : 0);
            r.rep_.digits[i] = static_cast<char16_t>(t & 0xffff);
        }
        r.rep_.negative = x.isNegative();
        r.normalize();
    }
    quotient = std::move(q);
    remainder = std::move(r);
}

Integer integerQuotient(const Integer& x, const Integer& y) {
    Integer q;
    Integer r;
    integerDivide(x, y, q, r);
    return q;
}

// The result is never negative, and with one operand zero it is the magnitude of the other. Once
// both values fit 64 bits, plain machine remainders finish: 48 and 18 go to 18 and 12, 12 and 6,
// then 6 and 0, giving 6.
Integer integerGcd(const Integer& x, const Integer& y) {
    // Euclid's remainders: one long division per step keeps even integers
    // of many thousand digits quick.
    Integer a = x.isNegative() ? integerNegate(x) : x;
    Integer b = y.isNegative() ? integerNegate(y) : y;
    while (!b.isZero()) {
        if (a.fitsU64() && b.fitsU64()) {
            uint64_t p = a.magnitudeU64();
            uint64_t q = b.magnitudeU64();
            while (q) {
                uint64_t t = p % q;
                p = q;
                q = t;
            }
            return Integer::fromUnsigned(p);
        }
        Integer quotient;
        Integer remainder;
        integerDivide(a, b, quotient, remainder);
        a = std::move(b);
        b = remainder.isNegative() ? integerNegate(remainder) : std::move(remainder);
    }
    return a;
}

// Dividing by 1 reuses the rounding of ratio(), so a large integer goes to the nearest double and
// one beyond the range to infinity.
double integerToDouble(const Integer& x) {
    return ratio(x, Integer(1));
}

Integer integerPowerOfTen(long exponent) {
    // 10^e has about e·log2(10) bits: refuse at once what cannot fit rather
    // than growing towards it.
    if (exponent < 0) exponent = 0;
    if (static_cast<double>(exponent) * 3.3219280948873623 / 16.0 >
        static_cast<double>(Integer::kMaxDigits)) {
        fail("Integer", "Requested length out of range");
    }
    // Repeated squaring: 13 is 8 + 4 + 1, so the result collects 10^1, 10^4 and 10^8. The base is
    // not squared after the last bit, since that unused square could exceed the length limit by
    // itself.
    Integer result(1);
    Integer base(10);
    while (exponent > 0) {
        if (exponent & 1) result = integerMultiply(result, base);
        exponent >>= 1;
        if (exponent) base = integerMultiply(base, base);
    }
    return result;
}

namespace {

// |numerator| / |denominator| (neither zero) rounded to the nearest double,
// ties to even, as a correct reader of decimal text rounds: a quotient of
// 62 to 64 bits and whether anything was left over decide the rounding, so
// the text the writer gives for a double reads back to that double.
double roundedQuotient(const Integer& numerator, const Integer& denominator) {
    Integer n = numerator;
    Integer d = denominator;
    if (n.isNegative()) n = integerNegate(n);
    if (d.isNegative()) d = integerNegate(d);
    const long spread = static_cast<long>(n.bitLength()) - static_cast<long>(d.bitLength());
    if (spread > 1100) return HUGE_VAL;  // beyond the largest double
    if (spread < -1200) return 0.0;      // below half the smallest
    // This makes the operands' lengths differ by 63 bits, so the quotient has 63 or 64 and fits q.
    // For 2^60 / 3 the spread is 59 and the shift 4; q is 2^64 / 3 rounded down, and the remainder
    // makes it sticky.
    const long shift = 63 - spread;
    if (shift >= 0) {
        n = integerShift(n, shift);
    } else {
        d = integerShift(d, -shift);
    }
    Integer quotient;
    Integer remainder;
    integerDivide(n, d, quotient, remainder);
    uint64_t q = quotient.magnitudeU64();
    const bool sticky = !remainder.isZero();
    const int bits = static_cast<int>(quotient.bitLength());
    // The value is q · 2^-shift; its leading bit has the exponent below.
    const long leading = bits - 1 - shift;
    int kept = 53;
    // A subnormal has fewer bits: a leading exponent of -1030 keeps 45. Rounding straight to that
    // width matters, because ldexp() would otherwise round a second time.
    if (leading < -1022) kept = static_cast<int>(53 - (-1022 - leading));  // a subnormal
    if (kept < 0) return 0.0;
    const int drop = bits - kept;
    if (drop <= 0) return std::ldexp(static_cast<double>(q), static_cast<int>(-shift));
    // With kept at 0, drop can be 64, and shifting a 64-bit value by 64 is undefined, hence the
    // separate cases.
    const uint64_t rest = drop >= 64 ? q : q & ((uint64_t{1} << drop) - 1);
    uint64_t keptBits = drop >= 64 ? 0 : q >> drop;
    const uint64_t half = uint64_t{1} << (drop - 1);
    // Exactly half with a remainder lies above the middle and goes up; a true tie goes up only
    // from an odd value. A carry to 2^53 is still exact as a double.
    if (rest > half || (rest == half && (sticky || (keptBits & 1)))) ++keptBits;
    q = keptBits;
    return std::ldexp(static_cast<double>(q), static_cast<int>(drop - shift));
}

}  // namespace

// The magnitudes are divided and the sign is put on last, so rounding is the same for both signs.
// A zero numerator gives plain 0.0.
double ratio(const Integer& numerator, const Integer& denominator) {
    if (denominator.isZero()) fail("Integer", "attempted division by zero");
    if (numerator.isZero()) return 0.0;
    const bool negative = numerator.isNegative() != denominator.isNegative();
    double v;
    if (numerator.fitsU64() && denominator.fitsU64() && numerator.magnitudeU64() < kExactDoubleLimit &&
        denominator.magnitudeU64() < kExactDoubleLimit) {
        // Both exact as doubles: one division rounds once, correctly.
        v = static_cast<double>(numerator.magnitudeU64()) / static_cast<double>(denominator.magnitudeU64());
    } else {
        v = roundedQuotient(numerator, denominator);
    }
    return negative ? -v : v;
}

// Brings the fraction to lowest terms with a positive denominator: 6 / -4 becomes -6 / 4 and then
// -3 / 2. For a zero numerator the common divisor is the denominator itself, so 0 / 5 becomes 0 /
// 1.
void Rational::normalize() {
    if (denominator.isZero()) fail("Rational", "Zero denominator.");
    if (denominator.isNegative()) {
        numerator = integerNegate(numerator);
        denominator = integerNegate(denominator);
    }
    if (denominator.fitsU64() && denominator.magnitudeU64() == 1) return;
    Integer g = integerGcd(numerator, denominator);
    if (g.fitsU64() && g.magnitudeU64() == 1) return;
    numerator = integerQuotient(numerator, g);
    denominator = integerQuotient(denominator, g);
}
