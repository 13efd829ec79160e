// Procedures and the unspecified value. A builtin is a native handler under
// its Scheme name; a lambda closure is its parameter list, its body and the
// environment it was made in. Calling either works on the kernel's top
// frame, whose values are the procedure and its arguments.
#pragma once

#include <vector>

#include "scheme/scheme_ref.h"

// The native function behind a builtin: the call's values (element 0 the
// procedure itself, then the arguments) in, the result out.
using EmbeddedHandler = SchemeRef (*)(SchemeKernel& kernel, const std::vector<SchemeRef>& values);

class SchemeClosure : public SchemeLinkedCollectable {
public:
    static constexpr const char* kTypeName = "Closure";
    static constexpr int kEmbedded = 1;
    static constexpr int kLambda = 2;

    SchemeClosure(SchemeKernel& kernel, int kind) : SchemeLinkedCollectable(kernel), kind_(kind) {}
    int typeId() const override { return kTypeClosure; }
    const char* typeName() const override { return kTypeName; }
    virtual int kind() const = 0;
    // The same as `kind`, without a virtual call (the evaluator asks at
    // every step of a loop).
    int closureKind() const { return kind_; }

private:
    int kind_;
};

class SchemeEmbeddedProcedure : public SchemeClosure {
public:
    SchemeEmbeddedProcedure(SchemeKernel& kernel, EmbeddedHandler handler, const char* name)
        : SchemeClosure(kernel, kEmbedded), handler_(handler), name_(name) {}
    int kind() const override { return kEmbedded; }
    const char* printedName() const override { return name_; }
    void apply(SchemeKernel& kernel) override;

    EmbeddedHandler handler() const { return handler_; }
    const char* name() const { return name_; }

private:
    EmbeddedHandler handler_;
    const char* name_;  // static text
};

class SchemeLambdaClosure : public SchemeClosure {
public:
    explicit SchemeLambdaClosure(SchemeKernel& kernel) : SchemeClosure(kernel, kLambda) {}
    ~SchemeLambdaClosure() override;
    int kind() const override { return kLambda; }
    void dropReferences() override;
    void apply(SchemeKernel& kernel) override;

    SchemeRef body;
    SchemeRef parameters;
    SchemeRef environment;
};

class SchemeUnspecified : public SchemeCollectable {
public:
    static constexpr const char* kTypeName = "Unspecified";
    int typeId() const override { return kTypeUnspecified; }
    const char* typeName() const override { return kTypeName; }
};

class SchemeClosurePtr : public SchemeHeapPtr<SchemeClosure, kTypeClosure> {
public:
    using SchemeHeapPtr::SchemeHeapPtr;
    using SchemeHeapPtr::operator=;
};

class SchemeUnspecifiedPtr : public SchemeHeapPtr<SchemeUnspecified, kTypeUnspecified> {
public:
    using SchemeHeapPtr::SchemeHeapPtr;
    using SchemeHeapPtr::operator=;
};

SchemeClosurePtr makeEmbeddedProcedure(SchemeKernel& kernel, EmbeddedHandler handler, const char* name);
// A lambda closure with empty body, parameters and environment.
SchemeClosurePtr makeLambdaClosure(SchemeKernel& kernel);
// A new unspecified value at every call.
SchemeUnspecifiedPtr makeUnspecified();
