// The drop-when-full trace region.
#include "ai/world/trace_buffer.h"

#include <cstring>

#include "engine/task_trace.h"

void TraceBuffer::attachEngineDump() {
    MappedFile& dump = taskTrace();
    capacity_ = &dump.capacity;
    data_ = &dump.buffer;
    position_ = &dump.length;
}

void TraceBuffer::attach(uint8_t* data, size_t capacity, size_t* position) {
    static size_t noPosition = 0;
    ownData_ = position ? reinterpret_cast<char*>(data) : nullptr;
    ownCapacity_ = capacity;
    capacity_ = &ownCapacity_;
    data_ = &ownData_;
    position_ = position ? position : &noPosition;
}

void TraceBuffer::append(const void* bytes, size_t count) {
    char* data = *data_;
    if (!data) return;
    size_t& pos = *position_;
    if (pos + count >= *capacity_) return;
    std::memcpy(data + pos, bytes, count);
    pos += count;
}

void TraceBuffer::appendString(std::string_view text) {
    char* data = *data_;
    if (!data) return;
    size_t& pos = *position_;
    const size_t capacity = *capacity_;
    for (char c : text) {
        if (pos >= capacity) return;
        data[pos++] = c;
    }
}

TraceBuffer& aiTrace() {
    static TraceBuffer trace;
    return trace;
}
