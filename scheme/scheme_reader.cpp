// The reader and its number syntax.
#include "scheme/scheme_reader.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "scheme/big_integer.h"
#include "scheme/scheme_messages.h"
#include "scheme/scheme_number.h"
#include "scheme/scheme_pair.h"
#include "scheme/scheme_port.h"
#include "scheme/scheme_string.h"
#include "scheme/scheme_vector.h"

namespace {

constexpr int kEnd = -1;
// Exponents beyond this are out of any range the integers can hold; the
// digits are still consumed.
constexpr long kExponentCap = 100000000;
// Decimal orders of magnitude past which a value is infinite or zero as a
// double, with room to spare; and a power of two past those ends.
constexpr long kDoubleDecimalRange = 400;
constexpr long kBeyondDoubleBits = 1400;

bool isBlank(int c) {
    return c >= 0 && c <= 32;
}
bool isDelimiterOrEnd(int c) {
    return c <= 32;
}
bool isDigit(int c) {
    return c >= '0' && c <= '9';
}
bool isLetter(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isSymbolChar(int c) {
    switch (c) {
        case '!':
        case '$':
        case '%':
        case '&':
        case '*':
        case '+':
        case '-':
        case '.':
        case '/':
        case ':':
        case '<':
        case '=':
        case '>':
        case '?':
        case '@':
        case '^':
        case '_':
        case '|':
        case '~':
            return true;
        default:
            return false;
    }
}
bool isIdentifierChar(int c) {
    return isLetter(c) || isDigit(c) || isSymbolChar(c);
}
int upper(int c) {
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

class SchemeReader {
public:
    SchemeReader(SchemeKernel& kernel, SchemePort* port) : kernel_(kernel), port_(port) {}

    SchemeRef readToken();
    SchemeRef readNumberToken();

private:
    // Input.
    void fillLookahead(std::size_t n) {
        if (lookahead_.size() - head_ < n) loadLines(n);
    }
    void loadLines(std::size_t n);
    int peek(std::size_t i = 0) {
        fillLookahead(i + 1);
        return lookahead_[head_ + i];
    }
    // Within what is loaded: the rest of the current line (never loads).
    int peekLoaded(std::size_t i) const {
        return head_ + i < lookahead_.size() ? lookahead_[head_ + i] : kEnd;
    }
    void consume(std::size_t n = 1) {
        for (std::size_t i = 0; i < n; ++i) {
            fillLookahead(1);
            ++head_;
            ++column_;
        }
    }
    void skipBlanks();

    // Data.
    bool unexpectedAt();
    void skipUnexpected();
    bool nextElement();
    SchemeRef readList();
    SchemeRef readString();
    SchemeRef readVector();
    SchemeRef readCharacter();
    SchemeRef readIdentifier();
    SchemeRef quoted(const char* name);

    // Numbers.
    SchemeRef readComplexNumber();
    double readRational(int radix, bool& decimalSeen);
    bool readSmallDecimal(bool negative, bool& decimalSeen, double& value);
    bool readDecimal(Integer& numerator, Integer& denominator);
    void applyExponent(Integer& numerator, Integer& denominator, long exponent, long digits,
                       long fractionDigits);
    Integer readDigits(int radix);
    long readExponent();

    // Errors.
    void syntaxError(const char* text, bool withPosition = true);
    std::string formatErrorPosition() const;

    SchemeKernel& kernel_;
    SchemePort* port_;
    std::vector<int> lookahead_;
    std::size_t head_ = 0;
    std::string lineText_;
    int line_ = 0;
    int column_ = 0;
    int depth_ = 0;
    bool depthReported_ = false;
};

void SchemeReader::loadLines(std::size_t n) {
    // Drop what is consumed, so the queue holds about a line.
    if (head_ > 0) {
        lookahead_.erase(lookahead_.begin(), lookahead_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
    while (lookahead_.size() - head_ < n) {
        lineText_.clear();
        column_ = 0;
        ++line_;
        port_->readLine(lookahead_, lineText_);
    }
}

void SchemeReader::skipBlanks() {
    for (;;) {
        int c = peek();
        if (isBlank(c)) {
            consume();
        } else if (c == ';') {
            while (peek() != '\n' && peek() != kEnd) consume();
        } else {
            return;
        }
    }
}

std::string SchemeReader::formatErrorPosition() const {
    char where[48];
    std::snprintf(where, sizeof where, "(%d:%d)\n", line_, column_);
    std::string text(where);
    text += lineText_;
    text += '\n';
    if (column_ > 1) text.append(static_cast<std::size_t>(column_ - 1), ' ');
    text += "^\n";
    return text;
}

void SchemeReader::syntaxError(const char* text, bool withPosition) {
    std::string position = withPosition ? formatErrorPosition() : std::string();
    schemeReport2(kMsgSyntaxError, kSeverityInformation, text, position.c_str());
}

// True when the input begins with something no datum begins with. Inside a
// list or vector a closing parenthesis is left to it.
bool SchemeReader::unexpectedAt() {
    int c = peek();
    if (c == ')') return depth_ == 0;
    if (c == kEnd || c == '"' || c == '(' || c == '\'' || c == '`' || c == ',') return false;
    if (isDigit(c) || isIdentifierChar(c)) return false;
    if (c == '#') {
        int d = peek(1);
        return !(d == '(' || d == '\\' || d == 'b' || d == 'd' || d == 'e' || d == 'i' || d == 'o' ||
                 d == 'x' || d == 'f' || d == 't' || d == '|');
    }
    return true;
}

// Reports and drops characters that begin no datum, so that reading always
// moves on.
void SchemeReader::skipUnexpected() {
    while (unexpectedAt()) {
        consume();
        syntaxError("Unexpected symbol");
        skipBlanks();
    }
}

// Moves to the next element of a list or vector; false at its end, where the
// closing parenthesis is consumed or its absence reported.
bool SchemeReader::nextElement() {
    skipBlanks();
    skipUnexpected();
    int c = peek();
    if (c == ')') {
        consume();
        return false;
    }
    if (c == kEnd) {
        syntaxError("Unexpected EOF");
        return false;
    }
    return true;
}

SchemeRef SchemeReader::quoted(const char* name) {
    SchemeRef datum = readToken();
    SchemeRef tail = makePair(kernel_, datum, SchemeRef());
    return makePair(kernel_, makeIdentifier(name), tail);
}

SchemeRef SchemeReader::readToken() {
    for (;;) {
        fillLookahead(1);
        skipBlanks();
        skipUnexpected();
        int c = peek();
        if (c == kEnd) {
            consume();
            return SchemeRef();
        }
        if (c == ')') {
            // A quote with nothing to quote before the end of its list.
            syntaxError("Unexpected symbol");
            return SchemeRef();
        }
        if (c == '#' && peek(1) == '|') {
            // Block comment: the search for the closing pair starts at the
            // opening number sign, so "#|#" is a whole comment.
            while (!(peek() == '|' && peek(1) == '#')) {
                if (peek() == kEnd) {
                    syntaxError("Unclosed comment");
                    return SchemeRef();
                }
                consume();
            }
            consume(2);
            continue;
        }
        bool nests = c == '(' || c == '\'' || c == '`' || c == ',' || (c == '#' && peek(1) == '(');
        if (nests && depth_ >= kReaderMaxDepth) {
            if (!depthReported_) syntaxError("Nesting too deep");
            depthReported_ = true;
            consume(c == '#' ? 2 : 1);
            continue;
        }
        struct DepthGuard {
            int& depth;
            explicit DepthGuard(int& d) : depth(d) { ++depth; }
            ~DepthGuard() { --depth; }
        } guard(depth_);
        switch (c) {
            case '"':
                return readString();
            case '(':
                consume();
                return readList();
            case '\'':
                consume();
                return quoted("quote");
            case '`':
                consume();
                return quoted("quasiquote");
            case ',':
                if (peek(1) == '@') {
                    consume(2);
                    return quoted("unquote-splicing");
                }
                consume();
                return quoted("unquote");
            case '+':
            case '-':
            case '.':
                return isDigit(peek(1)) ? readNumberToken() : readIdentifier();
            case '#': {
                int d = peek(1);
                if (d == '(') return readVector();
                if (d == '\\') return readCharacter();
                if (d == 'f' || d == 't') {
                    consume(2);
                    return makeBoolean(d == 't');
                }
                return readNumberToken();
            }
            default:
                return isDigit(c) ? readNumberToken() : readIdentifier();
        }
    }
}

SchemeRef SchemeReader::readList() {
    SchemeRef result;
    SchemePair* last = nullptr;
    while (nextElement()) {
        if (last && peek() == '.' && isDelimiterOrEnd(peek(1))) {
            consume();
            last->setCdr(readToken());
            skipBlanks();
            if (peek() == ')') {
                consume();
            } else {
                syntaxError("Expected )");
            }
            return result;
        }
        SchemePairPtr pair = makePair(kernel_);
        pair->setCar(readToken());
        SchemePair* cell = pair.get();
        if (last) {
            last->setCdr(std::move(pair));
        } else {
            result = std::move(pair);
        }
        last = cell;
    }
    return result;
}

SchemeRef SchemeReader::readString() {
    consume();
    std::string text;
    for (;;) {
        int c = peek();
        if (c == kEnd) {
            syntaxError("Unexpected EOF");
            break;
        }
        consume();
        if (c == '"') break;
        if (c == '\\') {
            int e = peek();
            if (e == kEnd) continue;
            consume();
            c = e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
        }
        text.push_back(static_cast<char>(c));
    }
    return makeString(text.data(), text.size());
}

SchemeRef SchemeReader::readVector() {
    consume(2);
    SchemeVectorPtr vector = makeVector(kernel_);
    while (nextElement()) vector->append(readToken());
    return vector;
}

SchemeRef SchemeReader::readCharacter() {
    consume(2);
    fillLookahead(1);
    // The names are compared with what is loaded of the current line only:
    // a character literal never pulls the next line into this call.
    auto spells = [this](const char* word) {
        for (std::size_t i = 0; word[i]; ++i) {
            if (peekLoaded(i) != static_cast<unsigned char>(word[i])) return false;
        }
        return true;
    };
    if (spells("newline")) {
        consume(7);
        return makeChar('\n');
    }
    if (spells("space")) {
        consume(5);
        return makeChar(' ');
    }
    int c = peek();
    consume();
    return makeChar(c);
}

SchemeRef SchemeReader::readIdentifier() {
    SchemeIdentifierPtr identifier = makeEmptyIdentifier();
    std::string& name = identifier->text();
    while (isIdentifierChar(peek())) {
        name.push_back(static_cast<char>(peek()));
        consume();
    }
    return identifier;
}

SchemeRef SchemeReader::readNumberToken() {
    fillLookahead(1);
    try {
        return readComplexNumber();
    } catch (const BigNumError& error) {
        // An exact value the integers cannot hold (a zero denominator, a
        // literal or exponent too large): reported like any syntax error;
        // the rest of the literal is dropped and the datum is the empty list.
        syntaxError(error.message);
        for (int c = peek(); !isDelimiterOrEnd(c) && c != '(' && c != ')' && c != '"' && c != ';';
             c = peek()) {
            consume();
        }
        return SchemeRef();
    }
}

namespace {

// The number a numeric token makes: its real and imaginary parts, inexact
// exactly when "#i" was the later of the exactness prefixes.
SchemeRef makeNumberFromParts(double real, double imaginary, bool inexact) {
    return makeNumber(inexact ? 1 : 0, real, imaginary);
}

}  // namespace

SchemeRef SchemeReader::readComplexNumber() {
    int radix = 10;
    bool inexact = false;
    for (int prefixes = 0; prefixes < 2 && peek() == '#'; ++prefixes) {
        switch (peek(1)) {
            case 'b':
                radix = 2;
                break;
            case 'o':
                radix = 8;
                break;
            case 'd':
                radix = 10;
                break;
            case 'x':
                radix = 16;
                break;
            case 'e':
                inexact = false;
                break;
            case 'i':
                inexact = true;
                break;
            default:
                break;
        }
        consume(2);
    }
    double real = 0.0;
    double imaginary = 0.0;
    bool decimal = false;
    if ((peek() == '+' || peek() == '-') && peek(1) == 'i') {
        imaginary = peek() == '-' ? -1.0 : 1.0;
        consume(2);
    } else {
        real = readRational(radix, decimal);
        int c = peek();
        if (c == '@') {
            consume();
            imaginary = readRational(radix, decimal);
        } else if (c == '+' || c == '-') {
            if (c == '-' && peek(1) == 'i') {
                consume(2);
                imaginary = -1.0;
            } else {
                if (c == '+') consume();
                if (c == '+' && peek() == 'i') {
                    consume();
                    imaginary = 1.0;
                } else {
                    imaginary = readRational(radix, decimal);
                    if (peek() == 'i') {
                        consume();
                    } else {
                        syntaxError("'i' expected", false);
                    }
                }
            }
        }
    }
    return makeNumberFromParts(real, imaginary, inexact);
}

double SchemeReader::readRational(int radix, bool& decimalSeen) {
    bool negative = false;
    if (peek() == '-' || peek() == '+') {
        negative = peek() == '-';
        consume();
    }
    double small = 0.0;
    if (radix == 10 && readSmallDecimal(negative, decimalSeen, small)) return small;
    Rational value;
    bool pointOrExponent = false;
    if (radix == 10) {
        pointOrExponent = readDecimal(value.numerator, value.denominator);
    } else {
        value.numerator = readDigits(radix);
    }
    decimalSeen = decimalSeen || pointOrExponent;
    if (!pointOrExponent && peek() == '/') {
        consume();
        value.denominator = readDigits(radix);
    }
    if (negative) value.numerator = integerNegate(value.numerator);
    value.normalize();
    return value.toDouble();
}

// The literals data files are made of (digits with at most one point, or
// two digit runs around a slash, each short enough for 64 bits, maybe with
// a two-digit exponent) are read without big integers, to the very double
// the exact path gives: the fraction in lowest terms, its whole part plus
// the remainder's quotient. Anything else ('#' digits, long runs, a zero or
// missing denominator, values beyond 64 bits or fractions beyond 2^53) is
// left unread for the exact path.
bool SchemeReader::readSmallDecimal(bool negative, bool& decimalSeen, double& value) {
    constexpr int kMaxRunDigits = 18;  // 10^18 < 2^64
    constexpr uint64_t kExactLimit = uint64_t{1} << 53;
    fillLookahead(1);
    uint64_t numerator = 0;
    uint64_t denominator = 1;
    int digits = 0;
    bool point = false;
    std::size_t at = 0;
    auto exponentMarker = [](int c) {
        int u = upper(c);
        return u == 'D' || u == 'E' || u == 'F' || u == 'L' || u == 'S';
    };
    bool exponent = false;
    for (;; ++at) {
        int c = peekLoaded(at);
        if (isDigit(c)) {
            if (++digits > kMaxRunDigits) return false;
            numerator = numerator * 10 + static_cast<uint64_t>(c - '0');
            if (point) denominator *= 10;
        } else if (c == '.' && !point) {
            point = true;
        } else if (c == '#') {
            return false;
        } else {
            exponent = exponentMarker(c);
            break;
        }
    }
    if (digits == 0) return false;
    if (exponent) {
        // A short exponent scales the numerator or the denominator while
        // both stay within 64 bits.
        ++at;
        bool negativeExponent = peekLoaded(at) == '-';
        if (negativeExponent || peekLoaded(at) == '+') ++at;
        int power = 0;
        int exponentDigits = 0;
        for (; isDigit(peekLoaded(at)); ++at) {
            if (++exponentDigits > 2) return false;
            power = power * 10 + (peekLoaded(at) - '0');
        }
        if (exponentDigits == 0) return false;
        uint64_t& scaled = negativeExponent ? denominator : numerator;
        for (int i = 0; i < power; ++i) {
            if (__builtin_mul_overflow(scaled, uint64_t{10}, &scaled)) return false;
        }
        point = true;
    } else if (!point && peekLoaded(at) == '/') {
        denominator = 0;
        int denominatorDigits = 0;
        for (++at;; ++at) {
            int c = peekLoaded(at);
            if (!isDigit(c)) {
                // A hexadecimal letter is the exact path's error to report.
                if (upper(c) >= 'A' && upper(c) <= 'F') return false;
                break;
            }
            if (++denominatorDigits > kMaxRunDigits) return false;
            denominator = denominator * 10 + static_cast<uint64_t>(c - '0');
        }
        if (denominator == 0) return false;
    }
    if (denominator != 1) {
        uint64_t a = numerator;
        uint64_t b = denominator;
        while (b != 0) {
            uint64_t r = a % b;
            a = b;
            b = r;
        }
        numerator /= a;
        denominator /= a;
    }
    if (denominator >= kExactLimit || numerator / denominator >= kExactLimit) return false;
    double v = static_cast<double>(numerator / denominator) +
               static_cast<double>(numerator % denominator) / static_cast<double>(denominator);
    value = negative && numerator != 0 ? -v : v;
    decimalSeen = decimalSeen || point;
    consume(at);
    return true;
}

namespace {

// Digits taken into an integer a block at a time: the integer is
// multiplied once for up to nine decimal digits (as many of a radix as fit
// 32 bits), not once per digit, which made a literal of 300,000 digits
// cost seconds.
class DigitBlocks {
public:
    DigitBlocks(Integer& target, uint32_t radix) : target_(target), radix_(radix) {}
    ~DigitBlocks() = default;
    DigitBlocks(const DigitBlocks&) = delete;
    DigitBlocks& operator=(const DigitBlocks&) = delete;

    void add(uint32_t digit) {
        if (scale_ > UINT32_MAX / radix_) flush();
        block_ = block_ * radix_ + digit;
        scale_ *= radix_;
    }
    // Brings the integer up to date; call before it is looked at.
    void flush() {
        if (scale_ > 1) target_.multiplyAdd(scale_, block_);
        block_ = 0;
        scale_ = 1;
    }

private:
    Integer& target_;
    uint32_t radix_;
    uint32_t block_ = 0;
    uint32_t scale_ = 1;
};

}  // namespace

bool SchemeReader::readDecimal(Integer& numerator, Integer& denominator) {
    bool point = false;
    long digits = 0;
    long fractionDigits = 0;
    DigitBlocks numeratorDigits(numerator, 10);
    DigitBlocks denominatorDigits(denominator, 10);
    auto done = [&](bool result) {
        numeratorDigits.flush();
        denominatorDigits.flush();
        return result;
    };
    for (;;) {
        int c = upper(peek());
        if (isDigit(c)) {
            numeratorDigits.add(static_cast<uint32_t>(c - '0'));
            ++digits;
            if (point) {
                denominatorDigits.add(0);
                ++fractionDigits;
            }
            consume();
        } else if (c == '#') {
            consume();
        } else if (c == '.') {
            if (point) return done(true);
            point = true;
            consume();
        } else if (c == 'D' || c == 'E' || c == 'F' || c == 'L' || c == 'S') {
            done(true);
            applyExponent(numerator, denominator, readExponent(), digits, fractionDigits);
            return true;
        } else {
            return done(point);
        }
    }
}

void SchemeReader::applyExponent(Integer& numerator, Integer& denominator, long exponent, long digits,
                                 long fractionDigits) {
    if (exponent == 0) return;
    // A power of ten too long for the integers is an error whatever the
    // digits are (zero digits with a positive exponent stay zero).
    if (exponent > 0 && numerator.isZero()) return;
    const long magnitude = exponent < 0 ? -exponent : exponent;
    if (static_cast<double>(magnitude) * 3.3219280948873623 / 16.0 >
        static_cast<double>(Integer::kMaxDigits)) {
        integerPowerOfTen(magnitude);  // reports the length
    }
    if (!numerator.isZero()) {
        // numerator / 10^fractionDigits lies in [10^-fractionDigits,
        // 10^(digits - fractionDigits)): far beyond a double's range either
        // way, an equivalent short fraction gives the same double without
        // building a power of ten of thousands of digits.
        if (exponent - fractionDigits > kDoubleDecimalRange) {
            numerator = integerShift(Integer(1), kBeyondDoubleBits);
            denominator = Integer(1);
            return;
        }
        if (digits - fractionDigits + exponent < -kDoubleDecimalRange) {
            numerator = Integer(1);
            denominator = integerShift(Integer(1), kBeyondDoubleBits);
            return;
        }
    }
    if (exponent > 0) {
        numerator = integerMultiply(numerator, integerPowerOfTen(exponent));
    } else {
        denominator = integerMultiply(denominator, integerPowerOfTen(-exponent));
    }
}

Integer SchemeReader::readDigits(int radix) {
    Integer value;
    DigitBlocks blocks(value, static_cast<uint32_t>(radix));
    for (;;) {
        int c = upper(peek());
        int digit;
        if (isDigit(c)) {
            digit = c - '0';
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            blocks.flush();
            return value;
        }
        if (digit >= radix) syntaxError("Illegal digit for given radix", false);
        blocks.add(static_cast<uint32_t>(digit));
        consume();
    }
}

long SchemeReader::readExponent() {
    consume();
    bool negative = false;
    if (peek() == '+' || peek() == '-') {
        negative = peek() == '-';
        consume();
    }
    if (!isDigit(peek())) syntaxError("Digit expected", false);
    long value = 0;
    while (isDigit(peek())) {
        if (value < kExponentCap) value = value * 10 + (peek() - '0');
        consume();
    }
    return negative ? -value : value;
}

// A port on bytes in memory, for reading a number out of a string.
class TextPort : public SchemePort {
public:
    TextPort(const char* bytes, std::size_t length) { queue_.assign(bytes, bytes + length); }

private:
    void refill(bool) override {
        queue_.clear();
        queueHead_ = 0;
        status_ |= kStatusEnd;
    }
};

}  // namespace

SchemeRef readNumberText(SchemeKernel& kernel, const char* bytes, std::size_t length) {
    TextPort port(bytes, length);
    SchemeReader reader(kernel, &port);
    return reader.readNumberToken();
}

SchemeRef readDatum(SchemeKernel& kernel, SchemeRef port) {
    SchemeCollectable* object = checkedDeref(port);
    if (object->typeId() != kTypePort) reportIllegalConversion(object->typeName(), SchemePort::kTypeName);
    SchemeReader reader(kernel, static_cast<SchemePort*>(object));
    return reader.readToken();
}
