// The evaluation loop: top-level evaluation, the step on the top frame, the
// delivery of values to the frame below, and evaluation errors with their
// stack trace. Nothing here recurses on the machine stack: every nested
// expression is a frame of the kernel's frame stack.
#include <cstdio>
#include <string>

#include "scheme/scheme_datum_bounds.h"
#include "scheme/scheme_environment.h"
#include "scheme/scheme_kernel.h"
#include "scheme/scheme_messages.h"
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
