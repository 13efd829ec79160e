// The reader and the writer: a golden table of inputs with their printed
// forms, every syntax error with its report, and write-then-read round trips.
#include "scheme/scheme_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "scheme/big_integer.h"
#include "scheme/scheme_number.h"
#include "scheme/scheme_pair.h"
#include "scheme/scheme_string.h"
#include "scheme/scheme_vector.h"
#include "scheme_test_support.h"

namespace {

using schemetest::ReportRecorder;

// Printed forms use "\r\n" before every list and two blanks of indentation
// per enclosing list.
struct Golden {
    // Source text from which one datum is read.
    const char* input;
    // The writer's exact output, blanks and line breaks included, so a row pins the writer as well
    // as the reader.
    const char* printed;
};

// Some rows tell how a token was classified: -.5 comes back unchanged and is thus a symbol, while
// .5 comes back as 0.5, a number. 3@4 means real part 3 and imaginary part 4, the same as 3+4i,
// which lets the writer's own form of complex numbers be read again. A null datum prints as (), so
// empty input and an empty list look alike here.
const Golden kGolden[] = {
    // Atoms.
    {"abc", " abc "},
    {"MixedCase", " MixedCase "},
    {"a#b", " a "},
    {"+x", " +x "},
    {"-.5", " -.5 "},
    {"+.5", " +.5 "},
    {".", " . "},
    {"...", " ... "},
    {"<=?", " <=? "},
    {"#t", " #t "},
    {"#f", " #f "},
    {"\"hi there\"", " \"hi there\" "},
    {"\"a\\nb\\tc\\rd\\\\e\\\"f\\q\"", " \"a\\nb\tc\rd\\\\e\\\"fq\" "},
    {"\"two\nlines\"", " \"two\\nlines\" "},
    {"#\\a", " #\\a "},
    {"#\\space", " #\\space "},
    {"#\\newline", " #\\newline "},
    {"#\\n", " #\\n "},
    {"#\\s", " #\\s "},
    {"#\\(", " #\\( "},
    // Numbers.
    {"42", " 42 "},
    {"-5", " -5 "},
    {"+5", " 5 "},
    {".5", " 0.5 "},
    {"1/2", " 0.5 "},
    {"6/4", " 1.5 "},
    {"-6/4", " -1.5 "},
    {"1.5e2", " 150 "},
    {"15e-1", " 1.5 "},
    {"1##", " 1 "},
    {"1.5d1", " 15 "},
    {"2S2", " 200 "},
    {"1e20", " 1#e+020 "},
    {"1.25e-7", " 1.25#e-007 "},
    {"#x1F", " 31 "},
    {"#xff", " 255 "},
    {"#b101", " 5 "},
    {"#o17", " 15 "},
    {"#d12", " 12 "},
    {"#e#x10", " 16 "},
    {"#x#i10", " #i16 "},
    {"#i5", " #i5 "},
    {"#i2.5", " #i2.5 "},
    {"#i0", " #i0 "},
    {"5.0", " 5 "},
    {"3+4i", " 3@4 "},
    {"3@4", " 3@4 "},
    {"3-i", " 3@-1 "},
    {"3+i", " 3@1 "},
    {"3-2i", " 3@-2 "},
    {"#e+i", " 0@1 "},
    {"#e-i", " 0@-1 "},
    {"0@2.5", " 0@2.5 "},
    {"123456789012345678901234567890/123456789012345678901234567890", " 1 "},
    {"100000000000000000000000000000000000000000", " 1#e+041 "},
    {"0.000000000000000000000000000001", " 1#e-030 "},
    {"1e400", " inf "},
    {"0e999999999", " 0 "},
    // Lists, quotes and vectors.
    {"()", "()"},
    {"(  )", "()"},
    {"(a b c)", "\r\n( a  b  c )"},
    {"(a (b c))", "\r\n( a \r\n  ( b  c ))"},
    {"(a (b (c)) d)", "\r\n( a \r\n  ( b \r\n    ( c )) d )"},
    {"(a b . c)", "\r\n( a  b  .  c )"},
    {"(a . 5)", "\r\n( a  .  5 )"},
    {"(a .b)", "\r\n( a  .b )"},
    {"(. a)", "\r\n( .  a )"},
    {"(1\"s\"#t)", "\r\n( 1  \"s\"  #t )"},
    {"(a;comment\n b)", "\r\n( a  b )"},
    {"(a #| block\n comment |# b)", "\r\n( a  b )"},
    {"#|# 5", " 5 "},
    {"#| a | b |# 7", " 7 "},
    {"; only a comment\n  x", " x "},
    {"'x", "\r\n( quote  x )"},
    {"`x", "\r\n( quasiquote  x )"},
    {",x", "\r\n( unquote  x )"},
    {",@x", "\r\n( unquote-splicing  x )"},
    {"'(1 2)", "\r\n( quote \r\n  ( 1  2 ))"},
    {"#(1 2)", " #( 1  2 ) "},
    {"#()", " #() "},
    {"#(a (b) #(c))", " #( a \r\n( b ) #( c ) ) "},
    {"(#t . #f)", "\r\n( #t  .  #f )"},
    // One datum per call: the rest of its last line is dropped.
    {"abc def", " abc "},
    {"(a)(b)", "\r\n( a )"},
    {"", "()"},
    {"   \n ; nothing\n", "()"},
};

TEST(SchemeReader, GoldenTable) {
    ReportRecorder recorder;
    SchemeKernel kernel;
    for (const Golden& g : kGolden) {
        SchemeRef datum = schemetest::readFirst(kernel, g.input);
        EXPECT_EQ(schemetest::written(kernel, datum), g.printed) << "input: " << g.input;
    }
    // Covers the whole table: even 1e400, which becomes an infinity, must pass without a report.
    EXPECT_TRUE(recorder.reports().empty());
}

// The exact mark depends on the #i prefix and not on whether a double can hold the value: 1/3 and
// 9007199254740993 are both marked exact, though the latter is 2^53+1 and is stored as
// 9007199254740992.
TEST(SchemeReader, NumbersKeepTheirExactValue) {
    ReportRecorder recorder;
    SchemeKernel kernel;
    const struct {
        const char* input;
        double value;
        bool exact;
    } cases[] = {
        {"0.1", 0.1, true},
        {"1/3", 1.0 / 3.0, true},
        {"-2.75", -2.75, true},
        {"#i1/8", 0.125, false},
        {"123.456", 123.456, true},
        {"9007199254740993", 9007199254740992.0, true},
        {"6.02214076e23", 6.02214076e23, true},
        {"1e-30", 1e-30, true},
        {"-0.000000000000000000123", -1.23e-19, true},
    };
    for (const auto& c : cases) {
        SchemeNumberPtr n(schemetest::readFirst(kernel, c.input));
        // The tolerance is relative and about one rounding step of a double, so it follows the
        // size of each value.
        EXPECT_NEAR(n->asDouble(), c.value, std::fabs(c.value) * 2.3e-16) << c.input;
        EXPECT_EQ(n->isExact(), c.exact) << c.input;
        EXPECT_TRUE(n->isReal());
    }
    EXPECT_TRUE(recorder.reports().empty());
}

// Short literals are read without big integers; each must give the very
// double of the same value spelled with more than eighteen digits, which
// only the exact path reads.
TEST(SchemeReader, ShortLiteralsMatchTheirLongSpellings) {
    ReportRecorder recorder;
    SchemeKernel kernel;
    // These 21 zeros push a literal past eighteen digits without changing its value. In 1/3 they
    // are added to both sides and cancel; 3e18 becomes 3 followed by 21 zeros with e-3, again
    // 3e18.
    const std::string zeros = "000000000000000000000";
    const struct {
        const char* shortForm;
        std::string longForm;
    } cases[] = {
        {"0.1", "0.1" + zeros},
        {"13.25", "13.25" + zeros},
        {"-977.5", "-977.5" + zeros},
        {"0.75", "0.75" + zeros},
        {"123456789.123456789", "123456789.123456789" + zeros},
        {"999999999999999999", zeros + "999999999999999999"},
        {"0.333333333333333333", "0.333333333333333333" + zeros},
        {"1/3", "1" + zeros + "/3" + zeros},
        {"-22/7", "-22" + zeros + "/7" + zeros},
        {"10/4", "10" + zeros + "/4" + zeros},
        {"1.25e2", "1.25" + zeros + "e2"},
        {"7.5E-3", "7.5" + zeros + "E-3"},
        {"3e18", "3" + zeros + "e-3"},
        {"2.5e-17", "2.5" + zeros + "e-17"},
        {"-0", "-0." + zeros},
        {"0/5", "0/5" + zeros},
        {"1.5+2.25i", "1.5" + zeros + "+2.25" + zeros + "i"},
    };
    for (const auto& c : cases) {
        SchemeNumberPtr fast(schemetest::readFirst(kernel, c.shortForm));
        SchemeNumberPtr exact(schemetest::readFirst(kernel, c.longForm.c_str()));
        EXPECT_EQ(fast->real, exact->real) << c.shortForm;
        // 0 and -0 compare equal, so the sign bit is checked separately for the -0 row.
        EXPECT_EQ(std::signbit(fast->real), std::signbit(exact->real)) << c.shortForm;
        EXPECT_EQ(fast->imaginary, exact->imaginary) << c.shortForm;
    }
    EXPECT_TRUE(recorder.reports().empty());
}

// One malformed input, the datum still recovered from it and the syntax errors it must raise.
struct ErrorCase {
    const char* input;
    // Written form of what was salvaged; () stands for a null datum.
    const char* printed;
    // Error texts in the order they are reported.
    std::vector<std::string> errors;
};

TEST(SchemeReader, SyntaxErrorsAreReportedAndReadingGoesOn) {
    // Reading mostly keeps what it can: #b102 reports the digit 2 but still counts it, giving
    // 4+0+2 = 6, and (a . b c) drops c. A zero denominator or a huge exponent yields a null datum
    // instead, which inside a list takes the place of the number, as in (1/0 x).
    const ErrorCase cases[] = {
        {"(a b", "\r\n( a  b )", {"Unexpected EOF"}},
        {"(", "()", {"Unexpected EOF"}},
        {"(a . b c)", "\r\n( a  .  b )", {"Expected )"}},
        {"#| never closed\n(a)", "()", {"Unclosed comment"}},
        {"\"no end", " \"no end\" ", {"Unexpected EOF"}},
        {"\"ends in escape\\", " \"ends in escape\" ", {"Unexpected EOF"}},
        {"#(1 2", " #( 1  2 ) ", {"Unexpected EOF"}},
        {"(a ] b)", "\r\n( a  b )", {"Unexpected symbol"}},
        {") x", " x ", {"Unexpected symbol"}},
        {"#q", " q ", {"Unexpected symbol"}},
        {"#", "()", {"Unexpected symbol"}},
        {"(a ')", "\r\n( a \r\n  ( quote ()))", {"Unexpected symbol"}},
        {"1e", " 1 ", {"Digit expected"}},
        {"1e+x", " 1 ", {"Digit expected"}},
        {"#b102", " 6 ", {"Illegal digit for given radix"}},
        {"#o9", " 9 ", {"Illegal digit for given radix"}},
        {"3+4", " 3@4 ", {"'i' expected"}},
        {"1/0", "()", {"Zero denominator."}},
        {"6/-3", "()", {"Zero denominator."}},
        {"(1/0 x)", "\r\n(() x )", {"Zero denominator."}},
        {"1e999999999", "()", {"Requested length out of range"}},
        {"1e-999999999", "()", {"Requested length out of range"}},
    };
    SchemeKernel kernel;
    for (const ErrorCase& c : cases) {
        // A new recorder per case keeps the errors of one input apart from those of the next.
        ReportRecorder recorder;
        SchemeRef datum = schemetest::readFirst(kernel, c.input);
        EXPECT_EQ(schemetest::written(kernel, datum), c.printed) << "input: " << c.input;
        EXPECT_EQ(recorder.syntaxErrors(), c.errors) << "input: " << c.input;
        // Syntax errors carry the information severity, far from the value that ends the program,
        // so a bad file cannot stop it by that route.
        for (const auto& r : recorder.reports()) EXPECT_EQ(r.severity, kSeverityInformation);
    }
}

TEST(SchemeReader, ErrorPositionGivesLineColumnAndCaret) {
    SchemeKernel kernel;
    ReportRecorder recorder;
    // The bracket is the fifth character of the third line, after two blanks, c and a blank. Lines
    // and columns therefore count from 1, and the caret stands behind four blanks.
    schemetest::readFirst(kernel, "(a\n b\n  c ] d)\n");
    ASSERT_EQ(recorder.reports().size(), 1u);
    EXPECT_EQ(recorder.reports()[0].text,
              "**** I [020] Syntax error Unexpected symbol (3:5)\n  c ] d)\n\n    ^\n\n");
}

TEST(SchemeReader, EachCallConsumesTheLinesItTouches) {
    ReportRecorder recorder;
    SchemeKernel kernel;
    // A datum uses up the rest of the line it ends on: def is lost after abc, and 3 after the list
    // that closes on the third line. Five lines thus give four data, and a file meant to be read
    // whole must start each datum on a new line.
    std::vector<SchemeRef> data = schemetest::readAll(kernel, "abc def\n(1\n 2) 3\nlast #\\a\nnext\n");
    ASSERT_EQ(data.size(), 4u);
    EXPECT_TRUE(compareNamesNoCase(data[0], "abc"));
    EXPECT_EQ(schemetest::written(kernel, data[1]), "\r\n( 1  2 )");
    EXPECT_TRUE(compareNamesNoCase(data[2], "LAST"));
    EXPECT_TRUE(compareNamesNoCase(data[3], "next"));  // a character literal did not eat the next line
}

TEST(SchemeReader, LongListsAndDeepNestingAreSafe) {
    ReportRecorder recorder;
    SchemeKernel kernel;
    std::string longList = "(";
    for (int i = 0; i < 200000; ++i) longList += "1 ";
    longList += ")";
    SchemeRef list = schemetest::readFirst(kernel, longList);
    EXPECT_EQ(SchemeNumberPtr(schemeListRef(list, 199999))->asDouble(), 1.0);
    // Indexing one past the last element gives a null reference.
    EXPECT_TRUE(schemeListRef(list, 200000).isNull());
    // Frees 200000 linked pairs at once; a release that recursed from pair to pair would need a
    // stack level for each.
    list.reset();

    std::string deep(100000, '(');
    SchemeRef nested = schemetest::readFirst(kernel, deep + "x" + std::string(100000, ')'));
    // Nesting this deep is refused with a single report, not one for every list left open.
    EXPECT_EQ(recorder.syntaxErrors(), std::vector<std::string>{"Nesting too deep"});
}

TEST(SchemeReader, WrittenDataReadsBackEqual) {
    ReportRecorder recorder;
    SchemeKernel kernel;
    // The first output need not match the input: 'q is written as a quote list and 1/3 as a
    // decimal fraction. The comparison is therefore between the first and the second output.
    const char* inputs[] = {
        "(define (f x) (if (< x 2) x (+ (f (- x 1)) 2.5)))",
        "(\"str\\\\ing\\n\\\"q\\\"\" #\\a #\\space #\\newline #t #f () #(1 (2) #()))",
        "((a . b) (c d . e) #i3.25 -7 1e20 1.25e-7 3+4i 0@-2 1/3 x.y)",
        "(((((deep)))) 'q `(a ,b ,@c))",
    };
    for (const char* input : inputs) {
        SchemeRef first = schemetest::readFirst(kernel, input);
        std::string once = schemetest::written(kernel, first);
        SchemeRef second = schemetest::readFirst(kernel, once);
        EXPECT_EQ(schemetest::written(kernel, second), once) << input;
    }
    EXPECT_TRUE(recorder.reports().empty());
}

// Decimal text reads as the double nearest to it, ties to even, as the C
// library reads it; and what the writer prints of a number reads back to
// that very number, its "#i" mark included.
TEST(SchemeReader, NumbersReadAndWrittenKeepTheirValueExactly) {
    ReportRecorder recorder;
    SchemeKernel kernel;
    // The list leans on hard roundings. 9007199254740993 and 9007199254740995 lie halfway between
    // two doubles and go to the even neighbours, ending in 992 and 996. 2.4703282292062328e-324 is
    // just above half the smallest double and must become that double, not zero.
    for (const char* input : {"0.1", "123.456", "1e23", "8.98846567431158e307", "1.7976931348623157e308",
                              "2.2250738585072011e-308", "4.9406564584124654e-324", "2.4703282292062328e-324",
                              "9007199254740993", "9007199254740995", "123456789012345678901234567890",
                              "0.30000000000000004", "3.14159265358979323846264338327950288"}) {
        SchemeNumberPtr n(schemetest::readFirst(kernel, input));
        // Compared without tolerance, so an error in the last bit fails.
        EXPECT_EQ(n->asDouble(), std::strtod(input, nullptr)) << input;
    }
    // The values mix short decimals, numbers that need up to seventeen digits, subnormals such as
    // 5e-324 and the largest finite double.
    const double values[] = {12482554,      0.1,
                             1.0 / 3,       2.0 / 3,
                             1e23,          123456.7,
                             1.2345678e20,  5e-324,
                             2.5e-310,      1e300,
                             -7.125,        9007199254740993.0,
                             6.02214076e23, 1.7976931348623157e308};
    // Each value is written with both marks, because a lost #i would turn an inexact number into
    // an exact one on reading.
    for (int inexact : {0, 1}) {
        for (double value : values) {
            const std::string text = schemetest::written(kernel, makeNumber(inexact, value, 0));
            SchemeNumberPtr back(schemetest::readFirst(kernel, text));
            EXPECT_EQ(back->asDouble(), value) << text;
            EXPECT_EQ(back->isExact(), inexact == 0) << text;
        }
    }
    EXPECT_TRUE(recorder.reports().empty());
}

// Long literals read whole, their digits taken a block at a time.
TEST(SchemeReader, LongLiteralsReadWhole) {
    ReportRecorder recorder;
    SchemeKernel kernel;
    // power is 10^29999. Followed by 7 it is 10^30000+7, and divided by power that is 10 plus a
    // remainder far too small for a double, so the result is exactly 10.
    const std::string power = "1" + std::string(29999, '0');
    SchemeRef ratio = schemetest::readFirst(kernel, power + "7/" + power);
    EXPECT_EQ(SchemeNumberPtr(ratio)->asDouble(), 10.0);
    // 4000 hexadecimal digits make a number near 2^16000, far beyond the range of a double, so it
    // reads as infinity without a report.
    SchemeRef hex = schemetest::readFirst(kernel, "#x" + std::string(4000, 'F'));
    EXPECT_TRUE(std::isinf(SchemeNumberPtr(hex)->asDouble()));
    // Nineteen digits here need 73 bits, more than a 64-bit integer or the 53 bits of a double
    // hold; the compiler's own hexadecimal constant supplies the rounded value to match.
    SchemeRef small = schemetest::readFirst(kernel, "#x123456789ABCDEF0123");
    EXPECT_EQ(SchemeNumberPtr(small)->asDouble(), 0x123456789ABCDEF0123p0);
    EXPECT_TRUE(recorder.reports().empty());
}

TEST(SchemeReader, FixtureWriterTextReads) {
    using namespace testkit;
    ReportRecorder recorder;
    SchemeKernel kernel;
    // The test kit produces this text itself. Its string holds a quote and a newline, which must
    // be escaped to survive, and its two data must begin on separate lines, or the reader would
    // drop the second.
    std::string text = schemeFileText(
        {schemeList({schemeSymbol("town"), schemeString("Kor\"sk\n"), schemeNumber(12L), schemeNumber(0.1),
                     schemeBoolean(true), schemeVector({schemeNumber(-3L)})}),
         schemeList({})});
    std::vector<SchemeRef> data = schemetest::readAll(kernel, text);
    ASSERT_EQ(data.size(), 2u);
    EXPECT_TRUE(compareNamesNoCase(schemeListRef(data[0], 0), "TOWN"));
    EXPECT_STREQ(SchemeStringPtr(schemeListRef(data[0], 1))->c_str(), "Kor\"sk\n");
    EXPECT_EQ(SchemeNumberPtr(schemeListRef(data[0], 3))->asDouble(), 0.1);
    EXPECT_EQ(SchemeVectorPtr(schemeListRef(data[0], 5))->size(), 1u);
    // An empty list is read as a null reference, so it still counts as one of the two data.
    EXPECT_TRUE(data[1].isNull());
    EXPECT_TRUE(recorder.reports().empty());
}

}  // namespace
