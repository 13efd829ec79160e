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
    SchemeEnvironmentPtr bindings = makeEnvironment(kernel);
    SchemeEnvironment* frame = bindings.get();
    std::size_t i = 1;
    const SchemeRef* rest = &parameters;
    while (!rest->isNull()) {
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
