// Little-endian reading of untrusted bytes.
//
// Every binary format of the game (scene files, chunk files, caches, packets)
// is read through this one cursor. Each read checks the bytes left first; a
// read past the end yields zero, sets the failed flag and leaves the cursor
// at the end, so a reader can do a run of reads and check `ok()` once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace platform {

class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const void* data, size_t size)
        : data_(static_cast<const uint8_t*>(data)), size_(size) {}
    explicit ByteReader(std::span<const uint8_t> bytes) : ByteReader(bytes.data(), bytes.size()) {}

    bool ok() const { return !failed_; }
    bool failed() const { return failed_; }
    size_t position() const { return pos_; }
    size_t size() const { return size_; }
    size_t remaining() const { return size_ - pos_; }
    bool atEnd() const { return pos_ == size_; }
    const uint8_t* data() const { return data_; }
    const uint8_t* current() const { return data_ + pos_; }

    // True when n more bytes are there; marks the reader failed otherwise.
    bool need(size_t n) {
        if (failed_ || n > size_ - pos_) {
            fail();
            return false;
        }
        return true;
    }
    void fail() {
        failed_ = true;
        pos_ = size_;
    }

    uint8_t u8() { return need(1) ? data_[pos_++] : 0; }
    int8_t i8() { return static_cast<int8_t>(u8()); }
    uint16_t u16() {
        if (!need(2)) return 0;
        uint16_t v = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    int16_t i16() { return static_cast<int16_t>(u16()); }
    uint32_t u32() {
        if (!need(4)) return 0;
        uint32_t v = static_cast<uint32_t>(data_[pos_]) | (static_cast<uint32_t>(data_[pos_ + 1]) << 8) |
                     (static_cast<uint32_t>(data_[pos_ + 2]) << 16) |
                     (static_cast<uint32_t>(data_[pos_ + 3]) << 24);
        pos_ += 4;
        return v;
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    uint64_t u64() {
        uint64_t lo = u32();
        uint64_t hi = u32();
        return lo | (hi << 32);
    }
    int64_t i64() { return static_cast<int64_t>(u64()); }
    float f32() {
        uint32_t bits = u32();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    double f64() {
        uint64_t bits = u64();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }

    // Copies n bytes out; on a short buffer fills `out` with zeros.
    bool bytes(void* out, size_t n) {
        if (!need(n)) {
            std::memset(out, 0, n);
            return false;
        }
        std::memcpy(out, data_ + pos_, n);
        pos_ += n;
        return true;
    }
    // A view of the next n bytes (empty on a short buffer).
    std::span<const uint8_t> take(size_t n) {
        if (!need(n)) return {};
        std::span<const uint8_t> s(data_ + pos_, n);
        pos_ += n;
        return s;
    }
    bool skip(size_t n) {
        if (!need(n)) return false;
        pos_ += n;
        return true;
    }
    bool seek(size_t offset) {
        if (failed_ || offset > size_) {
            fail();
            return false;
        }
        pos_ = offset;
        return true;
    }
    // A fixed-size text field of `width` bytes: the text ends at the first 0
    // or at the field's end when it has no terminator.
    std::string fixedString(size_t width) {
        std::span<const uint8_t> s = take(width);
        size_t n = 0;
        while (n < s.size() && s[n] != 0) ++n;
        return std::string(reinterpret_cast<const char*>(s.data()), n);
    }
    // A sub-reader over the next n bytes; this reader moves past them.
    ByteReader sub(size_t n) {
        if (!need(n)) {
            ByteReader r;
            r.failed_ = true;
            return r;
        }
        ByteReader r(data_ + pos_, n);
        pos_ += n;
        return r;
    }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
    bool failed_ = false;
};

}  // namespace platform
