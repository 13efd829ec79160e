// The evaluator's frames and its frame stack. A frame holds what is left of
// one form to evaluate, the values delivered so far (the evaluated head and
// arguments of a call), a special form's phase and the environment. The
// stack keeps the storage of popped frames, so that a steady loop of calls
// allocates nothing for its frames.
#pragma once

#include <cstddef>
#include <vector>

#include "scheme/scheme_ref.h"

constexpr std::size_t kFrameStackReserve = 256;
constexpr std::size_t kFrameValuesReserve = 8;

struct SchemeFrame {
    SchemeFrame() = default;
    SchemeFrame(const SchemeFrame& other) = default;
    SchemeFrame& operator=(const SchemeFrame& other) = default;

    // Continues this frame with `next`: the values are released (their
    // storage kept) and the phase starts again at 0.
    void setForm(const SchemeRef& next);
    // Releases everything the frame holds (cycle breaking and reuse).
    void dropReferences() {
        form.reset();
        values.clear();
        environment.reset();
        phase = 0;
    }

    SchemeRef form;
    std::vector<SchemeRef> values;
    int phase = 0;
    SchemeRef environment;
};

class SchemeFrameStack {
public:
    SchemeFrameStack() { frames_.reserve(kFrameStackReserve); }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    SchemeFrame& top() { return frames_[size_ - 1]; }
    SchemeFrame& at(std::size_t i) { return frames_[i]; }
    const SchemeFrame& at(std::size_t i) const { return frames_[i]; }

    // A new top frame; references to frames taken before are invalid after.
    // Makes sure the next push moves no frame.
    void reserveOneMore() {
        if (size_ == frames_.size()) grow();
    }
    SchemeFrame& push(const SchemeRef& form, const SchemeRef& environment) {
        if (size_ == frames_.size()) grow();
        SchemeFrame& frame = frames_[size_++];
        frame.form = form;
        frame.environment = environment;
        frame.phase = 0;
        return frame;
    }
    void pop() {
        // Released only after the frame has left the stack: a value
        // released here may be a continuation whose deletion looks at no
        // live frame.
        SchemeFrame& frame = frames_[--size_];
        frame.dropReferences();
    }
    void clear();
    // The live frames, bottom first, as copies.
    std::vector<SchemeFrame> copy() const;
    // Replaces the live frames by copies of `saved`.
    void assign(const std::vector<SchemeFrame>& saved);

private:
    // One more frame of storage, its values' room reserved.
    void grow();

    std::vector<SchemeFrame> frames_;
    std::size_t size_ = 0;
};
