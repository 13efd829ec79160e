// Exact integers and rationals, checked against values computed with
// Python's integers when these tests were written.
#include "scheme/big_integer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Checks Integer and Rational arithmetic against decimal strings, which reach far beyond the
// built-in integer types. fromDecimal builds the operands with the library's own multiplyAdd and
// integerNegate, so the table test first prints each first operand back before it relies on the
// results computed from it. The other tests cover what the table leaves out: zero, carries and
// shifts, rounding to double, normalised fractions, and errors. The error test swaps the global
// bigNumErrorHandler and must put the old one back.
Integer fromDecimal(const std::string& text) {
    Integer v;
    bool negative = !text.empty() && text[0] == '-';
    for (std::size_t i = negative ? 1 : 0; i < text.size(); ++i) {
        // Each step turns v into 10 * v + digit, so "123" passes through 1, 12 and 123. Characters
        // are not checked: the text must be an optional minus sign followed by digits, and empty
        // text gives zero.
        v.multiplyAdd(10, static_cast<uint16_t>(text[i] - '0'));
    }
    // The sign is applied once the magnitude is complete, so the loop works on non-negative values
    // throughout.
    return negative ? integerNegate(v) : v;
}

// One table line as decimal text. The quotient and remainder satisfy a = b * quotient + remainder:
// for -7 and 2 they are -3 and -1, since 2 * -3 - 1 is -7.
struct Row {
    const char* a;
    const char* b;
    const char* sum;
    const char* difference;
    const char* product;
    const char* quotient;
    const char* remainder;
    const char* gcd;
};

// a, b, a+b, a-b, a*b, a/b truncated, remainder with the sign of a, gcd.
const Row kTable[] = {
    {"65535", "1", "65536", "65534", "65535", "65535", "0", "1"},
    {"18446744073709551615", "1", "18446744073709551616", "18446744073709551614", "18446744073709551615",
     "18446744073709551615", "0", "1"},
    {"-1208925819614629174706176", "1208925819614629174706176", "0", "-2417851639229258349412352",
     "-1461501637330902918203684832716283019655932542976", "-1", "0", "1208925819614629174706176"},
    {"1267650600228229401496703205375", "-1267650600228229401496703205376", "-1",
     "2535301200456458802993406410751", "-1606938044258990275541962092339894951921974764381296132096000", "0",
     "1267650600228229401496703205375", "1"},
    {"-5", "3", "-2", "-8", "-15", "-1", "-2", "1"},
    {"-7", "2", "-5", "-9", "-14", "-3", "-1", "1"},
    {"7", "-2", "5", "9", "-14", "-3", "1", "1"},
    {"123456789012345678901234567890", "987654321098765432109876543210", "1111111110111111111011111111100",
     "-864197532086419753208641975320", "121932631137021795226185032733622923332237463801111263526900", "0",
     "123456789012345678901234567890", "9000000000900000000090"},
    {"-340282366920938463463374607431768211456", "18446744073709551617",
     "-340282366920938463444927863358058659839", "-340282366920938463481821351505477763073",
     "-6277101735386680764176071790128604879565730051895802724352", "-18446744073709551615", "-1", "1"},
    {"191735952591503448727367619147947664587185337082468561936735509924939725473035584224539704",
     "-320810476735481913784214496354586885840863718394360",
     "191735952591503448727367619147947664586864526605733080022951295428585138587194720506145344",
     "191735952591503448727367619147947664587506147559204043850519724421294312358876447942934064",
     "-615109023582119802951067776365543819436383801179111585257791358581008683451306026301321280391411141268"
     "07280289839098435076955338848949669440",
     "-597661131714210279653588213827810902869", "234435445265358662948423079162316815535869627120864", "8"},
    {"-206428502152932103490665305461605061315948864913722737279488953239117807275810695292818166690118126784"
     "2636617478715391429372310710708786266203848528088",
     "-89719531929055165202860384260405011367741751216734770794799886229754050229",
     "-206428502152932103490665305461605061315948864913722737279488953239117807275819667246011072206638412822"
     "6897022490083133180589045481503586152433602578317",
     "-206428502152932103490665305461605061315948864913722737279488953239117807275801723339625261173597840745"
     "8376212467347649678155575939913986379974094477859",
     "1852066858997702477029730999534772562370435764169064215907797726893412660457683054462573359467245209248"
     "1463854220883230918715195753678239774331218549622672370850614608994750337357514329802797048515685064263"
     "4577843438069332152",
     "23008200969679980627629519881986447276853261692002949673872701702986640774423",
     "-74657437295616012771581973086494651299736406285699946430166685442448035221", "1"},
    {"340282366920938463463374607431768211456", "18446744073709551617",
     "340282366920938463481821351505477763073", "340282366920938463444927863358058659839",
     "6277101735386680764176071790128604879565730051895802724352", "18446744073709551615", "1", "1"},
    {"10000000000000000000000000000000000000007", "65537", "10000000000000000000000000000000000065544",
     "9999999999999999999999999999999999934470", "655370000000000000000000000000000000000458759",
     "152585562354090055998901383951050551", "39120", "1"},
    {"1606938044258990275541962092341162602522202993782792835301375", "1267650600228229401496703205375",
     "1606938044258990275541962092342430253122431223184289538506750",
     "1606938044258990275541962092339894951921974764381296132096000",
     "2037035976334486086268445688407771223007209403390394288543798019101258868540152416644890625",
     "1267650600228229401496703205377", "0", "1267650600228229401496703205375"},
    {"-100000000000000000000000000000000000000000000000000", "30000000000000000000000001",
     "-99999999999999999999999969999999999999999999999999",
     "-100000000000000000000000030000000000000000000000001",
     "-3000000000000000000000000100000000000000000000000000000000000000000000000000",
     "-3333333333333333333333333", "-6666666666666666666666667", "1"},
    {"340282366920938463444927863358058659840", "18446744073709551615",
     "340282366920938463463374607431768211455", "340282366920938463426481119284349108225",
     "6277101735386680763155224689365789489194052973674207641600", "18446744073709551616", "0",
     "18446744073709551615"},
    {"59421121885698253195157962752", "9223372036854775809", "59421121894921625232012738561",
     "59421121876474881158303186943", "548063113999088594385802934154304385566132666368", "6442450943",
     "9223372030412324865", "3"},
};

TEST(BigInteger, ArithmeticMatchesTheTable) {
    for (const Row& row : kTable) {
        // Names the operands in every failure of this iteration; the expectations themselves would
        // show just the two differing results.
        SCOPED_TRACE(std::string(row.a) + " , " + row.b);
        Integer a = fromDecimal(row.a);
        Integer b = fromDecimal(row.b);
        // The round trip through text comes first: if it fails, the later mismatches of this row
        // may stem from parsing or printing and not from the arithmetic.
        EXPECT_EQ(a.toDecimal(), row.a);
        EXPECT_EQ(integerAdd(a, false, b, false).toDecimal(), row.sum);
        // The flag after an operand negates it, so the same function subtracts: for -5 and 3 it
        // adds -5 and -3 and yields -8.
        EXPECT_EQ(integerAdd(a, false, b, true).toDecimal(), row.difference);
        // Swapping the operands and negating both must give -(a + b): for -5 and 3 that is -3 + 5
        // = 2. A zero sum is expected as plain "0", which also shows that cancelling leaves no
        // minus sign.
        EXPECT_EQ(integerAdd(b, true, a, true).toDecimal(),
                  fromDecimal(row.sum).isZero() ? "0" : integerNegate(fromDecimal(row.sum)).toDecimal());
        EXPECT_EQ(integerMultiply(a, b).toDecimal(), row.product);
        Integer q;
        Integer r;
        integerDivide(a, b, q, r);
        EXPECT_EQ(q.toDecimal(), row.quotient);
        EXPECT_EQ(r.toDecimal(), row.remainder);
        // The quotient-only function has to agree with the quotient that integerDivide stores in
        // q.
        EXPECT_EQ(integerQuotient(a, b).toDecimal(), row.quotient);
        // The divisor is positive whatever the signs of the operands: -5 and 3 give 1.
        EXPECT_EQ(integerGcd(a, b).toDecimal(), row.gcd);
    }
}

TEST(BigInteger, ZeroCarriesAndShifts) {
    Integer zero;
    // Zero has no digits at all and carries no sign, and negating it must keep it that way;
    // otherwise two different zeros would exist.
    EXPECT_EQ(zero.length(), 0u);
    EXPECT_FALSE(zero.isNegative());
    EXPECT_FALSE(integerNegate(zero).isNegative());
    // Digits are 16 bits wide with the lowest first, so 65535 + 1 carries into a second digit: 0 +
    // 1 * 65536.
    Integer carried = integerAdd(Integer(65535), false, Integer(1), false);
    // An assertion, because digit(1) below has no meaning if the carry did not lengthen the
    // number.
    ASSERT_EQ(carried.length(), 2u);
    EXPECT_EQ(carried.digit(0), 0);
    EXPECT_EQ(carried.digit(1), 1);
    // 3 * 2^70. A shift of 70 is four whole digits and 6 bits, so both the digit move and the bit
    // move are exercised.
    EXPECT_EQ(integerShift(Integer(3), 70).toDecimal(), "3541774862152233910272");
    // A negative count shifts right: -3 * 2^70 divided by 2^69 is -6, with the sign kept.
    EXPECT_EQ(integerShift(fromDecimal("-3541774862152233910272"), -69).toDecimal(), "-6");
    // Shifting out every set bit must leave zero: 5 / 8 is cut to 0.
    EXPECT_EQ(integerShift(Integer(5), -3).toDecimal(), "0");
    EXPECT_EQ(integerPowerOfTen(30).toDecimal(), "1000000000000000000000000000000");
}

TEST(BigInteger, ConversionToDouble) {
    // 2^53 + 1 lies halfway between two doubles; the expected result is the even neighbour, 2^53,
    // with the sign kept.
    EXPECT_EQ(integerToDouble(fromDecimal("-9007199254740993")), -9007199254740992.0);
    // 2^1023 is the largest power of two a double can hold, so the conversion must not overflow
    // early.
    EXPECT_EQ(integerToDouble(integerShift(Integer(1), 1023)), std::ldexp(1.0, 1023));
    // 10^400 is beyond the range of double, which ends near 1.8 * 10^308, and becomes an infinity
    // of the number's own sign.
    EXPECT_EQ(integerToDouble(integerPowerOfTen(400)), HUGE_VAL);
    EXPECT_EQ(integerToDouble(integerNegate(integerPowerOfTen(400))), -HUGE_VAL);
    // Exact equality is intended: the ratio must round to the very double that the hardware
    // division yields.
    EXPECT_EQ(ratio(Integer(1), Integer(3)), 1.0 / 3.0);
    EXPECT_EQ(ratio(integerPowerOfTen(400), Integer(1)), HUGE_VAL);
    EXPECT_EQ(ratio(Integer(-7), Integer(2)), -3.5);
    // 123456789012345678901234567890 / 10^25, against the double nearest.
    EXPECT_NEAR(ratio(fromDecimal("123456789012345678901234567890"), integerPowerOfTen(25)),
                12345.678901234567, 1e-11);
    // A denominator wider than a double's precision.
    EXPECT_NEAR(ratio(Integer(1), integerAdd(integerPowerOfTen(30), false, Integer(1), false)), 1e-30, 1e-44);
}

TEST(BigInteger, RationalsNormalise) {
    // The greatest common divisor 2 is divided out and the sign moves to the numerator, so 6/-4
    // becomes -3/2.
    Rational r(Integer(6), Integer(-4));
    r.normalize();
    EXPECT_EQ(r.numerator.toDecimal(), "-3");
    EXPECT_EQ(r.denominator.toDecimal(), "2");
    // Zero has a single normal form, 0/1, whatever its denominator was.
    Rational z(Integer(0), Integer(5));
    z.normalize();
    EXPECT_EQ(z.numerator.toDecimal(), "0");
    EXPECT_EQ(z.denominator.toDecimal(), "1");
    Rational big(fromDecimal("1606938044258990275541962092341162602522202993782792835301375"),
                 fromDecimal("-1267650600228229401496703205375"));
    // The numerator is 2^200 - 1 and the denominator -(2^100 - 1), which divides it exactly,
    // leaving -(2^100 + 1) over 1.
    big.normalize();
    EXPECT_EQ(big.numerator.toDecimal(), "-1267650600228229401496703205377");
    EXPECT_EQ(big.denominator.toDecimal(), "1");
}

TEST(BigInteger, ErrorsGoToTheHandlerAndAbandonTheOperation) {
    // Static storage lets the handler lambda below write to it without a capture.
    static std::string seen;
    BigNumErrorHandler previous = bigNumErrorHandler;
    bigNumErrorHandler = [](const char* kind, const char* message) {
        seen = std::string(kind) + ": " + message;
    };
    // The operations are lambdas without captures, so they convert to plain function pointers. The
    // last one multiplies 2^640000 by 2^480000; the product 2^1120000 would need 70001 digits of
    // 16 bits.
    const struct {
        void (*operation)();
        const char* expected;
    } cases[] = {
        {[] { integerQuotient(Integer(1), Integer(0)); }, "Integer: attempted division by zero"},
        {[] { Rational(Integer(1), Integer(0)).normalize(); }, "Rational: Zero denominator."},
        {[] { integerPowerOfTen(400000); }, "Integer: Requested length out of range"},
        {[] { integerMultiply(integerShift(Integer(1), 16 * 40000), integerShift(Integer(1), 16 * 30000)); },
         "Integer: Requested length out of range"},
    };
    for (const auto& c : cases) {
        // Without this, a case that never reached the handler could pass on the text of the case
        // before it.
        seen.clear();
        // The handler returns normally, so this also shows that the operation itself throws
        // afterwards and does not carry on with a bad value.
        EXPECT_THROW(c.operation(), BigNumError);
        EXPECT_EQ(seen, c.expected);
    }
    // The handler is global and later tests share it. The loop uses expectations, not assertions,
    // so a failed case still reaches this line.
    bigNumErrorHandler = previous;
}

}  // namespace
