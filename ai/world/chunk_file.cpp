// Chunk writing and the bounded chunk readers.
#include "ai/world/chunk_file.h"

#include <algorithm>
#include <cstring>

// Writes the tag and a zero length, and hands back where that length stands for endChunk to fill
// in. The place is an index because the vector may reallocate as the body grows. Chunks can nest
// if each keeps its own lengthPos and inner ones are ended first.
int beginChunk(std::vector<uint8_t>& out, uint32_t tag, int& lengthPos) {
    appendWord(out, tag);
    lengthPos = static_cast<int>(out.size());
    appendWord(out, 0);
    return 0;
}

int endChunk(std::vector<uint8_t>& out, int lengthPos) {
    // The 4 is the length word itself, so only the body is counted.
    const uint32_t length = static_cast<uint32_t>(out.size() - static_cast<size_t>(lengthPos) - 4);
    for (int i = 0; i < 4; ++i)
        out[static_cast<size_t>(lengthPos) + i] = static_cast<uint8_t>(length >> (8 * i));
    // Padding comes after the length is stored and is not part of it: a body of 6 bytes records 6
    // and gets 2 zero bytes. An enclosing chunk, ended later, does count them.
    if (length % 4 != 0) out.insert(out.end(), 4 - length % 4, 0);
    return 0;
}

// Shifting puts the lowest byte first whatever the machine's own byte order: 0x12345678 is written
// as 78 56 34 12.
void appendWord(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void appendDouble(std::vector<uint8_t>& out, double value) {
    uint64_t bits;
    // Copying the bytes is the defined way to see a double's bits; a pointer cast would break the
    // aliasing rules.
    std::memcpy(&bits, &value, sizeof bits);
    appendWord(out, static_cast<uint32_t>(bits));
    appendWord(out, static_cast<uint32_t>(bits >> 32));
}

namespace {

// What a header cut short holds: the bytes that are there, the rest zero.
uint32_t partialTag(const uint8_t* bytes, size_t count) {
    uint8_t header[kChunkHeaderSize] = {};
    if (count > 0) std::memcpy(header, bytes, std::min<size_t>(count, kChunkHeaderSize));
    return loadWord(header);
}

}  // namespace

// False has two meanings, told apart by headerBytes. A header cut short gives an empty body at the
// limit and moves the cursor there; a body longer than the block is cut to what is left, so 100
// declared with 40 remaining gives length 40.
bool readMemChunkHeader(const uint8_t*& cursor, const uint8_t* limit, uint32_t& tag, const uint8_t*& body,
                        uint32_t& length, uint32_t* headerBytes) {
    // Without this the difference below would be negative and turn into a huge size.
    if (cursor > limit) cursor = limit;
    const size_t left = static_cast<size_t>(limit - cursor);
    if (left < kChunkHeaderSize) {
        tag = partialTag(cursor, left);
        if (headerBytes) *headerBytes = static_cast<uint32_t>(left);
        length = 0;
        body = limit;
        cursor = limit;
        return false;
    }
    if (headerBytes) *headerBytes = kChunkHeaderSize;
    tag = loadWord(cursor);
    uint32_t declared = loadWord(cursor + 4);
    cursor += kChunkHeaderSize;
    body = cursor;
    const size_t bodyLeft = left - kChunkHeaderSize;
    const bool whole = declared <= bodyLeft;
    length = whole ? declared : static_cast<uint32_t>(bodyLeft);
    return whole;
}

// The end is reckoned from the body's start, not from the cursor, so a body read only in part is
// still skipped whole. A length of 6 moves 8 bytes on, or 6 if no more are there.
void memChunkEnd(const uint8_t*& cursor, const uint8_t* body, uint32_t length, const uint8_t* limit) {
    // The padding of the last child may be missing at the very end of a
    // block; the cursor stops at the limit then.
    const size_t aligned = roundUp4(length);
    const size_t room = static_cast<size_t>(limit - body);
    cursor = body + std::min(aligned, room);
}

MemChunkReader::MemChunkReader(const uint8_t*& cursor, const uint8_t* limit)
    : cursor_(cursor), limit_(limit) {
    // The header is read on construction and the destructor moves past the body, so nested readers
    // must be destroyed before the one around them; scopes do that by themselves.
    ok_ = readMemChunkHeader(cursor_, limit_, tag_, body_, length_, &headerBytes_);
}

MemChunkReader::~MemChunkReader() {
    memChunkEnd(cursor_, body_, length_, limit_);
}

// Leaves the file at its start, so any earlier position is lost. A failed seek or tell counts as
// length 0.
long fileLength(std::FILE* f) {
    if (std::fseek(f, 0, SEEK_END) != 0) return 0;
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    return size < 0 ? 0 : size;
}

bool readFileChunkHeader(std::FILE* f, long limit, uint32_t& tag, long& bodyPos, uint32_t& length,
                         uint32_t* headerBytes) {
    long pos = std::ftell(f);
    // An unknown position or one past the limit is taken as the limit, so nothing is read and the
    // header counts as cut short.
    if (pos < 0 || pos > limit) pos = limit;
    uint8_t header[kChunkHeaderSize] = {};
    // Reading stops at the limit even inside a header, so bytes beyond the enclosing chunk are not
    // taken for part of this one.
    const size_t wanted = static_cast<size_t>(std::min<long>(limit - pos, kChunkHeaderSize));
    const size_t got = std::fread(header, 1, wanted, f);
    if (headerBytes) *headerBytes = static_cast<uint32_t>(got);
    if (got < kChunkHeaderSize) {
        tag = partialTag(header, got);
        length = 0;
        bodyPos = limit;
        std::fseek(f, limit, SEEK_SET);
        return false;
    }
    tag = loadWord(header);
    uint32_t declared = loadWord(header + 4);
    bodyPos = pos + static_cast<long>(kChunkHeaderSize);
    const long bodyLeft = limit - bodyPos;
    // Compared as long long, because a large declared length may not fit a 32-bit long.
    const bool whole = static_cast<long long>(declared) <= bodyLeft;
    length = whole ? declared : static_cast<uint32_t>(bodyLeft);
    return whole;
}

// Goes to the padded end of the body wherever reading stopped, but not past the limit, and spares
// the seek when the file already stands there.
void skipFileChunk(std::FILE* f, long bodyPos, uint32_t length, long limit) {
    const long end = std::min(bodyPos + static_cast<long>(roundUp4(length)), limit);
    if (std::ftell(f) != end) std::fseek(f, end, SEEK_SET);
}

FileChunkReader::FileChunkReader(std::FILE* f, long limit) : f_(f), limit_(limit) {
    ok_ = readFileChunkHeader(f_, limit_, tag_, bodyPos_, length_, &headerBytes_);
}

FileChunkReader::~FileChunkReader() {
    skipFileChunk(f_, bodyPos_, length_, limit_);
}

bool FileChunkReader::read(void* out, size_t n) {
    const long pos = std::ftell(f_);
    // A request that does not fit the rest of the body is refused whole and the position stays.
    // The comparison is signed, so a position already past the body's end is refused as well.
    if (pos < bodyPos_ || static_cast<long long>(n) > bodyEnd() - pos) return false;
    return std::fread(out, 1, n, f_) == n;
}
