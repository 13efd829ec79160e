// The chunk container shared by the road files and the simulation's saved
// state: a 4-byte tag, a 32-bit little-endian body length, the body, and
// zero padding up to the next multiple of 4. Chunks nest: a parent's body is
// its children one after another.
//
// Writers append to one growing byte vector and patch each length in place
// when the chunk ends. Readers are scope objects: whatever part of a body
// was read, leaving the scope puts the cursor at the chunk's aligned end, so
// unknown children are skipped whole. Every reader is bounded by the end of
// its parent (or of the file or block): a chunk whose header is cut short or
// whose body runs past that end marks the reader damaged, and the cursor
// never leaves the data it was given.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

// A tag as the 32-bit word its four bytes form when read little-endian.
constexpr uint32_t chunkTag(const char (&name)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(name[0])) |
           (static_cast<uint32_t>(static_cast<uint8_t>(name[1])) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(name[2])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(name[3])) << 24);
}

constexpr uint32_t roundUp4(uint32_t n) {
    return (n + 3u) & ~3u;
}
constexpr uint32_t kChunkHeaderSize = 8;

// The little-endian word at p (the caller has checked that 4 bytes are there).
inline uint32_t loadWord(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Writing.
int beginChunk(std::vector<uint8_t>& out, uint32_t tag, int& lengthPos);
int endChunk(std::vector<uint8_t>& out, int lengthPos);
void appendWord(std::vector<uint8_t>& out, uint32_t value);
void appendDouble(std::vector<uint8_t>& out, double value);

// Begins a chunk on construction and ends it when the scope is left.
class ChunkWriter {
public:
    ChunkWriter(std::vector<uint8_t>& out, uint32_t tag) : out_(out) { beginChunk(out_, tag, lengthPos_); }
    ~ChunkWriter() { endChunk(out_, lengthPos_); }
    ChunkWriter(const ChunkWriter&) = delete;
    ChunkWriter& operator=(const ChunkWriter&) = delete;

private:
    std::vector<uint8_t>& out_;
    int lengthPos_ = 0;
};

// Reading from memory. `limit` is the end of the enclosing body (or block).
// The header at the cursor: tag and length read, the cursor and `body` put
// after it. False when the header is cut short (cursor and body at the
// limit, length 0) or the body runs past the limit (length cut to it).
bool readMemChunkHeader(const uint8_t*& cursor, const uint8_t* limit, uint32_t& tag, const uint8_t*& body,
                        uint32_t& length);
// Puts the cursor at the chunk's aligned end, at most at the limit.
void memChunkEnd(const uint8_t*& cursor, const uint8_t* body, uint32_t length, const uint8_t* limit);

// Reads one chunk's header on construction and leaves the cursor at the
// chunk's end when the scope is left.
class MemChunkReader {
public:
    MemChunkReader(const uint8_t*& cursor, const uint8_t* limit);
    ~MemChunkReader();
    MemChunkReader(const MemChunkReader&) = delete;
    MemChunkReader& operator=(const MemChunkReader&) = delete;

    // False when the header was cut short or the body runs past the limit;
    // the body is then what is there up to the limit.
    bool ok() const { return ok_; }
    // A header cut short: fewer than its 8 bytes were there.
    bool shortHeader() const { return headerBytes_ < kChunkHeaderSize; }
    uint32_t headerBytes() const { return headerBytes_; }
    uint32_t tag() const { return tag_; }
    const uint8_t* body() const { return body_; }
    // The body's length as far as it lies inside the limit.
    uint32_t length() const { return length_; }
    const uint8_t* bodyEnd() const { return body_ + length_; }
    // True while the cursor has not reached the body's end (the loop test
    // of a parent reading its children).
    bool more() const { return cursor_ < bodyEnd(); }

private:
    const uint8_t*& cursor_;
    const uint8_t* limit_;
    const uint8_t* body_ = nullptr;
    uint32_t tag_ = 0;
    uint32_t length_ = 0;
    uint32_t headerBytes_ = kChunkHeaderSize;
    bool ok_ = true;
};

// Reading from a C file opened in binary mode. `limit` is the file offset
// at which the enclosing body (or the file) ends. The header at the file's
// position, as for memory: false when cut short (the file at the limit) or
// when the body runs past the limit.
bool readFileChunkHeader(std::FILE* f, long limit, uint32_t& tag, long& bodyPos, uint32_t& length,
                         uint32_t* headerBytes = nullptr);
// Seeks to the chunk's aligned end, at most the limit, unless already there.
void skipFileChunk(std::FILE* f, long bodyPos, uint32_t length, long limit);

class FileChunkReader {
public:
    FileChunkReader(std::FILE* f, long limit);
    ~FileChunkReader();
    FileChunkReader(const FileChunkReader&) = delete;
    FileChunkReader& operator=(const FileChunkReader&) = delete;

    bool ok() const { return ok_; }
    bool shortHeader() const { return headerBytes_ < kChunkHeaderSize; }
    uint32_t headerBytes() const { return headerBytes_; }
    uint32_t tag() const { return tag_; }
    long bodyPos() const { return bodyPos_; }
    uint32_t length() const { return length_; }
    long bodyEnd() const { return bodyPos_ + static_cast<long>(length_); }
    bool more() const { return std::ftell(f_) < bodyEnd(); }
    // Reads n body bytes at the current position; false (and nothing read)
    // when they would run past the body's end.
    bool read(void* out, size_t n);

private:
    std::FILE* f_;
    long limit_;
    long bodyPos_ = 0;
    uint32_t tag_ = 0;
    uint32_t length_ = 0;
    uint32_t headerBytes_ = kChunkHeaderSize;
    bool ok_ = true;
};

// The size of an open file, leaving its position at the start.
long fileLength(std::FILE* f);
