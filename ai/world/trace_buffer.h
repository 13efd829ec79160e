// The simulation's call trace: every public function writes "\r\nSTART:"
// and its signature text on entry and "\r\nCOMPL:" and the signature on every
// exit into a fixed-size region (the engine's state dump when it is open).
// Nothing grows, wraps or flushes: what does not fit is dropped, and with no
// region attached every operation is one test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class TraceBuffer {
public:
    // Points the trace at `capacity` bytes; `position` is the shared write
    // position (the engine's own task trace writes into the same region).
    void attach(uint8_t* data, size_t capacity, size_t* position);
    void detach();
    bool isOpen() const { return data_ != nullptr; }

    // Writes all `count` bytes when they fit below the capacity, else none.
    void append(const void* bytes, size_t count);
    // Copies byte by byte while there is room, so a text may be cut.
    void appendString(std::string_view text);

    size_t position() const { return position_ ? *position_ : 0; }

private:
    uint8_t* data_ = nullptr;
    size_t capacity_ = 0;
    size_t* position_ = nullptr;
};

// The simulation's trace.
TraceBuffer& aiTrace();

constexpr std::string_view kTraceStart = "\r\nSTART:";
constexpr std::string_view kTraceComplete = "\r\nCOMPL:";

// Opened at the entry of a public function with its signature text; writes
// the closing line by any exit, an exception included.
class TraceScope {
public:
    explicit TraceScope(const char* signature) : signature_(signature) {
        TraceBuffer& t = aiTrace();
        if (!t.isOpen()) return;
        t.append(kTraceStart.data(), kTraceStart.size());
        t.appendString(signature_);
    }
    ~TraceScope() {
        TraceBuffer& t = aiTrace();
        if (!t.isOpen()) return;
        t.append(kTraceComplete.data(), kTraceComplete.size());
        t.appendString(signature_);
    }
    TraceScope(const TraceScope&) = delete;
    TraceScope& operator=(const TraceScope&) = delete;

private:
    const char* signature_;
};
