// ByteStream: the small sequential byte stream that engine state is saved to
// and read from (the saved game hands each of its named streams to the engine
// through it), and MemoryByteStream, one kept in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class ByteStream {
public:
    virtual ~ByteStream() = default;
    // Copies up to `size` bytes out; the count read (short at the end).
    virtual size_t read(void* out, size_t size) = 0;
    // Appends `size` bytes; the count written (short when the stream is full
    // or failed).
    virtual size_t write(const void* data, size_t size) = 0;
};

class MemoryByteStream final : public ByteStream {
public:
    MemoryByteStream() = default;
    explicit MemoryByteStream(std::span<const uint8_t> bytes) : bytes_(bytes.begin(), bytes.end()) {}
    explicit MemoryByteStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    size_t read(void* out, size_t size) override;
    size_t write(const void* data, size_t size) override;

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    size_t position() const { return readAt_; }
    // Reading starts again at the first byte.
    void rewind() { readAt_ = 0; }
    // Empties the stream; its memory is kept for the next writes.
    void clear() {
        bytes_.clear();
        readAt_ = 0;
    }

private:
    std::vector<uint8_t> bytes_;
    size_t readAt_ = 0;
};
