// Equivalence and control builtins: "eqv?", "eq?", "equal?", "not",
// "procedure?", the environment procedures, "exception" and
// "internal-macro-expand". Numbers compare by real part and identifiers
// without regard to case; "eq?" compares strings by content, "eqv?" not.
#include <cstring>
#include <functional>
#include <unordered_set>
#include <utility>

#include "scheme/scheme_builtins.h"
#include "scheme/scheme_environment.h"
#include "scheme/scheme_kernel.h"
#include "scheme/scheme_messages.h"
#include "scheme/scheme_number.h"
#include "scheme/scheme_pair.h"
#include "scheme/scheme_string.h"
#include "scheme/scheme_vector.h"

namespace {

enum class Equivalence { Eqv, Eq };

struct PairHash {
    std::size_t operator()(const std::pair<const void*, const void*>& p) const {
        const std::size_t h = std::hash<const void*>()(p.first);
        return h ^ (std::hash<const void*>()(p.second) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
    }
};

// The equivalence of two values of the same type that are not pairs or
// vectors (which only "equal?" looks into).
bool atomsEquivalent(const SchemeRef& a, const SchemeRef& b, bool stringsByContent) {
    switch (a.type()) {
        case kTypeString:
            return stringsByContent &&
                   std::strcmp(static_cast<const SchemeString*>(a.object())->c_str(),
                               static_cast<const SchemeString*>(b.object())->c_str()) == 0;
        case kTypeNumber:
            return static_cast<const SchemeNumber*>(a.object())->real ==
                   static_cast<const SchemeNumber*>(b.object())->real;
        case kTypeBoolean:
            return (a.word0() == 0) == (b.word0() == 0);
        case kTypeChar:
            return a.word0() == b.word0();
        case kTypeIdentifier:
            return compareNoCase(static_cast<const SchemeIdentifier*>(a.object())->name(),
                                 static_cast<const SchemeIdentifier*>(b.object())->name()) == 0;
        default:
            return false;
    }
}

bool equivalent(const SchemeRef& a, const SchemeRef& b, Equivalence kind) {
    if (a == b) return true;
    if (a.isNull() || b.isNull() || a.type() != b.type()) return false;
    return atomsEquivalent(a, b, kind == Equivalence::Eq);
}

SchemeRef equivalenceBuiltin(SchemeKernel& kernel, const std::vector<SchemeRef>& values, Equivalence kind,
                             const char* name) {
    SchemeRef a;
    SchemeRef b;
    if (takeArgs(kernel, values, a, b, name)) return SchemeRef();
    return makeBoolean(equivalent(a, b, kind));
}

}  // namespace

int equalValues(const SchemeRef& a, const SchemeRef& b) {
    // An explicit stack: lists nested however deep compare without native
    // recursion. Past the first few thousand pairs and vectors, every two
    // that were compared already are remembered and not looked into again:
    // two circular structures are equal when walking them side by side
    // finds no difference, and that walk then ends, as every other list walk
    // of the interpreter does, instead of going round forever.
    constexpr std::size_t kWalkBeforeRemembering = 4096;
    std::vector<std::pair<const SchemeRef*, const SchemeRef*>> pending;
    std::unordered_set<std::pair<const void*, const void*>, PairHash> compared;
    std::size_t walked = 0;
    pending.emplace_back(&a, &b);
    while (!pending.empty()) {
        auto [x, y] = pending.back();
        pending.pop_back();
        if (*x == *y) continue;
        if (x->isNull() || y->isNull() || x->type() != y->type()) return 0;
        const bool container = x->type() == kTypePair || x->type() == kTypeVector;
        if (container && ++walked > kWalkBeforeRemembering &&
            !compared.emplace(x->object(), y->object()).second)
            continue;
        if (x->type() == kTypePair) {
            auto* p = static_cast<const SchemePair*>(x->object());
            auto* q = static_cast<const SchemePair*>(y->object());
            pending.emplace_back(&p->cdr(), &q->cdr());
            pending.emplace_back(&p->car(), &q->car());
        } else if (x->type() == kTypeVector) {
            const auto& u = static_cast<const SchemeVector*>(x->object())->elements();
            const auto& v = static_cast<const SchemeVector*>(y->object())->elements();
            if (u.size() != v.size()) return 0;
            for (std::size_t i = u.size(); i > 0; --i) pending.emplace_back(&u[i - 1], &v[i - 1]);
        } else if (!atomsEquivalent(*x, *y, true)) {
            return 0;
        }
    }
    return 1;
}

namespace schemebuiltins {

SchemeRef internalMacroExpand(SchemeKernel& kernel, const Values& values) {
    SchemeRef form;
    if (takeArgs(kernel, values, form, "internal-macro-expand")) return SchemeRef();
    return form;
}

SchemeRef eqvP(SchemeKernel& kernel, const Values& values) {
    return equivalenceBuiltin(kernel, values, Equivalence::Eqv, "eqv?");
}

SchemeRef eqP(SchemeKernel& kernel, const Values& values) {
    return equivalenceBuiltin(kernel, values, Equivalence::Eq, "eq?");
}

SchemeRef equalP(SchemeKernel& kernel, const Values& values) {
    SchemeRef a;
    SchemeRef b;
    if (takeArgs(kernel, values, a, b, "equal?")) return SchemeRef();
    return makeBoolean(equalValues(a, b));
}

SchemeRef notBuiltin(SchemeKernel& kernel, const Values& values) {
    SchemeRef x;
    if (takeArgs(kernel, values, x, "not")) return SchemeRef();
    return makeBoolean(hasType(x, kTypeBoolean) && x.word0() == 0);
}

SchemeRef procedureP(SchemeKernel& kernel, const Values& values) {
    SchemeRef x;
    if (takeArgs(kernel, values, x, "procedure?")) return SchemeRef();
    return makeBoolean(hasType(x, kTypeClosure) || hasType(x, kTypeContinuation));
}

SchemeRef schemeReportEnvironment(SchemeKernel& kernel, const Values&) {
    return kernel.globalEnvironment();
}

SchemeRef nullEnvironment(SchemeKernel& kernel, const Values&) {
    return makeEnvironment(kernel);
}

SchemeRef interactionEnvironment(SchemeKernel& kernel, const Values&) {
    return kernel.interactionEnvironment();
}

SchemeRef exception(SchemeKernel& kernel, const Values& values) {
    std::vector<SchemeRef>& kept = kernel.exceptionArguments();
    kept.clear();
    kept.insert(kept.end(), values.begin() + 1, values.end());
    evalError(kernel, kEvalGenericException);
    return SchemeRef();
}

}  // namespace schemebuiltins
