// The drop-when-full trace region.
#include "ai/world/trace_buffer.h"

#include <cstring>

// Writes trace bytes into memory the caller owns and moves the caller's own position on, so both
// must outlive the attachment; without a position nothing is attached and writes do nothing.
void TraceBuffer::attach(uint8_t* data, size_t capacity, size_t* position) {
    data_ = data;
    capacity_ = capacity;
    position_ = position;
    if (!position_) data_ = nullptr;
}

void TraceBuffer::detach() {
    data_ = nullptr;
    capacity_ = 0;
    position_ = nullptr;
}

void TraceBuffer::append(const void* bytes, size_t count) {
    if (!data_) return;
    size_t& pos = *position_;
    // A block goes in whole or not at all, and must end short of the capacity: at position 6 of
    // 10, 3 bytes fit and 4 do not.
    if (pos + count >= capacity_) return;
    std::memcpy(data_ + pos, bytes, count);
    pos += count;
}

void TraceBuffer::appendString(std::string_view text) {
    if (!data_) return;
    size_t& pos = *position_;
    for (char c : text) {
        // Text, unlike a block, is cut where the region ends and may fill its last byte.
        if (pos >= capacity_) return;
        data_[pos++] = static_cast<uint8_t>(c);
    }
}

TraceBuffer& aiTrace() {
    static TraceBuffer trace;
    return trace;
}
