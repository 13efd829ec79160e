// The evaluation loop: top-level evaluation, the step on the top frame, the
// delivery of values to the frame below, and evaluation errors with their
// stack trace. Nothing here recurses on the machine stack: every nested
// expression is a frame of the kernel's frame stack.
#include <cstdio>
#include <string>

#include "scheme/scheme_builtins.h"
#include "scheme/scheme_datum_bounds.h"
#include "scheme/scheme_environment.h"
#include "scheme/scheme_kernel.h"
#include "scheme/scheme_messages.h"
#include "scheme/scheme_number.h"
#include "scheme/scheme_pair.h"
#include "scheme/scheme_port.h"
#include "scheme/scheme_writer.h"

namespace {

// Evaluation messages are filled into a buffer of this size.
constexpr std::size_t kEvalMessageBuffer = 2048;
// A stack trace shows this many frames from the top; deep recursion would
// otherwise print megabytes for one error.
constexpr std::size_t kTraceFrames = 64;
// Values larger than this (or circular) are shown by type in a trace.
constexpr std::size_t kTraceValueNodes = 1000;
// A builtin's call with at most this many arguments can be run at once.
constexpr std::size_t kDirectCallArguments = 8;
// A lambda closure's call with at most this many (loops have few).
constexpr std::size_t kDirectClosureArguments = 4;

SchemeEnvironment* environmentOf(const SchemeRef& ref) {
    return ref.typeFlags() == kTypeEnvironment ? static_cast<SchemeEnvironment*>(ref.object()) : nullptr;
}

const char* nameOfIdentifier(const SchemeRef& ref) {
    return static_cast<const SchemeIdentifier*>(ref.object())->name();
}

}  // namespace

void SchemeCollectable::apply(SchemeKernel& kernel) {
    SchemeFrame& top = kernel.frames().top();
    evalError(kernel, kEvalIllegalHead, top.values.empty() ? "()" : top.values[0].typeName());
}

void SchemeKernel::checkNullHead() {
    if (frames_.size() > 1 && !failed_) evalError(*this, kEvalNullHead);
}

void SchemeKernel::deliver(SchemeRef value) {
    frames_.pop();
    if (frames_.empty()) {
        schemeReport(kMsgStackEmpty, kSeverityFatal);
        return;
    }
    pushValue(frames_.top(), std::move(value));
}

void SchemeKernel::runFrames() {
    for (;;) {
        if (frames_.empty()) {
            schemeReport(kMsgStackEmpty, kSeverityFatal);
            return;
        }
        if (failed_) {
            frames_.clear();
            return;
        }
        if (frames_.size() > frameLimit_) {
            evalError(*this, kEvalSyntaxError, "Recursion too deep:", "the frame stack is full");
            continue;
        }
        if (stepLimit_ != 0 && ++steps_ > stepLimit_) {
            evalError(*this, kEvalSyntaxError, "Evaluation too long:", "the step limit is reached");
            continue;
        }
        SchemeFrame& top = frames_.top();
        if (top.form.isNull() && frames_.size() < 2) return;
        if (!top.values.empty() && top.values[0].typeFlags() == kTypeSpecialForm) {
            SchemeRef head = top.values[0];  // alive while it works
            head.object()->apply(*this);
            continue;
        }
        if (top.form.isNull()) {
            if (top.values.empty()) {
                deliver(SchemeRef());
                continue;
            }
            SchemeRef head = top.values[0];
            if (head.isNull()) {
                evalError(*this, kEvalNullHead);
            } else if (head.isImmediate()) {
                evalError(*this, kEvalIllegalHead, "<IMMEDIATE>");
            } else {
                head.object()->apply(*this);
            }
            continue;
        }
        if (top.form.typeFlags() == kTypePair) {
            if (top.values.size() == 1 && top.values[0].typeFlags() == kTypeClosure && top.phase == 0 &&
                callClosureAtOnce())
                continue;
            stepElement(0);
            continue;
        }
        // An atom: identifiers are looked up by name (and not rewritten),
        // everything else is its own value.
        SchemeRef result;
        if (top.form.typeFlags() == kTypeIdentifier) {
            int depth = 0;
            int position = -1;
            SchemeEnvironment* environment = environmentOf(top.environment);
            if (environment) result = environment->lookup(top.form, depth, position);
            if (position < 0) evalError(*this, kEvalUnboundVariable, nameOfIdentifier(top.form));
        } else {
            result = top.form;
        }
        deliver(std::move(result));
    }
}

void SchemeKernel::stepElement(int phase) {
    SchemeFrame& top = frames_.top();
    auto* pair = static_cast<SchemePair*>(top.form.object());
    const SchemeRef& element = pair->car();
    switch (element.typeFlags()) {
        case kSchemeImmediateFlag | kTypeParameter: {
            // The words of the address: depth and position.
            const SchemeEnvironment* environment = environmentOf(top.environment);
            const SchemeRef* slot =
                environment ? environment->slotAt(element.word0(), element.word1()) : nullptr;
            if (!slot) {
                evalError(*this, kEvalUnboundVariable, "<parameter>");
                pushValue(top, SchemeRef());
            } else {
                pushValue(top, SchemeRef(*slot));
            }
            break;
        }
        case kTypeIdentifier: {
            int depth = 0;
            int position = -1;
            SchemeRef value;
            SchemeEnvironment* environment = environmentOf(top.environment);
            if (environment) value = environment->lookup(element, depth, position);
            if (position < 0) {
                evalError(*this, kEvalUnboundVariable, nameOfIdentifier(element));
                pushValue(top, SchemeRef());
            } else {
                pushValue(top, std::move(value));
                // From now on this place of the code is read by address.
                pair->setCar(SchemeParameterPtr::make(depth, position));
            }
            break;
        }
        case kTypePair: {
            // Room first, so that `top` stays where it is while the new
            // frame is filled from it; `held` keeps the pair alive.
            frames_.reserveOneMore();
            SchemeFrame& caller = frames_.top();
            SchemeRef held(std::move(caller.form));
            caller.form = pair->cdr();
            caller.phase = phase;
            if (callBuiltinAtOnce(pair->car())) return;
            frames_.push(pair->car(), caller.environment);
            return;
        }
        default:
            pushValue(top, SchemeRef(element));
            break;
    }
    SchemeRef rest = pair->cdr();
    top.form = std::move(rest);
    top.phase = phase;
}

namespace {

// The place of an argument that needs no evaluation of its own: the slot of
// an addressed variable, or the constant itself. Null for anything else
// (a call, a name not yet addressed, an address that finds nothing).
const SchemeRef* placeOfArgument(const SchemeEnvironment& environment, const SchemeRef& element) {
    switch (element.typeFlags()) {
        case kSchemeImmediateFlag | kTypeParameter:
            return environment.slotAt(element.word0(), element.word1());
        case kTypePair:
        case kTypeIdentifier:
            return nullptr;
        default:
            return &element;
    }
}

// The closure an addressed head names, when it is of `kind`.
SchemeClosure* closureAt(const SchemeEnvironment& environment, const SchemeRef& head, int kind) {
    if (head.typeFlags() != (kSchemeImmediateFlag | kTypeParameter)) return nullptr;
    const SchemeRef* procedure = environment.slotAt(head.word0(), head.word1());
    if (!procedure || procedure->typeFlags() != kTypeClosure) return nullptr;
    auto* closure = static_cast<SchemeClosure*>(procedure->object());
    return closure->closureKind() == kind ? closure : nullptr;
}

// A call of an arithmetic or comparison builtin with two Numbers, which
// cannot fail: its frame could never be seen, so it needs none.
struct NumberPairCall {
    // Set by a successful `analyse`.
    schemebuiltins::NumberPairOperation operation;
    const SchemeNumber* a;
    const SchemeNumber* b;
    // The loop's steps for the head, the two arguments and the call.
    static constexpr std::size_t kSteps = 4;

    bool analyse(const SchemeEnvironment& environment, const SchemeRef& call) {
        auto* list = static_cast<const SchemePair*>(call.object());
        auto* builtin = static_cast<SchemeEmbeddedProcedure*>(
            closureAt(environment, list->car(), SchemeClosure::kEmbedded));
        if (!builtin || list->cdr().typeFlags() != kTypePair) return false;
        auto* first = static_cast<const SchemePair*>(list->cdr().object());
        if (first->cdr().typeFlags() != kTypePair) return false;
        auto* second = static_cast<const SchemePair*>(first->cdr().object());
        if (!second->cdr().isNull()) return false;
        const SchemeRef* x = placeOfArgument(environment, first->car());
        const SchemeRef* y = placeOfArgument(environment, second->car());
        if (!x || !y || x->typeFlags() != kTypeNumber || y->typeFlags() != kTypeNumber) return false;
        operation = schemebuiltins::numberPairOperation(builtin->handler());
        a = static_cast<const SchemeNumber*>(x->object());
        b = static_cast<const SchemeNumber*>(y->object());
        return operation != nullptr;
    }
    SchemeRef result() const { return operation(*a, *b); }
};

}  // namespace

bool SchemeKernel::callBuiltinAtOnce(const SchemeRef& call) {
    if (failed_) return false;
    SchemeFrame& caller = frames_.top();
    const SchemeEnvironment* environment = environmentOf(caller.environment);
    if (!environment) return false;
    // The loop would take a step for the head, one for each argument and
    // one for the call, each after the checks of its limits.
    if (frames_.size() + 1 > frameLimit_) return false;
    NumberPairCall pair;
    if (pair.analyse(*environment, call)) {
        if (stepLimit_ != 0 && steps_ + NumberPairCall::kSteps > stepLimit_) return false;
        steps_ += NumberPairCall::kSteps;
        pushValue(caller, pair.result());
        return true;
    }
    auto* list = static_cast<const SchemePair*>(call.object());
    auto* builtin =
        static_cast<SchemeEmbeddedProcedure*>(closureAt(*environment, list->car(), SchemeClosure::kEmbedded));
    if (!builtin) return false;
    // The arguments' places, each an addressed variable or a constant.
    const SchemeRef* arguments[kDirectCallArguments];
    std::size_t count = 0;
    for (const SchemeRef* rest = &list->cdr(); !rest->isNull();) {
        if (rest->typeFlags() != kTypePair || count == kDirectCallArguments) return false;
        auto* pair = static_cast<const SchemePair*>(rest->object());
        const SchemeRef* place = placeOfArgument(*environment, pair->car());
        if (!place) return false;  // the loop evaluates it, or reports it
        arguments[count++] = place;
        rest = &pair->cdr();
    }
    const std::size_t steps = count + 2;
    if (stepLimit_ != 0 && steps_ + steps > stepLimit_) return false;
    steps_ += steps;
    SchemeFrame& frame = frames_.push(SchemeRef(), caller.environment);
    frame.values.push_back(SchemeRef(builtin));
    for (std::size_t i = 0; i < count; ++i) frame.values.push_back(*arguments[i]);
    SchemeRef result = builtin->handler()(*this, frame.values);
    deliver(std::move(result));
    return true;
}

bool SchemeKernel::callClosureAtOnce() {
    SchemeFrame& frame = frames_.top();
    // This step is the first of the rest of the call.
    if (!enterClosureAtOnce(frame, frame.values[0], frame.form, 0)) return false;
    // A loop: the body chooses between a result and the next round.
    while (ifAtOnce(frame)) {
        if (frame.form.typeFlags() != kTypePair) break;
        auto* list = static_cast<const SchemePair*>(frame.form.object());
        const SchemeRef& head = list->car();
        if (head.typeFlags() != (kSchemeImmediateFlag | kTypeParameter)) break;
        const SchemeRef* procedure = environmentOf(frame.environment)->slotAt(head.word0(), head.word1());
        // The head's step and the call's own are still to come.
        if (!procedure || !enterClosureAtOnce(frame, *procedure, list->cdr(), 2)) break;
    }
    return true;
}

bool SchemeKernel::enterClosureAtOnce(SchemeFrame& frame, const SchemeRef& procedure, const SchemeRef& arguments,
                                      std::size_t stepsAhead) {
    if (procedure.typeFlags() != kTypeClosure) return false;
    auto* closure = static_cast<SchemeClosure*>(procedure.object());
    if (closure->closureKind() != SchemeClosure::kLambda) return false;
    auto* lambda = static_cast<SchemeLambdaClosure*>(closure);
    if (lambda->body.typeFlags() != kTypePair) return false;
    // Only a frame that is the one holder of its environment: the call
    // binds its arguments there (as a call in tail position would in the
    // frame its caller is done with).
    if (frame.environment.typeFlags() != kTypeEnvironment) return false;
    auto* environment = static_cast<SchemeEnvironment*>(frame.environment.object());
    if (environment->refCount != 1) return false;
    // Each argument an addressed variable, a constant or arithmetic on two
    // Numbers; a step of the loop for each, four more for the arithmetic.
    constexpr std::size_t kMost = kDirectClosureArguments;
    const SchemeRef* places[kMost];
    NumberPairCall calls[kMost];
    std::size_t count = 0;
    std::size_t steps = stepsAhead;
    bool nested = false;
    for (const SchemeRef* rest = &arguments; !rest->isNull();) {
        if (rest->typeFlags() != kTypePair || count == kMost) return false;
        auto* pair = static_cast<const SchemePair*>(rest->object());
        const SchemeRef& element = pair->car();
        places[count] = placeOfArgument(*environment, element);
        if (!places[count]) {
            if (element.typeFlags() != kTypePair || !calls[count].analyse(*environment, element)) return false;
            steps += NumberPairCall::kSteps;
            nested = true;
        }
        ++steps;
        ++count;
        rest = &pair->cdr();
    }
    if (!environment->bindsSameNames(lambda->parameters, count)) return false;
    if (nested && frames_.size() + 1 > frameLimit_) return false;
    if (stepLimit_ != 0 && steps_ + steps > stepLimit_) return false;
    steps_ += steps;
    SchemeRef values[kMost];
    for (std::size_t i = 0; i < count; ++i) values[i] = places[i] ? *places[i] : calls[i].result();
    // The closure may be bound in the very places replaced, and the call's
    // list may be held by the frame alone.
    SchemeRef heldProcedure(procedure);
    SchemeRef heldForm(std::move(frame.form));
    frame.values.clear();
    environment->replaceValues(values, count);
    environment->setParent(lambda->environment);
    auto* first = static_cast<const SchemePair*>(lambda->body.object());
    frame.form = first->cdr().isNull() ? first->car() : SchemeRef(makePair(*this, beginForm_, lambda->body));
    frame.phase = 0;
    return true;
}

bool SchemeKernel::ifAtOnce(SchemeFrame& frame) {
    if (frame.form.typeFlags() != kTypePair) return false;
    auto* list = static_cast<const SchemePair*>(frame.form.object());
    const SchemeRef& head = list->car();
    if (head.typeFlags() != (kSchemeImmediateFlag | kTypeParameter)) return false;
    const SchemeEnvironment* environment = environmentOf(frame.environment);
    const SchemeRef* form = environment ? environment->slotAt(head.word0(), head.word1()) : nullptr;
    if (!form || !(*form == ifForm_) || list->cdr().typeFlags() != kTypePair) return false;
    auto* test = static_cast<const SchemePair*>(list->cdr().object());
    if (test->car().typeFlags() != kTypePair || test->cdr().typeFlags() != kTypePair) return false;
    NumberPairCall call;
    if (!call.analyse(*environment, test->car())) return false;
    // The steps of the head, the test's four, the `if` before and after
    // its test.
    constexpr std::size_t kSteps = 3 + NumberPairCall::kSteps;
    if (frames_.size() + 1 > frameLimit_) return false;
    if (stepLimit_ != 0 && steps_ + kSteps > stepLimit_) return false;
    SchemeRef truth = call.result();
    auto* branches = static_cast<const SchemePair*>(test->cdr().object());
    const SchemeRef* branch = &branches->car();
    if (truth.typeFlags() == (kSchemeImmediateFlag | kTypeBoolean) && truth.word0() == 0) {
        // Without an `else` the loop delivers the unspecified value.
        if (branches->cdr().typeFlags() != kTypePair) return false;
        branch = &static_cast<const SchemePair*>(branches->cdr().object())->car();
    }
    steps_ += kSteps;
    SchemeRef held(std::move(frame.form));
    frame.form = *branch;
    frame.phase = 0;
    return true;
}

SchemeRef SchemeKernel::evaluateNested(const SchemeRef& form) {
    SchemeRef environment = frames_.empty() ? interactionEnvironment_ : frames_.top().environment;
    frames_.push(form, environment);
    runFrames();
    if (frames_.empty() || frames_.top().values.empty()) return makeUnspecified();
    return frames_.top().values[0];
}

SchemeRef SchemeKernel::evaluate(const SchemeRef& form) {
    failed_ = 0;
    steps_ = 0;
    frames_.clear();
    frames_.push(SchemeRef(), interactionEnvironment_);
    SchemeRef expander;
    if (SchemeEnvironment* environment = environmentOf(interactionEnvironment_)) {
        int depth = 0;
        int position = -1;
        expander = environment->lookup(makeIdentifier("internal-macro-expand"), depth, position);
    }
    SchemeRef quoted = makePair(*this, makeIdentifier("quote"), makePair(*this, form, SchemeRef()));
    SchemeRef call = makePair(*this, expander, makePair(*this, quoted, SchemeRef()));
    SchemeRef expanded = evaluateNested(call);
    if (failed_) {
        frames_.clear();
        return makeUnspecified();
    }
    frames_.clear();
    frames_.push(SchemeRef(), interactionEnvironment_);
    SchemeRef result = evaluateNested(expanded);
    frames_.clear();
    return result;
}

void evalError(SchemeKernel& kernel, int number, const char* text1, const char* text2) {
    char text[kEvalMessageBuffer];
    fillSchemeMessage(text, sizeof text, formatEvalMessage(number), text1, text2);
    const SchemeRef& port = kernel.errorPort();
    if (port.typeFlags() == kTypePort) {
        writeStringToPort(text, port);
        printStackTrace(kernel);
        writeStringToPort(text, port);
    }
    kernel.setFailed();
}

void printStackTrace(SchemeKernel& kernel) {
    const SchemeRef& port = kernel.errorPort();
    writeStringToPort("\r\nSTACK TRACE:", port);
    SchemeFrameStack& frames = kernel.frames();
    std::size_t shown = 0;
    for (std::size_t i = frames.size(); i > 0; --i) {
        if (shown++ == kTraceFrames) {
            std::string more = "\r\n... " + std::to_string(i) + " more frames";
            writeStringToPort(more.c_str(), port);
            break;
        }
        printFrame(kernel, frames.at(i - 1), port);
    }
}

namespace {

void writeTraceValue(SchemeKernel& kernel, const SchemeRef& value, const SchemeRef& port) {
    if (!datumWithinBounds(value, kTraceValueNodes, kTraceValueNodes)) {
        writeStringToPort(" #<", port);
        writeStringToPort(value.typeName(), port);
        writeStringToPort(" too large to show> ", port);
        return;
    }
    writeToPort(kernel, value, port);
}

}  // namespace

void printFrame(SchemeKernel& kernel, const SchemeFrame& frame, const SchemeRef& port) {
    writeStringToPort("\r\n", port);
    writeStringToPort(std::string(61, '-').c_str(), port);
    writeStringToPort("\r\nreturned:", port);
    for (const SchemeRef& value : frame.values) writeTraceValue(kernel, value, port);
    writeStringToPort("\r\nform:\r\n", port);
    writeTraceValue(kernel, frame.form, port);
    writeStringToPort("\r\n\r\n\r\n", port);
}
