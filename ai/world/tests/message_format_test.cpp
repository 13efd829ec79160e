// Message texts filled with a number without ever being used as formats.
#include "ai/world/message_format.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(MessageFormat, FillsTheFirstNumericConversionAndWritesTheRestLiterally) {
    struct Case {
        const char* text;
        double value;
        const char* expected;
    };
    const Case cases[] = {
        {"You came %d.", 3, "You came 3."},
        {"Cargo damaged by %.0f%%", 37, "Cargo damaged by 37%"},
        {"Integrity %d%%", 99.9, "Integrity 99%"},
        {"Fine: %8.2f roubles", 12.5, "Fine:    12.50 roubles"},
        {"%ld and %lld and %hd", -7, "-7 and %lld and %hd"},
        {"%x", 255, "ff"},
        {"%05u", 42, "00042"},
        {"%g", 0.5, "0.5"},
        // Conversions that would read or write memory are written as they stand.
        {"%n%s %p %c %*d %d", 5, "%n%s %p %c %*d 5"},
        {"%s then %d", 1, "%s then 1"},
        {"no conversion", 1, "no conversion"},
        {"trailing %", 1, "trailing %"},
        // Widths and precisions beyond three digits are not filled.
        {"%1000d|%d", 4, "%1000d|4"},
        {"%.9999f|%.1f", 2, "%.9999f|2.0"},
        // Integer conversions of values outside their range saturate.
        {"%d", 1e300, "9223372036854775807"},
        {"%d", -1e300, "-9223372036854775808"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatMessage(c.text, c.value), c.expected) << c.text;
    EXPECT_EQ(formatMessage(nullptr, 1), "");
}

TEST(MessageFormat, NotANumberInAnIntegerConversionIsZero) {
    EXPECT_EQ(formatMessage("%d", std::nan("")), "0");
}

}  // namespace
