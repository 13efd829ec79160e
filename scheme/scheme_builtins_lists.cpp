// Pair, list and vector builtins.
#include <string>

#include "scheme/scheme_builtins.h"
#include "scheme/scheme_kernel.h"
#include "scheme/scheme_messages.h"
#include "scheme/scheme_number.h"
#include "scheme/scheme_pair.h"
#include "scheme/scheme_vector.h"

namespace schemebuiltins {

namespace {

// Vectors made from Scheme code hold at most this many elements; a larger
// count is reported rather than left to fail the allocation.
constexpr int64_t kMaxMadeVector = int64_t{1} << 24;

// The cast is unchecked, so a caller tests for kTypePair first. The pointer is borrowed from the
// reference and must not be used once the pair is gone.
const SchemePair* pairOf(const SchemeRef& ref) {
    return static_cast<const SchemePair*>(ref.object());
}

// "car", "cdr" and the two-step accessors: exactly one argument, checked
// here; `path` is read from the last step to the first ("ad" for cadr: the
// cdr, then the car), each step on a Pair.
SchemeRef access(SchemeKernel& kernel, const Values& values, const char* path, const char* name) {
    // Slot 0 of `values` belongs to the called procedure, so one argument makes a size of 2.
    if (values.size() != 2) {
        evalError(kernel, kEvalBuiltinArgumentCount, name);
        return SchemeRef();
    }
    SchemeRef at = values[1];
    // For cadr of (1 2 3) the path "ad" is read from its end: "d" gives (2 3), then "a" gives 2.
    // For cadr of (1) the "d" step gives the empty list, which then fails the Pair test of the "a"
    // step and is reported.
    for (const char* step = path + std::char_traits<char>::length(path); step != path;) {
        --step;
        if (!hasType(at, kTypePair)) {
            evalError(kernel, kEvalNonTypeArgument, "Pair", name);
            return SchemeRef();
        }
        // The part lives inside the pair that `at` refers to, so it gets a reference of its own
        // before `at` is overwritten.
        SchemeRef next = *step == 'a' ? pairOf(at)->car() : pairOf(at)->cdr();
        at = std::move(next);
    }
    return at;
}

// Changes the pair in place, so the change shows through every other reference to it. Nothing here
// stops a list from being tied back into itself, which is why code that walks a list to its end
// has to test for a circle first. The result is the empty list on success as well as after a
// report.
SchemeRef setPart(SchemeKernel& kernel, const Values& values, bool car, const char* name) {
    SchemeRef pair;
    SchemeRef value;
    // A nonzero result means that takeArgs has already reported the call, so the builtin just
    // leaves without a second report.
    if (takeArgs(kernel, values, pair, value, name)) return SchemeRef();
    if (!hasType(pair, kTypePair)) {
        evalError(kernel, kEvalNonTypeArgument, "Pair", name);
        return SchemeRef();
    }
    auto* target = static_cast<SchemePair*>(pair.object());
    if (car) {
        target->setCar(value);
    } else {
        target->setCdr(value);
    }
    return SchemeRef();
}

}  // namespace

// A value of another type, the empty list included, answers false and is not reported.
SchemeRef pairP(SchemeKernel& kernel, const Values& values) {
    SchemeRef x;
    if (takeArgs(kernel, values, x, "pair?")) return SchemeRef();
    return makeBoolean(hasType(x, kTypePair));
}

SchemeRef cons(SchemeKernel& kernel, const Values& values) {
    SchemeRef a;
    SchemeRef b;
    if (takeArgs(kernel, values, a, b, "cons")) return SchemeRef();
    return makePair(kernel, a, b);
}

SchemeRef car(SchemeKernel& kernel, const Values& values) {
    return access(kernel, values, "a", "car");
}

SchemeRef cdr(SchemeKernel& kernel, const Values& values) {
    return access(kernel, values, "d", "cdr");
}

SchemeRef caar(SchemeKernel& kernel, const Values& values) {
    return access(kernel, values, "aa", "caar");
}

SchemeRef cadr(SchemeKernel& kernel, const Values& values) {
    return access(kernel, values, "ad", "cadr");
}

SchemeRef cdar(SchemeKernel& kernel, const Values& values) {
    return access(kernel, values, "da", "cdar");
}

SchemeRef cddr(SchemeKernel& kernel, const Values& values) {
    return access(kernel, values, "dd", "cddr");
}

SchemeRef setCar(SchemeKernel& kernel, const Values& values) {
    return setPart(kernel, values, true, "set-car!");
}

SchemeRef setCdr(SchemeKernel& kernel, const Values& values) {
    return setPart(kernel, values, false, "set-cdr!");
}

SchemeRef nullP(SchemeKernel& kernel, const Values& values) {
    SchemeRef x;
    if (takeArgs(kernel, values, x, "null?")) return SchemeRef();
    return makeBoolean(x.isNull());
}

// Builds from the last argument back, so each new pair is given a finished tail. For (list 1 2)
// the size is 3: the first step makes (2), the second (1 2), and the loop stops before slot 0.
// Without arguments the result is the empty list.
SchemeRef list(SchemeKernel& kernel, const Values& values) {
    SchemeRef result;
    for (std::size_t i = values.size(); i > 1; --i) result = makePair(kernel, values[i - 1], result);
    return result;
}

// A new list of the list's elements in reverse order; false when the list
// does not end in the empty list.
bool reverseList(SchemeKernel& kernel, const SchemeRef& list, SchemeRef& result) {
    // Clearing comes first, so `result` must not be the same reference as `list`, or the input
    // would be lost before the walk.
    result = SchemeRef();
    const SchemeRef* at = &list;
    while (hasType(*at, kTypePair)) {
        // Each element goes in front of those before it: 1, 2, 3 grows as (1), (2 1), (3 2 1).
        result = makePair(kernel, pairOf(*at)->car(), result);
        // Steps by pointer to the reference inside the pair, so the input list must stay unchanged
        // during the walk.
        at = &pairOf(*at)->cdr();
    }
    return at->isNull();
}

SchemeRef reverse(SchemeKernel& kernel, const Values& values) {
    SchemeRef x;
    if (takeArgs(kernel, values, x, "reverse")) return SchemeRef();
    // reverseList stops only at something that is not a Pair, so on a circular list it would add
    // pairs without end. The test has to come before it.
    if (schemeListIsCircular(x)) {
        evalError(kernel, kEvalIllegalArguments, "reverse");
        return SchemeRef();
    }
    SchemeRef result;
    // For an improper list such as (1 . 2) the walk ends at 2, and the partly built result is
    // dropped.
    if (!reverseList(kernel, x, result)) {
        evalError(kernel, kEvalIllegalArguments, "reverse");
        return SchemeRef();
    }
    return result;
}

SchemeRef vectorP(SchemeKernel& kernel, const Values& values) {
    SchemeRef x;
    if (takeArgs(kernel, values, x, "vector?")) return SchemeRef();
    return makeBoolean(hasType(x, kTypeVector));
}

// Takes a count and an optional fill value. The type of the count is checked before surplus
// arguments are, so a call wrong in both ways is reported for its type.
SchemeRef makeVectorBuiltin(SchemeKernel& kernel, const Values& values) {
    if (values.size() < 2) {
        evalError(kernel, kEvalBuiltinArgumentCount, "make-vector");
        return SchemeRef();
    }
    if (!hasType(values[1], kTypeNumber)) {
        evalError(kernel, kEvalUnsupportedType, "make-vector");
        return SchemeRef();
    }
    if (values.size() > 3) {
        evalError(kernel, kEvalBuiltinArgumentCount, "make-vector");
        return SchemeRef();
    }
    int64_t count = static_cast<const SchemeNumber*>(values[1].object())->asInteger();
    // Must come before the cast to an unsigned size, which would turn -1 into a huge count. Zero
    // passes, and so does the limit itself, 16777216; 16777217 is refused.
    if (count < 0 || count > kMaxMadeVector) {
        evalError(kernel, kEvalIllegalArguments, "make-vector");
        return SchemeRef();
    }
    return makeVector(kernel, static_cast<std::size_t>(count), values.size() == 3 ? values[2] : SchemeRef());
}

SchemeRef listToVector(SchemeKernel& kernel, const Values& values) {
    SchemeRef x;
    if (takeArgs(kernel, values, x, "list->vector")) return SchemeRef();
    if (!hasType(x, kTypePair)) {
        evalError(kernel, kEvalUnsupportedType, "list->vector");
        return SchemeRef();
    }
    // The loop below ends only at a value that is not a Pair, so a circular list would append
    // forever.
    if (schemeListIsCircular(x)) {
        evalError(kernel, kEvalImproperList, "list->vector");
        return SchemeRef();
    }
    SchemeVectorPtr vector = makeVector(kernel);
    const SchemeRef* at = &x;
    while (hasType(*at, kTypePair)) {
        vector->append(pairOf(*at)->car());
        at = &pairOf(*at)->cdr();
    }
    if (!at->isNull()) evalError(kernel, kEvalImproperList, "list->vector");
    return vector;
}

SchemeRef vectorLength(SchemeKernel& kernel, const Values& values) {
    SchemeRef x;
    if (takeArgs(kernel, values, x, "vector-length")) return SchemeRef();
    if (!hasType(x, kTypeVector)) return SchemeRef();
    return makeNumber(0, static_cast<double>(static_cast<const SchemeVector*>(x.object())->size()));
}

SchemeRef vectorRef(SchemeKernel& kernel, const Values& values) {
    SchemeRef v;
    SchemeRef i;
    if (takeArgs(kernel, values, v, i, "vector-ref")) return SchemeRef();
    if (!hasType(v, kTypeVector) || !hasType(i, kTypeNumber)) {
        evalError(kernel, kEvalIllegalArguments, "vector-ref");
        return SchemeRef();
    }
    auto* vector = static_cast<const SchemeVector*>(v.object());
    // A negative answer from indexInto marks an index it refuses, so the sign must be tested
    // before the element is touched.
    long index = indexInto(i, vector->size());
    if (index < 0) {
        evalError(kernel, kEvalIndexOutOfRange, "vector-ref");
        return SchemeRef();
    }
    return vector->ref(index);
}

// Stores into the existing vector, so other references to it see the new element. Success yields
// the empty list.
SchemeRef vectorSet(SchemeKernel& kernel, const Values& values) {
    SchemeRef v;
    SchemeRef i;
    SchemeRef value;
    if (takeArgs(kernel, values, v, i, value, "vector-set")) return SchemeRef();
    if (!hasType(v, kTypeVector) || !hasType(i, kTypeNumber)) {
        evalError(kernel, kEvalIllegalArguments, "vector-set");
        return SchemeRef();
    }
    auto* vector = static_cast<SchemeVector*>(v.object());
    long index = indexInto(i, vector->size());
    if (index < 0) {
        evalError(kernel, kEvalIndexOutOfRange, "vector-set");
        return SchemeRef();
    }
    vector->set(index, value);
    return SchemeRef();
}

}  // namespace schemebuiltins
