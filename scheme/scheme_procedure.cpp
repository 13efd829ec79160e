// Calling builtins and lambda closures.
#include "scheme/scheme_procedure.h"

#include "scheme/scheme_environment.h"
#include "scheme/scheme_kernel.h"
#include "scheme/scheme_messages.h"
#include "scheme/scheme_pair.h"

void SchemeEmbeddedProcedure::apply(SchemeKernel& kernel) {
    SchemeRef result = handler_(kernel, kernel.frames().top().values);
    kernel.deliver(std::move(result));
}

namespace {

// The environment a call binds its arguments in: the caller's, when the
// caller's frame is the only holder of it and it is small (a loop in tail
// position then makes no new environment per round), otherwise a new one.
// Held by no one else, the old one cannot be told from a new one once its
// bindings are replaced. `reused` tells which it is.
SchemeEnvironmentPtr callFrameFor(SchemeKernel& kernel, SchemeFrame& caller, bool& reused) {
    SchemeRef& held = caller.environment;
    if (held.typeFlags() == kTypeEnvironment) {
        auto* environment = static_cast<SchemeEnvironment*>(held.object());
        if (environment->refCount == 1 && !environment->indexed()) {
            SchemeEnvironmentPtr taken(environment, SchemeFreshValue{});
            held.reset();
            reused = true;
            return taken;
        }
    }
    reused = false;
    return makeEnvironment(kernel);
}

}  // namespace

SchemeLambdaClosure::~SchemeLambdaClosure() {
    environment.reset();
    parameters.reset();
    body.reset();
}

void SchemeLambdaClosure::dropReferences() {
    body.reset();
    parameters.reset();
    environment.reset();
}

void SchemeLambdaClosure::apply(SchemeKernel& kernel) {
    SchemeFrame& top = kernel.frames().top();
    const std::vector<SchemeRef>& values = top.values;
    const std::size_t n = values.size();
    bool reused = false;
    SchemeEnvironmentPtr bindings = callFrameFor(kernel, top, reused);
    auto* frame = static_cast<SchemeEnvironment*>(bindings.object());
    std::size_t i = 1;
    const SchemeRef* rest = &parameters;
    if (reused) {
        if (frame->bindsSameNames(parameters, n - 1)) {
            SchemeRef copies[SchemeEnvironment::kInlineNames];
            for (std::size_t k = 1; k < n; ++k) copies[k - 1] = values[k];
            frame->replaceValues(copies, n - 1);
            i = n;
            rest = nullptr;
        } else {
            frame->clearBindings();
        }
    }
    while (rest && !rest->isNull()) {
        if (rest->typeFlags() == kTypePair) {
            if (i >= n) break;
            auto* pair = static_cast<const SchemePair*>(rest->object());
            // A parameter that is no name is reported like any other
            // malformed list, instead of ending the program.
            if (pair->car().typeFlags() != kTypeIdentifier) {
                evalError(kernel, kEvalMalformedArguments);
                return;
            }
            frame->define(pair->car(), values[i++]);
            rest = &pair->cdr();
        } else if (rest->typeFlags() == kTypeIdentifier) {
            SchemeRef list;
            for (std::size_t j = n; j > i; --j) list = makePair(kernel, values[j - 1], list);
            frame->define(*rest, list);
            i = n;
            rest = nullptr;
            break;
        } else {
            evalError(kernel, kEvalMalformedArguments);
            return;
        }
    }
    bool parametersLeft = rest && !rest->isNull();
    if (i >= n && parametersLeft) {
        evalError(kernel, kEvalNotEnoughArguments);
        return;
    }
    if (i < n && !parametersLeft) {
        evalError(kernel, kEvalExtraArguments);
        return;
    }
    if (body.typeFlags() != kTypePair) {
        evalError(kernel, kEvalSyntaxError, "lambda", "without body");
        return;
    }
    frame->setParent(environment);
    auto* first = static_cast<const SchemePair*>(body.object());
    SchemeRef form =
        first->cdr().isNull() ? first->car() : SchemeRef(makePair(kernel, kernel.beginForm(), body));
    // The call's frame goes before the body's comes: calls in tail position
    // leave the stack as deep as it was.
    kernel.frames().pop();
    kernel.frames().push(form, bindings);
}

SchemeClosurePtr makeEmbeddedProcedure(SchemeKernel& kernel, EmbeddedHandler handler, const char* name) {
    return SchemeClosurePtr(SchemeRef(new SchemeEmbeddedProcedure(kernel, handler, name)));
}

SchemeClosurePtr makeLambdaClosure(SchemeKernel& kernel) {
    return SchemeClosurePtr(new SchemeLambdaClosure(kernel), SchemeFreshValue{});
}

SchemeUnspecifiedPtr makeUnspecified() {
    return SchemeUnspecifiedPtr(new SchemeUnspecified, SchemeFreshValue{});
}
