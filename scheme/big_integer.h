// Exact integers of any size and fractions of two of them, behind the
// number reader: a numeric literal is read exactly as a fraction and only
// then turned into the doubles a Number holds.
//
// Digits are 16 bits wide, least significant first, so that every digit
// product fits 32 bits. An integer holds at most 65,530 digits (about
// 315,000 decimal digits); asking for more is an error.
//
// Errors ("Requested length out of range", "attempted division by zero",
// "Zero denominator.") go to `bigNumErrorHandler` and then abandon the
// operation by throwing `BigNumError`. Only the reader uses these classes,
// and it catches the error and reports it as a syntax error of the data, so
// a faulty data file never stops the program; nothing is thrown out of the
// interpreter.
#pragma once

#include <cstdint>
#include <string>

struct BigNumError {
    const char* kind;     // "Integer" or "Rational"
    const char* message;  // the report text
};

using BigNumErrorHandler = void (*)(const char* kind, const char* message);
// Writes the kind, " Error: ", the message and a newline to standard error.
void defaultBigNumErrorHandler(const char* kind, const char* message);
// Called with every error before the operation is abandoned.
extern BigNumErrorHandler bigNumErrorHandler;

// The digits of an Integer: the magnitude in base 65536, least significant
// first, with no leading zero (none for zero), and the sign.
struct IntegerRep {
    // A small-buffer string of 16-bit digits: values up to 7 digits need no
    // heap block.
    std::u16string digits;
    bool negative = false;
};

class Integer {
public:
    static constexpr std::size_t kMaxDigits = 65530;

    Integer() = default;  // zero
    Integer(int value);   // NOLINT: implicit like the number it stands for
    static Integer fromUnsigned(uint64_t magnitude, bool negative = false);

    bool isZero() const { return rep_.digits.empty(); }
    bool isNegative() const { return rep_.negative; }
    std::size_t length() const { return rep_.digits.size(); }
    uint16_t digit(std::size_t i) const { return i < rep_.digits.size() ? rep_.digits[i] : 0; }
    // The magnitude when it fits 64 bits.
    bool fitsU64() const { return rep_.digits.size() <= 4; }
    uint64_t magnitudeU64() const;
    // Number of significant bits of the magnitude.
    std::size_t bitLength() const;
    bool operator==(const Integer& other) const {
        return rep_.negative == other.rep_.negative && rep_.digits == other.rep_.digits;
    }

    // this = this * factor + addend on the magnitude, in place (the reader's
    // digit accumulation, a block of digits at a time: one pass over the
    // digits for up to nine decimal digits read).
    void multiplyAdd(uint32_t factor, uint32_t addend);

    // Decimal text with a leading minus for negative values (tests, messages).
    std::string toDecimal() const;

private:
    friend Integer integerAdd(const Integer&, bool, const Integer&, bool);
    friend Integer integerMultiply(const Integer&, const Integer&);
    friend Integer integerNegate(const Integer&);
    friend Integer integerShift(const Integer&, long);
    friend void integerDivide(const Integer&, const Integer&, Integer&, Integer&);

    void normalize();  // strips leading zero digits; zero is positive
    static void checkLength(std::size_t digits);

    IntegerRep rep_;
};

// x ± y: each operand taken negated when its flag is set.
Integer integerAdd(const Integer& x, bool negateX, const Integer& y, bool negateY);
Integer integerMultiply(const Integer& x, const Integer& y);
Integer integerNegate(const Integer& x);
// Negative, zero or positive as |x| is below, equal to or above |y|.
int compareMagnitudes(const Integer& x, const Integer& y);
// x shifted left by `bits` (right when negative), sign kept.
Integer integerShift(const Integer& x, long bits);
// Quotient truncated toward zero; the remainder takes the dividend's sign.
void integerDivide(const Integer& x, const Integer& y, Integer& quotient, Integer& remainder);
Integer integerQuotient(const Integer& x, const Integer& y);
// Greatest common divisor, never negative; gcd(0, y) is |y|.
Integer integerGcd(const Integer& x, const Integer& y);
// Exact for magnitudes below 2^53; ± infinity once the value passes the
// range of a double.
double integerToDouble(const Integer& x);
// 10 to the power `exponent` (not negative).
Integer integerPowerOfTen(long exponent);
// numerator / denominator as a double, within a unit of the last place
// however long the denominator is.
double ratio(const Integer& numerator, const Integer& denominator);

class Rational {
public:
    Rational() : numerator(0), denominator(1) {}
    Rational(Integer n, Integer d) : numerator(std::move(n)), denominator(std::move(d)) {}

    // Denominator positive, no common divisor above 1; a zero denominator
    // is the error "Zero denominator.".
    void normalize();
    double toDouble() const { return ratio(numerator, denominator); }

    Integer numerator;
    Integer denominator;
};
