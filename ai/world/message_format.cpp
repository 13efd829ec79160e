// The safe filling of message texts.
#include "ai/world/message_format.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

constexpr int kMaxDigits = 3;

// (strchr finds the terminator too: the end of the text is no conversion.)
bool isIntegerConversion(char c) {
    return c != '\0' && std::strchr("diuoxX", c) != nullptr;
}
bool isFloatConversion(char c) {
    return c != '\0' && std::strchr("fFeEgGaA", c) != nullptr;
}

// Up to kMaxDigits decimal digits at `p`; false when there are more.
bool skipDigits(const char*& p) {
    // The digit limit bounds the output: a width or precision can reach 999 at most, so a text
    // cannot ask for a huge result. "1000" fails at its fourth digit, and no digits at all are
    // fine.
    int n = 0;
    while (*p >= '0' && *p <= '9') {
        ++p;
        if (++n > kMaxDigits) return false;
    }
    return true;
}

// Converting a double that does not fit the integer type is undefined in C++, so NaN and both ends
// of the range are settled before the cast.
int64_t clampedInteger(double value) {
    if (std::isnan(value)) return 0;
    // As a double this constant rounds up to 2 to the power 63, the first value that no longer
    // fits, hence >= and not >.
    if (value >= 9223372036854775807.0) return INT64_MAX;
    if (value <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(value);
}

}  // namespace

// Reads flags, width, precision, length modifiers and conversion character in that order. For
// "%-5.1lf!" the spec becomes "-5.1", the conversion 'f', and the result points at "!". On null
// the conversion is untouched, but the spec may already have been overwritten.
const char* parseMessageConversion(const char* start, char& conversion, std::string& spec) {
    const char* p = start + 1;
    const char* specStart = p;
    while (*p && std::strchr("-+ #0", *p)) ++p;
    if (!skipDigits(p)) return nullptr;
    if (*p == '.') {
        ++p;
        if (!skipDigits(p)) return nullptr;
    }
    // The spec is cut off before the length modifiers, because `appendMessageNumber` chooses the
    // modifier that fits the argument it really passes.
    spec.assign(specStart, p);
    while (*p && std::strchr("hlLqjzt", *p)) ++p;
    // This also refuses '*', "%s", "%n" and a text that ends in the middle of a conversion.
    if (!isIntegerConversion(*p) && !isFloatConversion(*p)) return nullptr;
    conversion = *p;
    return p + 1;
}

namespace {

// Prints one argument through a format built here from checked parts,
// never taken from data.
template <class Arg>
void appendPrinted(std::string& out, const std::string& format, Arg arg) {
    // The first call only measures, the second prints. The string grows by one extra character for
    // the terminator that snprintf writes, and the last resize drops it again.
    const int length = std::snprintf(nullptr, 0, format.c_str(), arg);
    if (length <= 0) return;
    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(length) + 1);
    std::snprintf(out.data() + start, static_cast<size_t>(length) + 1, format.c_str(), arg);
    out.resize(start + static_cast<size_t>(length));
}

}  // namespace

bool isFloatMessageConversion(char conversion) {
    return isFloatConversion(conversion);
}

// With spec "03", conversion 'd' and value 7.9 the format is "%03lld" and the output "007".
void appendMessageNumber(std::string& out, const std::string& spec, char conversion, double value) {
    if (isFloatConversion(conversion)) {
        appendPrinted(out, "%" + spec + conversion, value);
        return;
    }
    const int64_t n = clampedInteger(value);
    const std::string format = "%" + spec + "ll" + conversion;
    // The unsigned conversions get the same 64 bits reinterpreted, so -1 printed with 'x' gives
    // sixteen f's.
    if (conversion == 'd' || conversion == 'i')
        appendPrinted(out, format, static_cast<long long>(n));
    else
        appendPrinted(out, format, static_cast<unsigned long long>(static_cast<uint64_t>(n)));
}

// "%%" is settled here, so the callback sees every other percent sign, including one at the very
// end of the text. The callback must return a position after its percent sign, or the loop would
// not advance. On false, `out` keeps what was written so far.
bool walkMessageText(const char* text, std::string& out,
                     const std::function<const char*(const char* percent, std::string& out)>& atPercent) {
    if (!text) return true;
    for (const char* p = text; *p;) {
        if (*p != '%') {
            out += *p++;
        } else if (p[1] == '%') {
            out += '%';
            p += 2;
        } else if (!(p = atPercent(p, out))) {
            return false;
        }
    }
    return true;
}

std::string formatMessage(const char* text, double value) {
    std::string out;
    bool filled = false;
    walkMessageText(text, out, [&](const char* p, std::string& o) {
        char conversion = 0;
        std::string spec;
        // Once a number is filled in, later conversions are not even parsed: "%d of %d" with 3
        // gives "3 of %d".
        const char* end = filled ? nullptr : parseMessageConversion(p, conversion, spec);
        if (!end) {
            // Only the percent sign is written and the walk goes on right behind it, so the rest
            // of the unfilled conversion is copied as ordinary characters.
            o += '%';
            return p + 1;
        }
        appendMessageNumber(o, spec, conversion, value);
        filled = true;
        return end;
    });
    return out;
}
