// Builds chunk files for tests: a tag, a 32-bit little-endian body length,
// the body and zero padding to a multiple of 4, nested by begin/end pairs.
// Written on its own (not with the game's writer) so that the game's readers
// are checked against an independent writer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_writer.h"

namespace testkit {

class ChunkFileWriter {
public:
    // Opens a chunk; its length is filled in by the matching `end`.
    ChunkFileWriter& begin(std::string_view tag);
    ChunkFileWriter& end();
    // A whole chunk holding the given body bytes.
    ChunkFileWriter& chunk(std::string_view tag, const std::vector<uint8_t>& body);
    // A chunk holding a text and its terminating NUL.
    ChunkFileWriter& textChunk(std::string_view tag, std::string_view text);
    // A chunk whose length field says `declaredLength` whatever follows
    // (for damaged files); the body bytes given are written as they are.
    ChunkFileWriter& rawHeader(std::string_view tag, uint32_t declaredLength);

    // Body fields of the chunk being written.
    ChunkFileWriter& u32(uint32_t v);
    ChunkFileWriter& i32(int32_t v);
    ChunkFileWriter& f64(double v);
    ChunkFileWriter& bytes(const std::vector<uint8_t>& b);

    // The bytes written so far; every begun chunk must have ended.
    const std::vector<uint8_t>& data() const { return out_.data(); }
    std::vector<uint8_t> take() { return out_.take(); }
    // Writes the bytes to a file; false on failure.
    bool save(const std::string& path) const;

private:
    void tag(std::string_view t);
    platform::ByteWriter out_;
    std::vector<size_t> open_;
};

// A chunk body of fields, for `chunk`.
std::vector<uint8_t> doublesBody(const std::vector<double>& values);

}  // namespace testkit
