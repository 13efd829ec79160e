// Frames and the frame stack.
#include "scheme/scheme_frame.h"

void SchemeFrame::setForm(const SchemeRef& next) {
    SchemeRef keep(next);  // `next` may live in the values released below
    values.clear();
    form = std::move(keep);
    phase = 0;
}

void SchemeFrameStack::grow() {
    if (frames_.size() == frames_.capacity()) frames_.reserve(frames_.capacity() * 2);
    frames_.emplace_back();
    frames_.back().values.reserve(kFrameValuesReserve);
}

void SchemeFrameStack::clear() {
    while (size_ > 0) pop();
}

std::vector<SchemeFrame> SchemeFrameStack::copy() const {
    return std::vector<SchemeFrame>(frames_.begin(), frames_.begin() + static_cast<std::ptrdiff_t>(size_));
}

void SchemeFrameStack::assign(const std::vector<SchemeFrame>& saved) {
    // Copy over the live frames from the bottom; what the current frames
    // held is released only as each is overwritten, while `saved` (held by
    // the caller) stays intact.
    std::size_t n = saved.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i < frames_.size()) {
            frames_[i] = saved[i];
        } else {
            frames_.push_back(saved[i]);
        }
    }
    std::size_t old = size_;
    size_ = n;
    for (std::size_t i = n; i < old; ++i) frames_[i].dropReferences();
}
