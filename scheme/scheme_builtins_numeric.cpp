// Numeric builtins: type predicates, comparisons, arithmetic, the number
// operations this dialect answers with the empty list, and conversions to
// and from text. Arithmetic works on doubles and never changes a number's
// inexact mark: a result takes the mark of its first argument.
#include <string>

#include "scheme/scheme_builtins.h"
#include "scheme/scheme_kernel.h"
#include "scheme/scheme_messages.h"
#include "scheme/scheme_number.h"
#include "scheme/scheme_reader.h"
#include "scheme/scheme_string.h"

namespace schemebuiltins {

namespace {

// The cast is unchecked, so each use follows a test for kTypeNumber on the same value.
const SchemeNumber* numericOf(const SchemeRef& ref) {
    return static_cast<const SchemeNumber*>(ref.object());
}

// Shared body of the type predicates. A value that is not a Number answers false without a report,
// and the `&&` keeps `test` from ever seeing one.
template <class Test>
SchemeRef numberPredicate(SchemeKernel& kernel, const Values& values, const char* name, Test test) {
    SchemeRef x;
    if (takeArgs(kernel, values, x, name)) return SchemeRef();
    return makeBoolean(hasType(x, kTypeNumber) && test(*numericOf(x)));
}

// True while each adjacent pair of Numbers keeps the relation; false at the
// first pair that breaks it or holds a non-Number.
template <class Breaks>
SchemeRef compareChain(const Values& values, Breaks breaks) {
    // Starts at slot 2 because slot 0 is the procedure and slot 1 has no left neighbour. With no
    // argument or a single one the loop does not run, and the answer is true.
    for (std::size_t i = 2; i < values.size(); ++i) {
        if (!hasType(values[i - 1], kTypeNumber) || !hasType(values[i], kTypeNumber)) return makeBoolean(0);
        // `breaks` is the opposite of the relation asked for. In (< 1 3 2) the test "greater or
        // equal" fails for 1 and 3 but holds for 3 and 2, so the chain is false.
        if (breaks(*numericOf(values[i - 1]), *numericOf(values[i]))) return makeBoolean(0);
    }
    return makeBoolean(1);
}

enum class Operation { Add, Subtract, Multiply, Divide };

// Changes `result` in place as the left operand. It must therefore be a Number made for this call,
// not an argument, which the program may still refer to.
void combine(SchemeNumber& result, const SchemeNumber& other, Operation operation) {
    switch (operation) {
        case Operation::Add:
            result.add(other);
            break;
        case Operation::Subtract:
            result.subtract(other);
            break;
        case Operation::Multiply:
            result.multiply(other);
            break;
        case Operation::Divide:
            result.divide(other);
            break;
    }
}

// `start` is the neutral value of the operation and counts only for calls with fewer than two
// arguments: (+) is 0, (*) is 1, (- 5) is 0 - 5 and (/ 4) is 1 / 4, or 0.25. With more arguments
// the first one takes its place and the rest are applied from left to right, so (- 10 3 2) goes
// 10, 7, 5.
SchemeRef accumulate(SchemeKernel& kernel, const Values& values, Operation operation, int start,
                     const char* name) {
    const bool invertsOne = operation == Operation::Subtract || operation == Operation::Divide;
    // A lone Number under + or * is its own result, so it is returned as it is. Subtraction and
    // division must go on, since they negate or invert it.
    if (values.size() == 2 && !invertsOne && hasType(values[1], kTypeNumber)) return values[1];
    SchemeNumberPtr result = makeIntegerNumber(0, start);
    SchemeNumber* number = result.get();
    if (values.size() == 1) return result;
    if (values.size() == 2) {
        if (hasType(values[1], kTypeNumber)) {
            combine(*number, *numericOf(values[1]), operation);
        } else {
            evalError(kernel, kEvalNonTypeArgument, "Number", name);
        }
        return result;
    }
    // The first argument is copied into the new Number, so the folding below does not alter it.
    // Its flags come along and give the result its mark.
    if (hasType(values[1], kTypeNumber)) {
        const SchemeNumber* first = numericOf(values[1]);
        number->real = first->real;
        number->imaginary = first->imaginary;
        number->flags = first->flags;
    } else {
        evalError(kernel, kEvalNonTypeArgument, "Number", name);
    }
    // An argument that is not a Number is reported and left out, and the folding goes on: (- 10
    // "a" 3) still works out 7. One call can thus make several reports.
    for (std::size_t i = 2; i < values.size(); ++i) {
        if (hasType(values[i], kTypeNumber)) {
            combine(*number, *numericOf(values[i]), operation);
        } else {
            evalError(kernel, kEvalNonTypeArgument, "Number", name);
        }
    }
    return result;
}

// Count and Number checks of the operations that yield the empty list.
SchemeRef checkedNotProvided(SchemeKernel& kernel, const Values& values, std::size_t count) {
    // The name for reports comes from the call itself and not from a constant, so these handlers
    // can be bound under more than one name.
    const char* name = calledName(values);
    SchemeRef a;
    SchemeRef b;
    // `a` and `b` only let takeArgs check the number of arguments; the loop below reads `values`
    // directly. Any count but 1 is treated as 2.
    int failed = count == 1 ? takeArgs(kernel, values, a, name) : takeArgs(kernel, values, a, b, name);
    if (failed) return SchemeRef();
    for (std::size_t i = 1; i < values.size(); ++i) {
        if (!hasType(values[i], kTypeNumber)) {
            evalError(kernel, kEvalNonTypeArgument, "Number", name);
            return SchemeRef();
        }
    }
    return SchemeNumber::notProvided();
}

// `a` combined with `b` in a new Number with the mark of `a`: what
// `accumulate` gives for two Numbers.
template <Operation operation>
SchemeRef combined(const SchemeNumber& a, const SchemeNumber& b) {
    // A new Number starts from the parts of `a`, so neither operand is changed. The flags are set
    // afterwards, replacing the 0 given to the constructor.
    auto* number = new SchemeNumber(0, a.real, a.imaginary);
    number->flags = a.flags;
    combine(*number, b, operation);
    return SchemeNumberPtr(number, SchemeFreshValue{});
}

// What `compareChain` gives for two Numbers.
template <bool (SchemeNumber::*breaks)(const SchemeNumber&) const>
SchemeRef compared(const SchemeNumber& a, const SchemeNumber& b) {
    // The method tests the opposite relation, hence the negation. For 1 < 2, greaterOrEqual
    // answers false and the result is true.
    return makeBoolean(!(a.*breaks)(b));
}

}  // namespace

// Finds a direct function for a builtin called with two Numbers, which needs neither an argument
// vector nor type checks. The caller must make sure that there are exactly two operands and that
// both are Numbers. Other handlers, division among them, give a null pointer, and the call then
// has to go through the handler itself. Each comparison here must name the same opposite relation
// as its builtin below, or the two routes would disagree.
NumberPairOperation numberPairOperation(EmbeddedHandler handler) {
    if (handler == add) return combined<Operation::Add>;
    if (handler == subtract) return combined<Operation::Subtract>;
    if (handler == numEqual) return compared<&SchemeNumber::notEquals>;
    if (handler == numLess) return compared<&SchemeNumber::greaterOrEqual>;
    if (handler == numGreater) return compared<&SchemeNumber::lessOrEqual>;
    if (handler == numLessOrEqual) return compared<&SchemeNumber::greaterThan>;
    if (handler == numGreaterOrEqual) return compared<&SchemeNumber::lessThan>;
    if (handler == multiply) return combined<Operation::Multiply>;
    return nullptr;
}

SchemeRef numberP(SchemeKernel& kernel, const Values& values) {
    return numberPredicate(kernel, values, "number?", [](const SchemeNumber&) { return true; });
}

// Applies the same test as "number?", so the two agree on every value.
SchemeRef complexP(SchemeKernel& kernel, const Values& values) {
    return numberPredicate(kernel, values, "complex?", [](const SchemeNumber&) { return true; });
}

SchemeRef realP(SchemeKernel& kernel, const Values& values) {
    return numberPredicate(kernel, values, "real?", [](const SchemeNumber& n) { return n.isReal(); });
}

// Shares its test with "real?": a Number counts as rational exactly when isReal holds.
SchemeRef rationalP(SchemeKernel& kernel, const Values& values) {
    return numberPredicate(kernel, values, "rational?", [](const SchemeNumber& n) { return n.isReal(); });
}

SchemeRef integerP(SchemeKernel& kernel, const Values& values) {
    return numberPredicate(kernel, values, "integer?", [](const SchemeNumber&) { return false; });
}

SchemeRef exactP(SchemeKernel& kernel, const Values& values) {
    return numberPredicate(kernel, values, "exact?", [](const SchemeNumber& n) { return n.isExact(); });
}

SchemeRef inexactP(SchemeKernel& kernel, const Values& values) {
    return numberPredicate(kernel, values, "inexact?", [](const SchemeNumber& n) { return n.isInexact(); });
}

// The kernel parameter has no name because the comparisons report nothing; a wrong type just makes
// them false.
SchemeRef numEqual(SchemeKernel&, const Values& values) {
    return compareChain(values, [](const SchemeNumber& a, const SchemeNumber& b) { return a.notEquals(b); });
}

// "Less" is broken by "greater or equal", so equal neighbours fail: (< 2 2) is false.
SchemeRef numLess(SchemeKernel&, const Values& values) {
    return compareChain(values,
                        [](const SchemeNumber& a, const SchemeNumber& b) { return a.greaterOrEqual(b); });
}

SchemeRef numGreater(SchemeKernel&, const Values& values) {
    return compareChain(values,
                        [](const SchemeNumber& a, const SchemeNumber& b) { return a.lessOrEqual(b); });
}

// Only "greater" breaks the chain, so equal neighbours pass: (<= 2 2 3) is true.
SchemeRef numLessOrEqual(SchemeKernel&, const Values& values) {
    return compareChain(values,
                        [](const SchemeNumber& a, const SchemeNumber& b) { return a.greaterThan(b); });
}

SchemeRef numGreaterOrEqual(SchemeKernel&, const Values& values) {
    return compareChain(values, [](const SchemeNumber& a, const SchemeNumber& b) { return a.lessThan(b); });
}

SchemeRef add(SchemeKernel& kernel, const Values& values) {
    return accumulate(kernel, values, Operation::Add, 0, "+");
}

SchemeRef subtract(SchemeKernel& kernel, const Values& values) {
    return accumulate(kernel, values, Operation::Subtract, 0, "-");
}

SchemeRef multiply(SchemeKernel& kernel, const Values& values) {
    return accumulate(kernel, values, Operation::Multiply, 1, "*");
}

// Folds from the left, so (/ 8 2 2) goes 8, 4, 2.
SchemeRef divide(SchemeKernel& kernel, const Values& values) {
    return accumulate(kernel, values, Operation::Divide, 1, "/");
}

SchemeRef notProvided1(SchemeKernel& kernel, const Values& values) {
    return checkedNotProvided(kernel, values, 1);
}

SchemeRef notProvided2(SchemeKernel& kernel, const Values& values) {
    return checkedNotProvided(kernel, values, 2);
}

SchemeRef numberToString(SchemeKernel& kernel, const Values& values) {
    SchemeRef x;
    if (takeArgs(kernel, values, x, "number->string")) return SchemeRef();
    if (!hasType(x, kTypeNumber)) {
        evalError(kernel, kEvalNonTypeArgument, "Number", "number->string");
        return SchemeRef();
    }
    std::string text;
    numericOf(x)->toString(text);
    // Passes the length along with the characters, so the new string does not depend on a closing
    // NUL.
    return makeString(text.data(), text.size());
}

SchemeRef stringToNumber(SchemeKernel& kernel, const Values& values) {
    SchemeRef x;
    if (takeArgs(kernel, values, x, "string->number")) return SchemeRef();
    if (!hasType(x, kTypeString)) {
        evalError(kernel, kEvalNonTypeArgument, "String", "string->number");
        return SchemeRef();
    }
    const auto* string = static_cast<const SchemeString*>(x.object());
    // The closing NUL ends the number as any delimiter would.
    return readNumberText(kernel, string->c_str(), string->length() + 1);
}

}  // namespace schemebuiltins
