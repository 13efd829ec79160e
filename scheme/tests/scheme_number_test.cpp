// Numbers: conversions, complex arithmetic, comparisons, printed forms; and
// the writer's forms of the values without a readable one.
#include "scheme/scheme_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "scheme/big_integer.h"
#include "scheme/scheme_environment.h"
#include "scheme/scheme_string.h"
#include "scheme_test_support.h"

namespace {

// Checks numbers kept as two doubles with an inexact mark, then the writer's output for values
// that have no readable form, then name comparison. The helper prints through toString, so its
// results lack the blanks the writer puts around atoms; the writer tests need a kernel and go
// through schemetest::written. Constructors take the mark first, while the helper takes it last so
// that plain exact reals need one argument.
std::string text(double re, double im = 0, int inexact = 0) {
    std::string out;
    SchemeNumber(inexact, re, im).toString(out);
    return out;
}

// Fractions are cut toward zero, so -2.9 gives -2. Values outside the int64_t range are clamped
// and NaN gives 0, because a plain cast of such doubles is undefined in C++.
TEST(SchemeNumber, AsIntegerTruncatesAndSaturates) {
    const struct {
        double value;
        int64_t expected;
    } cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {0.0, 0},
        {1e300, std::numeric_limits<int64_t>::max()},
        {-1e300, std::numeric_limits<int64_t>::min()},
        {HUGE_VAL, std::numeric_limits<int64_t>::max()},
        {std::nan(""), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(SchemeNumber(0, c.value, 0).asInteger(), c.expected) << c.value;
}

TEST(SchemeNumber, ComplexArithmeticInPlace) {
    SchemeNumber a(0, 1.0, 2.0);
    // (1+2i)(3+4i) is (3-8)+(4+6)i, that is -5+10i. Both old parts go into both new ones, so
    // neither may be overwritten before the other is computed.
    a.multiply(SchemeNumber(0, 3.0, 4.0));
    EXPECT_EQ(a.real, -5.0);
    EXPECT_EQ(a.imaginary, 10.0);
    a.divide(SchemeNumber(0, 3.0, 4.0));
    EXPECT_EQ(a.real, 1.0);
    EXPECT_EQ(a.imaginary, 2.0);
    // The mark is 1 and the value 1; adding 0.5+1i gives 1.5+1i, and subtracting 2 leaves -0.5+1i.
    SchemeNumber b(1, 1);
    b.add(SchemeNumber(0, 0.5, 1));
    b.subtract(SchemeNumber(0, 2, 0));
    EXPECT_EQ(b.real, -0.5);
    EXPECT_EQ(b.imaginary, 1.0);
    EXPECT_TRUE(b.isInexact());  // arithmetic leaves the mark alone
    SchemeNumber z(0, 1);
    z.divide(SchemeNumber(0, 0));
    // Dividing by zero must return without a trap; either NaN or an infinity is accepted.
    EXPECT_TRUE(std::isnan(z.real) || std::isinf(z.real));

    SchemeNumber third(0, Rational(Integer(1), Integer(3)), Rational(Integer(0), Integer(1)));
    EXPECT_EQ(third.asDouble(), 1.0 / 3.0);
    EXPECT_TRUE(third.isReal());
    // Exactness follows the mark: one third counts as exact although its double is rounded.
    EXPECT_TRUE(third.isExact());
}

TEST(SchemeNumber, ComparisonsUseRealParts) {
    SchemeNumber one(0, 1.0, 5.0);
    SchemeNumber two(0, 2.0, -5.0);
    EXPECT_TRUE(one.lessThan(two));
    EXPECT_TRUE(one.lessOrEqual(two));
    EXPECT_TRUE(two.greaterThan(one));
    EXPECT_TRUE(two.greaterOrEqual(one));
    EXPECT_TRUE(one.notEquals(two));
    // The imaginary parts differ, 5 against 0, and the numbers still compare equal.
    EXPECT_TRUE(one.equals(SchemeNumber(0, 1.0, 0.0)));
    EXPECT_TRUE(SchemeNumber::notProvided().isNull());
}

TEST(SchemeNumber, PrintedForms) {
    EXPECT_EQ(text(5), "5");
    EXPECT_EQ(text(2.5, 0, 1), "#i2.5");
    EXPECT_EQ(text(0, 0, 1), "#i0");
    // Large and small magnitudes print as digits, then #e, a sign and at least three exponent
    // digits.
    EXPECT_EQ(text(1e20), "1#e+020");
    EXPECT_EQ(text(1e-5), "1#e-005");
    EXPECT_EQ(text(1e200), "1#e+200");
    EXPECT_EQ(text(3, 4), "3@4");
    EXPECT_EQ(text(0, -2.5), "0@-2.5");
    EXPECT_EQ(text(1.5, 2e30, 1), "#i1.5@2#e+030");
    // Six digits when they give the value back, else as many as it takes.
    EXPECT_EQ(text(123456789), "123456789");
    // Six digits would print 1.24826e+07, which is another value, so all eight are needed.
    EXPECT_EQ(text(12482554), "12482554");
    EXPECT_EQ(text(0.1), "0.1");
    EXPECT_EQ(text(1.0 / 3), "0.3333333333333333");
    EXPECT_EQ(text(1.2345678e20), "1.2345678#e+020");
    EXPECT_EQ(text(12482554.5, 0, 1), "#i12482554.5");
}

TEST(SchemeWriter, ValuesWithoutAReadableForm) {
    schemetest::ReportRecorder recorder;
    SchemeKernel kernel;
    EXPECT_EQ(schemetest::written(kernel, makeFilePort("/nonexistent/x", kPortRead)), "#<port>");
    EXPECT_EQ(schemetest::written(kernel, makeEnvironment(kernel)), "#<environment>");
    EXPECT_EQ(schemetest::written(kernel, SchemeParameterPtr::make(1, 4)), " ident@1:4 ");
    EXPECT_EQ(schemetest::written(kernel, makeChar(-1)), " #\\\xff ");
    // Checked before the next write so that the single report below can be tied to the unsupported
    // immediate.
    EXPECT_TRUE(recorder.reports().empty());
    EXPECT_EQ(schemetest::written(kernel, SchemeRef::immediate(40, 1)), "#<UNSUPPORTED <IMMEDIATE>>");
    ASSERT_EQ(recorder.reports().size(), 1u);
    EXPECT_EQ(recorder.reports()[0].number, kMsgUnsupportedType);
    EXPECT_EQ(recorder.reports()[0].severity, kSeverityError);
    EXPECT_EQ(recorder.reports()[0].text, "**** E [021] Unsupported type <IMMEDIATE>\n");
}

TEST(SchemeString, NamesCompareWithoutCase) {
    SchemeRef define = makeIdentifier("DEFINE");
    EXPECT_TRUE(compareNamesNoCase(define, "define"));
    // A string with the same letters is not an identifier and does not match; neither does a null
    // reference.
    EXPECT_FALSE(compareNamesNoCase(makeString("define"), "define"));
    EXPECT_FALSE(compareNamesNoCase(SchemeRef(), "define"));
    EXPECT_TRUE(sameIdentifier(define, makeIdentifier("Define")));
    EXPECT_FALSE(sameIdentifier(define, makeIdentifier("defined")));
    EXPECT_TRUE(sameIdentifier(makeBoolean(1), makeBoolean(1)));
    // Without folding, 'a' sorts after 'A' and the result would be positive; with it, c against d
    // decides.
    EXPECT_LT(compareNoCase("abc", "ABD"), 0);
    EXPECT_EQ(compareNoCase("\xc0Z", "\xc0z"), 0);
}

}  // namespace
