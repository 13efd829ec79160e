// The simulation's call trace: every public function writes "\r\nSTART:"
// and its signature text on entry and "\r\nCOMPL:" and the signature on every
// exit into a fixed-size region: the engine's state dump, which exists only
// while the task dump is switched on. Nothing grows, wraps or flushes: what
// does not fit is dropped, and with no region open every operation is one
// test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class TraceBuffer {
public:
    // Writes into the engine's state dump (the default): its capacity, its
    // mapped bytes (null while it is not open) and its write position, which
    // the engine's own task trace shares.
    void attachEngineDump();
    // Writes into `capacity` bytes at `data` with `position` as the write
    // position instead (null data: nothing is written).
    void attach(uint8_t* data, size_t capacity, size_t* position);
    bool isOpen() const { return *data_ != nullptr; }

    // Writes all `count` bytes when they fit below the capacity, else none.
    void append(const void* bytes, size_t count);
    // Copies byte by byte while there is room, so a text may be cut.
    void appendString(std::string_view text);

    size_t position() const { return *position_; }

    TraceBuffer() { attachEngineDump(); }
    TraceBuffer(const TraceBuffer&) = delete;
    TraceBuffer& operator=(const TraceBuffer&) = delete;

private:
    // The three words of the region written into.
    const size_t* capacity_ = nullptr;
    char* const* data_ = nullptr;
    size_t* position_ = nullptr;
    // The words of a region given with `attach`.
    size_t ownCapacity_ = 0;
    char* ownData_ = nullptr;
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
