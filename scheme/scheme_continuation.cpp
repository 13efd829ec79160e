// Continuations and the kernel's list of them.
#include "scheme/scheme_continuation.h"

#include "scheme/scheme_kernel.h"
#include "scheme/scheme_messages.h"

std::size_t SchemeContinuationList::take(SchemeContinuation* continuation) {
    if (!cache_.empty()) {
        std::size_t slot = cache_.back();
        cache_.pop_back();
        slots_[slot] = continuation;
        return slot;
    }
    slots_.push_back(continuation);
    return slots_.size() - 1;
}

void SchemeContinuationList::give(std::size_t slot) {
    if (slot >= slots_.size()) return;
    slots_[slot] = nullptr;
    if (cache_.size() < kContinuationSlotCache) {
        cache_.push_back(slot);
        return;
    }
    // The cache is full: the last slot leaves the list; one in the middle
    // stays, empty, since the others keep their places.
    if (slot + 1 == slots_.size()) slots_.pop_back();
}

std::vector<SchemeContinuation*> SchemeContinuationList::live() const {
    std::vector<SchemeContinuation*> out;
    for (SchemeContinuation* c : slots_) {
        if (c) out.push_back(c);
    }
    return out;
}

void SchemeContinuationList::clear() {
    slots_.clear();
    cache_.clear();
}

SchemeContinuation::SchemeContinuation(SchemeKernel& kernel) : kernel_(&kernel) {
    slot_ = kernel.continuations().take(this);
}

SchemeContinuation::~SchemeContinuation() {
    frames.clear();
    frames.shrink_to_fit();
    if (kernel_) kernel_->continuations().give(slot_);
}

void SchemeContinuation::dropReferences() {
    for (SchemeFrame& frame : frames) frame.dropReferences();
}

void SchemeContinuation::apply(SchemeKernel& kernel) {
    SchemeFrame& top = kernel.frames().top();
    if (top.values.size() < 2) {
        evalError(kernel, kEvalSyntaxError, "continuation", "called without a value");
        return;
    }
    SchemeRef value = top.values[1];
    // The caller holds this continuation while its frames are copied back.
    kernel.frames().assign(frames);
    if (kernel.frames().empty()) {
        schemeReport(kMsgStackEmpty, kSeverityFatal);
        return;
    }
    kernel.pushValue(kernel.frames().top(), std::move(value));
}

SchemeContinuationPtr makeContinuation(SchemeKernel& kernel) {
    return SchemeContinuationPtr(SchemeRef(new SchemeContinuation(kernel)));
}
