// Little-endian writing into a growing buffer: the one way the game writes
// binary files and packets (never a memcpy of a struct).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace platform {

class ByteWriter {
public:
    void u8(uint8_t v) { buf_.push_back(v); }
    void i8(int8_t v) { u8(static_cast<uint8_t>(v)); }
    void u16(uint16_t v) {
        u8(static_cast<uint8_t>(v));
        u8(static_cast<uint8_t>(v >> 8));
    }
    void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
    void u32(uint32_t v) {
        u16(static_cast<uint16_t>(v));
        u16(static_cast<uint16_t>(v >> 16));
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void u64(uint64_t v) {
        u32(static_cast<uint32_t>(v));
        u32(static_cast<uint32_t>(v >> 32));
    }
    void i64(int64_t v) { u64(static_cast<uint64_t>(v)); }
    void f32(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        u32(bits);
    }
    void f64(double d) {
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        u64(bits);
    }
    void bytes(const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        buf_.insert(buf_.end(), b, b + n);
    }
    void bytes(std::span<const uint8_t> s) { bytes(s.data(), s.size()); }
    // Text without terminator.
    void text(std::string_view s) { bytes(s.data(), s.size()); }
    // A fixed-size field: the text cut to `width` bytes, padded with zeros.
    void fixedString(std::string_view s, size_t width) {
        size_t n = s.size() < width ? s.size() : width;
        bytes(s.data(), n);
        buf_.insert(buf_.end(), width - n, 0);
    }
    void zeros(size_t n) { buf_.insert(buf_.end(), n, 0); }

    // Overwrites 4 bytes at `offset` (a length or count written after its body).
    void patchU32(size_t offset, uint32_t v) {
        for (int i = 0; i < 4; ++i) buf_.at(offset + i) = static_cast<uint8_t>(v >> (8 * i));
    }

    size_t size() const { return buf_.size(); }
    const std::vector<uint8_t>& data() const { return buf_; }
    std::vector<uint8_t> take() { return std::move(buf_); }
    void clear() { buf_.clear(); }

private:
    std::vector<uint8_t> buf_;
};

}  // namespace platform
