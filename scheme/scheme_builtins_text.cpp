// Symbol, character and string builtins. Characters are signed codes;
// string bytes 128 to 255 read as negative codes.
#include <string>

#include "scheme/scheme_builtins.h"
#include "scheme/scheme_kernel.h"
#include "scheme/scheme_messages.h"
#include "scheme/scheme_number.h"
#include "scheme/scheme_string.h"

namespace schemebuiltins {

namespace {

// Strings made by "make-string" hold at most this many bytes; a larger
// length is reported rather than left to fail the allocation.
constexpr int64_t kMaxMadeString = int64_t{1} << 26;

// The cast is unchecked, so a caller must have tested the reference with hasType for kTypeString
// first. The pointer is borrowed, and the reference passed in must outlive its use.
SchemeString* stringOf(const SchemeRef& ref) {
    return static_cast<SchemeString*>(ref.object());
}

// Shared body of the five character comparisons, with the relation passed in as a lambda. A wrong
// argument count is left to takeArgs, whose true result means stop. An argument that is no
// character makes the answer false without an error report, unlike the string builtins that call
// evalError.
template <class Relation>
SchemeRef compareChars(SchemeKernel& kernel, const Values& values, const char* name, Relation relation) {
    SchemeRef a;
    SchemeRef b;
    if (takeArgs(kernel, values, a, b, name)) return SchemeRef();
    if (!hasType(a, kTypeChar) || !hasType(b, kTypeChar)) return makeBoolean(0);
    return makeBoolean(relation(a.word0(), b.word0()));
}

}  // namespace

SchemeRef symbolP(SchemeKernel& kernel, const Values& values) {
    SchemeRef x;
    if (takeArgs(kernel, values, x, "symbol?")) return SchemeRef();
    return makeBoolean(hasType(x, kTypeIdentifier));
}

// The name is copied into a new string, so changing the result with string-set! leaves the symbol
// as it was. After a type error the null result carries no meaning of its own, since evalError has
// already marked the evaluation as failed.
SchemeRef symbolToString(SchemeKernel& kernel, const Values& values) {
    SchemeRef x;
    if (takeArgs(kernel, values, x, "symbol->string")) return SchemeRef();
    if (!hasType(x, kTypeIdentifier)) {
        evalError(kernel, kEvalNonTypeArgument, "Identifier", "symbol->string");
        return SchemeRef();
    }
    const std::string& name = static_cast<const SchemeIdentifier*>(x.object())->text();
    return makeString(name.data(), name.size());
}

SchemeRef stringToSymbol(SchemeKernel& kernel, const Values& values) {
    SchemeRef x;
    if (takeArgs(kernel, values, x, "string->symbol")) return SchemeRef();
    if (!hasType(x, kTypeString)) {
        evalError(kernel, kEvalNonTypeArgument, "String", "string->symbol");
        return SchemeRef();
    }
    // The text is assigned byte for byte, with no search for an existing symbol and no change of
    // case. Being a copy, it does not follow later changes to the string.
    SchemeIdentifierPtr identifier = makeEmptyIdentifier();
    identifier->text() = stringOf(x)->text();
    return identifier;
}

SchemeRef charP(SchemeKernel& kernel, const Values& values) {
    SchemeRef x;
    if (takeArgs(kernel, values, x, "char?")) return SchemeRef();
    return makeBoolean(hasType(x, kTypeChar));
}

SchemeRef charEqual(SchemeKernel& kernel, const Values& values) {
    return compareChars(kernel, values, "char=?", [](int a, int b) { return a == b; });
}

// The order is that of the signed codes, not of the byte values. A string byte 200 is read as -56,
// so it compares less than the letter a, whose code is 97.
SchemeRef charLess(SchemeKernel& kernel, const Values& values) {
    return compareChars(kernel, values, "char<?", [](int a, int b) { return a < b; });
}

SchemeRef charGreater(SchemeKernel& kernel, const Values& values) {
    return compareChars(kernel, values, "char>?", [](int a, int b) { return a > b; });
}

SchemeRef charLessOrEqual(SchemeKernel& kernel, const Values& values) {
    return compareChars(kernel, values, "char<=?", [](int a, int b) { return a <= b; });
}

SchemeRef charGreaterOrEqual(SchemeKernel& kernel, const Values& values) {
    return compareChars(kernel, values, "char>=?", [](int a, int b) { return a >= b; });
}

SchemeRef charToInteger(SchemeKernel& kernel, const Values& values) {
    SchemeRef x;
    if (takeArgs(kernel, values, x, "char->integer")) return SchemeRef();
    // A wrong type gives a null value here without a report, and integer->char does the same.
    if (!hasType(x, kTypeChar)) return SchemeRef();
    return makeIntegerNumber(0, x.word0());
}

SchemeRef integerToChar(SchemeKernel& kernel, const Values& values) {
    SchemeRef x;
    if (takeArgs(kernel, values, x, "integer->char")) return SchemeRef();
    if (!hasType(x, kTypeNumber)) return SchemeRef();
    int64_t code = static_cast<const SchemeNumber*>(x.object())->asInteger();
    // Only the low 32 bits of the code are kept and then read as signed, with no range check.
    // 4294967361, which is 2^32 + 65, therefore gives 65, while -56 stays -56, so a negative code
    // from char->integer converts back to the same character.
    return makeChar(static_cast<int32_t>(static_cast<uint32_t>(code)));
}

// The fill is optional, so this builtin counts its arguments itself instead of calling takeArgs.
// values[0] is the procedure being called, hence a size of 2 means a length alone and 3 means a
// length and a fill.
SchemeRef makeStringBuiltin(SchemeKernel& kernel, const Values& values) {
    if (values.size() < 2) {
        evalError(kernel, kEvalBuiltinArgumentCount, "make-string");
        return SchemeRef();
    }
    // This test has to come before the length is read below, because the cast to SchemeNumber
    // there checks nothing.
    if (!hasType(values[1], kTypeNumber)) {
        evalError(kernel, kEvalUnsupportedType, "make-string");
        return SchemeRef();
    }
    int fill = ' ';
    if (values.size() >= 3) {
        // A fill that is no character is reported like any bad argument
        // instead of ending the program.
        if (values[2].typeFlags() != (kSchemeImmediateFlag | kTypeChar)) {
            evalError(kernel, kEvalNonTypeArgument, "Char", "make-string");
            return SchemeRef();
        }
        fill = SchemeCharPtr(values[2]).code();
    }
    // Surplus arguments are looked for only after the fill has been checked, so a call with both a
    // bad fill and too many arguments gets the report about the fill.
    if (values.size() > 3) {
        evalError(kernel, kEvalBuiltinArgumentCount, "make-string");
        return SchemeRef();
    }
    int64_t length = static_cast<const SchemeNumber*>(values[1].object())->asInteger();
    // The range is tested while the length is still signed: -1 converted to std::size_t would be
    // an enormous size. Both ends are allowed, so 0 gives an empty string and 67108864 is the
    // largest length.
    if (length < 0 || length > kMaxMadeString) {
        evalError(kernel, kEvalIllegalArguments, "make-string");
        return SchemeRef();
    }
    // A string holds bytes, so only the low eight bits of the fill survive. Code -56 is stored as
    // byte 200, which string-ref reads back as -56, but code 321 is stored as 65.
    std::string bytes(static_cast<std::size_t>(length), static_cast<char>(fill & 0xff));
    return makeString(bytes.data(), bytes.size());
}

SchemeRef stringP(SchemeKernel& kernel, const Values& values) {
    SchemeRef x;
    if (takeArgs(kernel, values, x, "string?")) return SchemeRef();
    return makeBoolean(hasType(x, kTypeString));
}

SchemeRef stringLength(SchemeKernel& kernel, const Values& values) {
    SchemeRef x;
    if (takeArgs(kernel, values, x, "string-length")) return SchemeRef();
    if (!hasType(x, kTypeString)) return SchemeRef();
    // The length counts bytes, and a double holds it exactly for any string that fits in memory.
    return makeNumber(0, static_cast<double>(stringOf(x)->length()));
}

SchemeRef stringRef(SchemeKernel& kernel, const Values& values) {
    SchemeRef s;
    SchemeRef i;
    if (takeArgs(kernel, values, s, i, "string-ref")) return SchemeRef();
    if (!hasType(s, kTypeString) || !hasType(i, kTypeNumber)) {
        evalError(kernel, kEvalIllegalArguments, "string-ref");
        return SchemeRef();
    }
    // indexInto signals a bad index by a negative result. That has to be tested before the
    // conversion to std::size_t, which would turn it into a huge offset.
    long index = indexInto(i, stringOf(s)->length());
    if (index < 0) {
        evalError(kernel, kEvalIndexOutOfRange, "string-ref");
        return SchemeRef();
    }
    // Going through signed char gives the same code on every platform, whether plain char is
    // signed there or not: byte 200 becomes -56.
    return makeChar(static_cast<signed char>(stringOf(s)->text()[static_cast<std::size_t>(index)]));
}

// Changes the string object in place, so every reference to that object sees the new character.
// All three types and the index are checked before the write, and a failed call leaves the string
// untouched.
SchemeRef stringSet(SchemeKernel& kernel, const Values& values) {
    SchemeRef s;
    SchemeRef i;
    SchemeRef c;
    if (takeArgs(kernel, values, s, i, c, "string-set!")) return SchemeRef();
    if (!hasType(s, kTypeString) || !hasType(i, kTypeNumber) || !hasType(c, kTypeChar)) {
        evalError(kernel, kEvalIllegalArguments, "string-set!");
        return SchemeRef();
    }
    long index = indexInto(i, stringOf(s)->length());
    if (index < 0) {
        evalError(kernel, kEvalIndexOutOfRange, "string-set!");
        return SchemeRef();
    }
    // The mask is the inverse of the signed reading in string-ref: -56 & 0xff is 200. A code
    // outside -128 to 255 loses its upper bits.
    stringOf(s)->text()[static_cast<std::size_t>(index)] = static_cast<char>(c.word0() & 0xff);
    return SchemeRef();
}

SchemeRef stringAppend(SchemeKernel& kernel, const Values& values) {
    SchemeRef a;
    SchemeRef b;
    if (takeArgs(kernel, values, a, b, "string-append")) return SchemeRef();
    if (!hasType(a, kTypeString) || !hasType(b, kTypeString)) {
        evalError(kernel, kEvalIllegalArguments, "string-append");
        return SchemeRef();
    }
    // The bytes are joined in a separate buffer, so neither argument changes and both may be the
    // same string.
    std::string joined = stringOf(a)->text() + stringOf(b)->text();
    return makeString(joined.data(), joined.size());
}

}  // namespace schemebuiltins
