// Continuations: a saved copy of the evaluator's frame stack, which calling
// the continuation puts back. Continuations are not in the live-value list;
// each holds a slot of its kernel's continuation list instead, through
// which the kernel breaks the cycles they take part in at teardown.
#pragma once

#include <cstddef>
#include <vector>

#include "scheme/scheme_frame.h"
#include "scheme/scheme_ref.h"

class SchemeContinuation;

// Freed slots kept for reuse, last in first out.
constexpr std::size_t kContinuationSlotCache = 1024;

class SchemeContinuationList {
public:
    SchemeContinuationList() = default;
    SchemeContinuationList(const SchemeContinuationList&) = delete;
    SchemeContinuationList& operator=(const SchemeContinuationList&) = delete;

    // A slot naming `continuation`: the most recently freed one, or a new
    // one at the end.
    std::size_t take(SchemeContinuation* continuation);
    // The slot names nothing from now on.
    void give(std::size_t slot);
    // The continuations that hold a slot now.
    std::vector<SchemeContinuation*> live() const;
    // Forgets every slot (after cycle breaking).
    void clear();
    std::size_t slotCount() const { return slots_.size(); }

private:
    std::vector<SchemeContinuation*> slots_;
    std::vector<std::size_t> cache_;
};

class SchemeContinuation : public SchemeCollectable {
public:
    static constexpr const char* kTypeName = "Continuation";

    explicit SchemeContinuation(SchemeKernel& kernel);
    ~SchemeContinuation() override;

    int typeId() const override { return kTypeContinuation; }
    const char* typeName() const override { return kTypeName; }
    void dropReferences() override;
    void apply(SchemeKernel& kernel) override;
    // The kernel is going: a continuation the embedding program still
    // holds forgets it.
    void detach() { kernel_ = nullptr; }

    std::vector<SchemeFrame> frames;

private:
    SchemeKernel* kernel_;
    std::size_t slot_;
};

class SchemeContinuationPtr : public SchemeHeapPtr<SchemeContinuation, kTypeContinuation> {
public:
    using SchemeHeapPtr::SchemeHeapPtr;
    using SchemeHeapPtr::operator=;
};

SchemeContinuationPtr makeContinuation(SchemeKernel& kernel);
