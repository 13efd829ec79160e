// Test-side chunk file writer.
#include "testkit/chunk_writer.h"

#include <cstdio>
#include <stdexcept>

namespace testkit {

// A tag of the wrong size throws before a byte is written, so the output and the open chunks stay
// as they were.
void ChunkFileWriter::tag(std::string_view t) {
    if (t.size() != 4) throw std::invalid_argument("chunk tags have four characters");
    out_.text(t);
}

ChunkFileWriter& ChunkFileWriter::begin(std::string_view t) {
    tag(t);
    // Remembers where the length field starts, so this must come before the placeholder zero is
    // written.
    open_.push_back(out_.size());
    out_.u32(0);
    return *this;
}

ChunkFileWriter& ChunkFileWriter::end() {
    if (open_.empty()) throw std::logic_error("end without begin");
    const size_t lengthPos = open_.back();
    open_.pop_back();
    // The 4 bytes of the length field are not counted, nor is the padding: a 5-byte body stores 5,
    // then gets three zeros. An enclosing chunk does count that padding.
    const size_t length = out_.size() - lengthPos - 4;
    out_.patchU32(lengthPos, static_cast<uint32_t>(length));
    out_.zeros((4 - length % 4) % 4);
    return *this;
}

ChunkFileWriter& ChunkFileWriter::chunk(std::string_view t, const std::vector<uint8_t>& body) {
    begin(t);
    out_.bytes(body.data(), body.size());
    return end();
}

ChunkFileWriter& ChunkFileWriter::textChunk(std::string_view t, std::string_view text) {
    begin(t);
    out_.text(text);
    // The NUL counts in the length: "abc" stores 4 and needs no padding.
    out_.u8(0);
    return end();
}

// Opens nothing, so an `end` after it closes the enclosing chunk, and no padding is added.
ChunkFileWriter& ChunkFileWriter::rawHeader(std::string_view t, uint32_t declaredLength) {
    tag(t);
    out_.u32(declaredLength);
    return *this;
}

ChunkFileWriter& ChunkFileWriter::u32(uint32_t v) {
    out_.u32(v);
    return *this;
}

ChunkFileWriter& ChunkFileWriter::i32(int32_t v) {
    out_.i32(v);
    return *this;
}

ChunkFileWriter& ChunkFileWriter::f64(double v) {
    out_.f64(v);
    return *this;
}

ChunkFileWriter& ChunkFileWriter::bytes(const std::vector<uint8_t>& b) {
    out_.bytes(b.data(), b.size());
    return *this;
}

bool ChunkFileWriter::save(const std::string& path) const {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const std::vector<uint8_t>& d = out_.data();
    const bool ok = std::fwrite(d.data(), 1, d.size(), f) == d.size();
    // Closes even after a short write; buffered bytes can still fail here.
    return std::fclose(f) == 0 && ok;
}

std::vector<uint8_t> doublesBody(const std::vector<double>& values) {
    platform::ByteWriter w;
    for (double v : values) w.f64(v);
    return w.take();
}

}  // namespace testkit
