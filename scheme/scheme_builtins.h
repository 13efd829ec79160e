// The builtin procedures: the calling convention they share (argument
// counts, type tests, numbered messages, the empty list on failure) and the
// table of their names in registration order. A builtin never evaluates
// Scheme code; it inspects and builds values and reports a bad call through
// `evalError`, which abandons the evaluation.
#pragma once

#include <vector>

#include "scheme/scheme_kernel.h"
#include "scheme/scheme_procedure.h"
#include "scheme/scheme_ref.h"

class SchemeNumber;

// The builtins in the order the kernel binds them, with their handlers.
#define SCHEME_BUILTINS(X)                                  \
    X("internal-macro-expand", internalMacroExpand)         \
    X("eqv?", eqvP)                                         \
    X("eq?", eqP)                                           \
    X("equal?", equalP)                                     \
    X("number?", numberP)                                   \
    X("complex?", complexP)                                 \
    X("real?", realP)                                       \
    X("rational?", rationalP)                               \
    X("integer?", integerP)                                 \
    X("exact?", exactP)                                     \
    X("inexact?", inexactP)                                 \
    X("=", numEqual)                                        \
    X("<", numLess)                                         \
    X(">", numGreater)                                      \
    X("<=", numLessOrEqual)                                 \
    X(">=", numGreaterOrEqual)                              \
    X("+", add)                                             \
    X("-", subtract)                                        \
    X("*", multiply)                                        \
    X("/", divide)                                          \
    X("quotent", notProvided2)                              \
    X("reminder", notProvided2)                             \
    X("modulo", notProvided2)                               \
    X("numerator", notProvided1)                            \
    X("denominator", notProvided1)                          \
    X("floor", notProvided1)                                \
    X("ceiling", notProvided1)                              \
    X("truncate", notProvided1)                             \
    X("round", notProvided1)                                \
    X("exp", notProvided1)                                  \
    X("log", notProvided1)                                  \
    X("sin", notProvided1)                                  \
    X("cos", notProvided1)                                  \
    X("tan", notProvided1)                                  \
    X("asin", notProvided1)                                 \
    X("acos", notProvided1)                                 \
    X("atan", notProvided1)                                 \
    X("atan2", notProvided2)                                \
    X("sqrt", notProvided1)                                 \
    X("expt", notProvided1)                                 \
    X("make-rectangilar", notProvided1)                     \
    X("make-polar", notProvided1)                           \
    X("real-part", notProvided1)                            \
    X("imag-part", notProvided1)                            \
    X("magnitude", notProvided1)                            \
    X("angle", notProvided1)                                \
    X("exact->inexact", notProvided1)                       \
    X("inexact->exact", notProvided1)                       \
    X("number->string", numberToString)                     \
    X("string->number", stringToNumber)                     \
    X("pair?", pairP)                                       \
    X("cons", cons)                                         \
    X("car", car)                                           \
    X("cdr", cdr)                                           \
    X("set-car!", setCar)                                   \
    X("set-cdr!", setCdr)                                   \
    X("symbol?", symbolP)                                   \
    X("symbol->string", symbolToString)                     \
    X("string->symbol", stringToSymbol)                     \
    X("char?", charP)                                       \
    X("char=?", charEqual)                                  \
    X("char<?", charLess)                                   \
    X("char>?", charGreater)                                \
    X("char<=?", charLessOrEqual)                           \
    X("char>=?", charGreaterOrEqual)                        \
    X("char->integer", charToInteger)                       \
    X("integer->char", integerToChar)                       \
    X("make-string", makeStringBuiltin)                     \
    X("string?", stringP)                                   \
    X("string-length", stringLength)                        \
    X("string-ref", stringRef)                              \
    X("string-set!", stringSet)                             \
    X("vector?", vectorP)                                   \
    X("make-vector", makeVectorBuiltin)                     \
    X("list->vector", listToVector)                         \
    X("vector-length", vectorLength)                        \
    X("vector-ref", vectorRef)                              \
    X("vector-set!", vectorSet)                             \
    X("procedure?", procedureP)                             \
    X("scheme-report-environment", schemeReportEnvironment) \
    X("null-environment", nullEnvironment)                  \
    X("interaction-environment", interactionEnvironment)    \
    X("input-port?", inputPortP)                            \
    X("output-port?", outputPortP)                          \
    X("current-input-port", currentInputPort)               \
    X("current-output-port", currentOutputPort)             \
    X("open-input-file", openInputFile)                     \
    X("open-output-file", openOutputFile)                   \
    X("close-input-port", closePort)                        \
    X("close-output-port", closePort)                       \
    X("read-char", readChar)                                \
    X("peek-char", peekChar)                                \
    X("eof-object?", eofObjectP)                            \
    X("char-ready?", charReadyP)                            \
    X("write-char", writeChar)                              \
    X("read", read)                                         \
    X("write", write)                                       \
    X("exception", exception)                               \
    X("string-append", stringAppend)                        \
    X("reverse", reverse)                                   \
    X("not", notBuiltin)                                    \
    X("null?", nullP)                                       \
    X("list", list)                                         \
    X("caar", caar)                                         \
    X("cadr", cadr)                                         \
    X("cdar", cdar)                                         \
    X("cddr", cddr)

// The two more builtins of the patch installer's interpreter, bound right
// after ">=" when a kernel is built with them.
#define SCHEME_INSTALLER_BUILTINS(X) \
    X("bitwise-or", bitwiseOr)       \
    X("bitwise-and", bitwiseAnd)
constexpr const char* kInstallerBuiltinsAfter = ">=";

namespace schemebuiltins {

using Values = std::vector<SchemeRef>;

#define SCHEME_DECLARE_BUILTIN(name, handler) SchemeRef handler(SchemeKernel& kernel, const Values& values);
SCHEME_BUILTINS(SCHEME_DECLARE_BUILTIN)
SCHEME_INSTALLER_BUILTINS(SCHEME_DECLARE_BUILTIN)
#undef SCHEME_DECLARE_BUILTIN

// The name a builtin was registered under (element 0 of its values).
const char* calledName(const Values& values);
// What the builtin `handler` gives when called with two Numbers, for the
// arithmetic (+, -, *) and comparison builtins, none of which can fail on
// two Numbers; null for every other handler.
using NumberPairOperation = SchemeRef (*)(const SchemeNumber& a, const SchemeNumber& b);
NumberPairOperation numberPairOperation(EmbeddedHandler handler);
// A value passes a type test when the low byte of its type word matches.
inline bool hasType(const SchemeRef& ref, int type) {
    return ref.type() == type;
}
// The index a Number gives into `size` elements, or -1 when it is out of
// range (negative indices included).
long indexInto(const SchemeRef& number, std::size_t size);

}  // namespace schemebuiltins

// Exactly one, two or three arguments into the outputs: 0; any other count
// reports message 33 with `name`: 1.
int takeArgs(SchemeKernel& kernel, const std::vector<SchemeRef>& values, SchemeRef& a, const char* name);
int takeArgs(SchemeKernel& kernel, const std::vector<SchemeRef>& values, SchemeRef& a, SchemeRef& b,
             const char* name);
int takeArgs(SchemeKernel& kernel, const std::vector<SchemeRef>& values, SchemeRef& a, SchemeRef& b,
             SchemeRef& c, const char* name);

// Structural equality as "equal?" sees it; non-zero when equal.
int equalValues(const SchemeRef& a, const SchemeRef& b);

// The number of builtins in the table (the game's set).
int schemeBuiltinCount();
// Binds every builtin of the table in `environment`, in table order; the
// installer's set adds its two after ">=".
void registerSchemeBuiltins(SchemeKernel& kernel, const SchemeRef& environment,
                            SchemeBuiltinSet set = SchemeBuiltinSet::Game);
