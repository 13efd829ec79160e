// The nine special forms. Each works on the kernel's top frame, whose first
// value is the form object and whose form is the rest of the keyword's list.
// A form with parts missing is reported as a syntax error and abandons the
// evaluation.
#include "scheme/scheme_special_forms.h"

#include "scheme/scheme_continuation.h"
#include "scheme/scheme_environment.h"
#include "scheme/scheme_kernel.h"
#include "scheme/scheme_messages.h"
#include "scheme/scheme_pair.h"

namespace {

// Compares the whole type-and-flags word, so the empty list and immediates give null as well. The
// pointer takes no count: it is good only while something else, usually the frame's form, holds
// the pair.
const SchemePair* asPair(const SchemeRef& ref) {
    return ref.typeFlags() == kTypePair ? static_cast<const SchemePair*>(ref.object()) : nullptr;
}

// Borrowed like the result of asPair; null when the frame has no environment, which callers report
// as an unbound variable.
SchemeEnvironment* formEnvironmentOf(const SchemeRef& ref) {
    return ref.typeFlags() == kTypeEnvironment ? static_cast<SchemeEnvironment*>(ref.object()) : nullptr;
}

// Only the Boolean immediate with word 0 zero counts as false; the empty list and every heap
// value, a Number included, are true.
bool isFalse(const SchemeRef& value) {
    return value.typeFlags() == (kSchemeImmediateFlag | kTypeBoolean) && value.word0() == 0;
}

// Control comes back from here, so a caller must return at once and leave the frame alone.
void syntaxError(SchemeKernel& kernel, const char* form, const char* what) {
    evalError(kernel, kEvalSyntaxError, form, what);
}

// Phase 0 of set! and define (name expr): the name is kept unevaluated as
// value 1 and expr is evaluated in a frame of its own into value 2.
void evaluateSecond(SchemeKernel& kernel, const char* form) {
    SchemeFrame& top = kernel.frames().top();
    const SchemePair* list = asPair(top.form);
    const SchemePair* rest = list ? asPair(list->cdr()) : nullptr;
    if (!rest) {
        syntaxError(kernel, form, "needs a name and a value");
        return;
    }
    // For (set! x 5) the form is (x 5): the values become the form object and x, and 5 goes to the
    // new frame, whose result arrives as the third value.
    top.values.push_back(list->car());
    SchemeRef expression = rest->car();
    SchemeRef environment = top.environment;
    // Dropping the head of the list may delete the pair `list` points to, so name and expression
    // are taken out before this. The phase must also be set before the push, which puts another
    // frame on top.
    top.form = list->cdr();
    top.phase = 1;
    kernel.frames().push(expression, environment);
}

// Phase 1 of set! and define: the name and the value, both checked.
bool nameAndValue(SchemeKernel& kernel, const char* form, SchemeRef& name, SchemeRef& value,
                  SchemeEnvironment*& environment) {
    SchemeFrame& top = kernel.frames().top();
    if (top.values.size() < 3) {
        syntaxError(kernel, form, "has no value");
        return false;
    }
    // Copied into counted references, because the callers go on using them while they deliver a
    // result for this frame.
    name = top.values[1];
    value = top.values[2];
    // A name that is no identifier is reported, instead of ending the
    // program.
    if (name.typeFlags() != kTypeIdentifier) {
        syntaxError(kernel, form, "needs an identifier");
        return false;
    }
    // The identifier check has to come first, since the report below casts the name to an
    // identifier. The environment itself is only borrowed from the frame.
    environment = formEnvironmentOf(top.environment);
    if (!environment) {
        evalError(kernel, kEvalUnboundVariable, static_cast<SchemeIdentifier*>(name.object())->name());
        return false;
    }
    return true;
}

// Evaluates nothing: the closure shares the parameter list and the body with the source form and
// keeps a count on the defining environment. Neither parameters nor body are checked here, so
// (lambda (x)) gives a closure with an empty body.
class Lambda : public SchemeSpecialForm {
public:
    const char* formName() const override { return "Lambda"; }
    void apply(SchemeKernel& kernel) override {
        SchemeFrame& top = kernel.frames().top();
        const SchemePair* list = asPair(top.form);
        if (!list) {
            syntaxError(kernel, "lambda", "needs parameters");
            return;
        }
        SchemeClosurePtr closure = makeLambdaClosure(kernel);
        auto* lambda = static_cast<SchemeLambdaClosure*>(closure.get());
        lambda->parameters = list->car();
        lambda->body = list->cdr();
        lambda->environment = top.environment;
        kernel.deliver(std::move(closure));
    }
};

// Evaluates one expression per call and stays in phase 0; what is left of the form is the only
// record of progress.
class Begin : public SchemeSpecialForm {
public:
    const char* formName() const override { return "Begin"; }
    void apply(SchemeKernel& kernel) override {
        SchemeFrame& top = kernel.frames().top();
        if (top.form.isNull()) {
            // (begin) gives the unspecified value, so that a call that has
            // it as an argument still gets as many arguments as it shows.
            kernel.deliver(makeUnspecified());
            return;
        }
        const SchemePair* list = asPair(top.form);
        if (!list) {
            syntaxError(kernel, "begin", "improper list");
            return;
        }
        if (list->cdr().isNull()) {
            // The last expression takes over this frame instead of getting one of its own, so a
            // loop written as a call at the end of a body does not pile up frames here.
            top.setForm(list->car());
            return;
        }
        kernel.stepElement(0);
    }
};

// Phase 0 has the test evaluated into value 1; in phase 1 the form has shrunk to the branches. The
// chosen branch replaces this frame's form, and further elements after the second branch are
// ignored.
class If : public SchemeSpecialForm {
public:
    const char* formName() const override { return "If"; }
    void apply(SchemeKernel& kernel) override {
        SchemeFrame& top = kernel.frames().top();
        if (top.phase == 0) {
            if (!asPair(top.form)) {
                syntaxError(kernel, "if", "needs a test");
                return;
            }
            kernel.stepElement(1);
            return;
        }
        if (top.values.size() < 2) {
            syntaxError(kernel, "if", "test has no value");
            return;
        }
        const SchemePair* branches = asPair(top.form);
        // Both a missing first branch, as in (if t), and a false test without a second branch, as
        // in (if #f 1), give the unspecified value rather than an error.
        if (!branches) {
            kernel.deliver(makeUnspecified());
            return;
        }
        if (!isFalse(top.values[1])) {
            top.setForm(branches->car());
            return;
        }
        if (const SchemePair* otherwise = asPair(branches->cdr())) {
            top.setForm(otherwise->car());
            return;
        }
        kernel.deliver(makeUnspecified());
    }
};

class Quote : public SchemeSpecialForm {
public:
    const char* formName() const override { return "Quote"; }
    void apply(SchemeKernel& kernel) override {
        const SchemePair* list = asPair(kernel.frames().top().form);
        if (!list) {
            syntaxError(kernel, "quote", "needs a datum");
            return;
        }
        // A counted copy is made first, as `list` is only borrowed from the frame that the
        // delivery completes.
        SchemeRef datum = list->car();
        kernel.deliver(std::move(datum));
    }
};

// Changes an existing binding only; unlike Define it never makes one.
class Set : public SchemeSpecialForm {
public:
    const char* formName() const override { return "Set"; }
    void apply(SchemeKernel& kernel) override {
        if (kernel.frames().top().phase == 0) {
            evaluateSecond(kernel, "set!");
            return;
        }
        SchemeRef name;
        SchemeRef value;
        SchemeEnvironment* environment = nullptr;
        if (!nameAndValue(kernel, "set!", name, value, environment)) return;
        // Stays negative when the name has no binding, which is the only sign of failure looked at
        // here.
        int position = -1;
        environment->set(name, value, position);
        if (position < 0) {
            evalError(kernel, kEvalUnboundVariable, static_cast<SchemeIdentifier*>(name.object())->name());
            return;
        }
        kernel.deliver(makeUnspecified());
    }
};

class Define : public SchemeSpecialForm {
public:
    const char* formName() const override { return "Define"; }
    void apply(SchemeKernel& kernel) override {
        SchemeFrame& top = kernel.frames().top();
        // The procedure shape may be looked for in phase 0 only. After phase 0 of (define x (f 1))
        // the form is ((f 1)), whose first element is a pair too and would be taken for a
        // procedure's name and parameters.
        if (top.phase == 0) {
            const SchemePair* list = asPair(top.form);
            // For (define (f a b) body) the target is (f a b): f is the name and (a b) the
            // parameters. With (f . rest) the parameters are the bare identifier rest. Nothing
            // needs evaluating, so this shape is finished in a single call.
            const SchemePair* target = list ? asPair(list->car()) : nullptr;
            if (!target) {
                evaluateSecond(kernel, "define");
                return;
            }
            if (target->car().typeFlags() != kTypeIdentifier) {
                syntaxError(kernel, "define", "needs an identifier");
                return;
            }
            SchemeEnvironment* environment = formEnvironmentOf(top.environment);
            if (!environment) {
                evalError(kernel, kEvalUnboundVariable,
                          static_cast<SchemeIdentifier*>(target->car().object())->name());
                return;
            }
            SchemeClosurePtr closure = makeLambdaClosure(kernel);
            auto* lambda = static_cast<SchemeLambdaClosure*>(closure.get());
            lambda->parameters = target->cdr();
            lambda->body = list->cdr();
            lambda->environment = top.environment;
            // The closure holds the environment and the environment now holds the closure, a cycle
            // that counting alone does not free; dropReferences at the kernel's teardown is there
            // to break such cycles.
            environment->define(target->car(), closure);
            kernel.deliver(makeUnspecified());
            return;
        }
        SchemeRef name;
        SchemeRef value;
        SchemeEnvironment* environment = nullptr;
        if (!nameAndValue(kernel, "define", name, value, environment)) return;
        environment->define(name, value);
        kernel.deliver(makeUnspecified());
    }
};

// Phases 0 and 1 each have one operand evaluated, so phase 2 finds the form object, the expression
// and the environment as values 0 to 2. A missing second operand is caught by the pair check in
// phase 1.
class Eval : public SchemeSpecialForm {
public:
    const char* formName() const override { return "Eval"; }
    void apply(SchemeKernel& kernel) override {
        SchemeFrame& top = kernel.frames().top();
        if (top.phase < 2) {
            if (!asPair(top.form)) {
                syntaxError(kernel, "eval", "needs an expression and an environment");
                return;
            }
            kernel.stepElement(top.phase + 1);
            return;
        }
        if (top.values.size() < 3) {
            syntaxError(kernel, "eval", "has no value");
            return;
        }
        // Both are copied because the pop below destroys the frame that holds them.
        SchemeRef expression = top.values[1];
        SchemeRef environment = top.values[2];
        // The empty list leaves the expression without environment (its
        // variables are then unbound); anything else that is not an
        // environment is reported instead of ending the program.
        if (!environment.isNull() && environment.typeFlags() != kTypeEnvironment) {
            evalError(kernel, kEvalNonTypeArgument, "Environment", "eval");
            return;
        }
        // The new frame replaces this one, so the expression runs in the given environment and its
        // result goes straight to whoever waited for the eval.
        kernel.frames().pop();
        kernel.frames().push(expression, environment);
    }
};

class CallCC : public SchemeSpecialForm {
public:
    const char* formName() const override { return "CallCC"; }
    void apply(SchemeKernel& kernel) override {
        SchemeFrame& top = kernel.frames().top();
        if (top.phase == 0) {
            if (!asPair(top.form)) {
                syntaxError(kernel, "call-with-current-continuation", "needs a procedure");
                return;
            }
            kernel.stepElement(1);
            return;
        }
        if (top.values.size() < 2) {
            syntaxError(kernel, "call-with-current-continuation", "has no procedure");
            return;
        }
        SchemeContinuationPtr continuation = makeContinuation(kernel);
        // The copy includes this form's own frame, which is dropped again: the continuation must
        // end with the frame that waits for the result of the call.
        continuation->frames = kernel.frames().copy();
        continuation->frames.pop_back();
        // Builds the form (procedure continuation) out of finished values, not names, and lets it
        // take over this frame.
        SchemeRef call = makePair(kernel, top.values[1], makePair(kernel, continuation, SchemeRef()));
        top.setForm(call);
    }
};

// Evaluates all its operands, one per call, until the form is empty, then rewrites its values into
// those of an ordinary call and leaves the frame to the evaluator, delivering nothing itself.
class Apply : public SchemeSpecialForm {
public:
    const char* formName() const override { return "Apply"; }
    void apply(SchemeKernel& kernel) override {
        SchemeFrame& top = kernel.frames().top();
        if (!top.form.isNull()) {
            if (!asPair(top.form)) {
                syntaxError(kernel, "apply", "improper list");
                return;
            }
            kernel.stepElement(0);
            return;
        }
        std::vector<SchemeRef>& values = top.values;
        if (values.size() < 3) {
            syntaxError(kernel, "apply", "needs a procedure and a list");
            return;
        }
        // For (apply f 1 '(2 3)) the values are Apply, f, 1 and (2 3). Taking off the last and the
        // first leaves f and 1, and the loop below appends 2 and 3.
        SchemeRef list = std::move(values.back());
        values.pop_back();
        values.erase(values.begin());
        // A special form works on the unevaluated rest of its list, and by now that is empty.
        if (values[0].typeFlags() == kTypeSpecialForm) {
            syntaxError(kernel, "apply", "of a special form");
            return;
        }
        // Must precede the loop below, which would never end on a circular list and would keep
        // adding values.
        if (schemeListIsCircular(list)) {
            evalError(kernel, kEvalApplyImproperList);
            return;
        }
        const SchemeRef* at = &list;
        while (const SchemePair* pair = asPair(*at)) {
            values.push_back(pair->car());
            at = &pair->cdr();
        }
        // Reached with a non-null rest for a dotted list such as (1 . 2), and also when the last
        // operand is no list at all; an empty list just adds no arguments.
        if (!at->isNull()) evalError(kernel, kEvalApplyImproperList);
    }
};

}  // namespace

// Each call makes a new object owned by the returned reference. A kind outside the enumeration
// would give the null reference.
SchemeSpecialFormPtr makeSpecialForm(SpecialFormKind kind) {
    SchemeSpecialForm* form = nullptr;
    switch (kind) {
        case SpecialFormKind::Lambda:
            form = new Lambda;
            break;
        case SpecialFormKind::Begin:
            form = new Begin;
            break;
        case SpecialFormKind::If:
            form = new If;
            break;
        case SpecialFormKind::Quote:
            form = new Quote;
            break;
        case SpecialFormKind::Set:
            form = new Set;
            break;
        case SpecialFormKind::Define:
            form = new Define;
            break;
        case SpecialFormKind::Eval:
            form = new Eval;
            break;
        case SpecialFormKind::CallCC:
            form = new CallCC;
            break;
        case SpecialFormKind::Apply:
            form = new Apply;
            break;
    }
    return SchemeSpecialFormPtr(SchemeRef(form));
}
