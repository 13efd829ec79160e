// The nine special forms. Each is one object bound under its keyword; when
// it heads the evaluator's top frame, the loop hands it that frame, whose
// form is the rest of the keyword's list and whose phase says how far the
// form has come.
#pragma once

#include "scheme/scheme_ref.h"

enum class SpecialFormKind { Lambda, Begin, If, Quote, Set, Define, Eval, CallCC, Apply };

class SchemeSpecialForm : public SchemeCollectable {
public:
    static constexpr const char* kTypeName = "SpecialForm";

    int typeId() const override { return kTypeSpecialForm; }
    const char* typeName() const override { return kTypeName; }
    virtual const char* formName() const = 0;
};

class SchemeSpecialFormPtr : public SchemeHeapPtr<SchemeSpecialForm, kTypeSpecialForm> {
public:
    using SchemeHeapPtr::SchemeHeapPtr;
    using SchemeHeapPtr::operator=;
};

SchemeSpecialFormPtr makeSpecialForm(SpecialFormKind kind);
