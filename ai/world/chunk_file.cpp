// Chunk writing and the bounded chunk readers.
#include "ai/world/chunk_file.h"

#include <algorithm>
#include <cstring>

int beginChunk(std::vector<uint8_t>& out, uint32_t tag, int& lengthPos) {
    appendWord(out, tag);
    lengthPos = static_cast<int>(out.size());
    appendWord(out, 0);
    return 0;
}

int endChunk(std::vector<uint8_t>& out, int lengthPos) {
    const uint32_t length = static_cast<uint32_t>(out.size() - static_cast<size_t>(lengthPos) - 4);
    for (int i = 0; i < 4; ++i)
        out[static_cast<size_t>(lengthPos) + i] = static_cast<uint8_t>(length >> (8 * i));
    if (length % 4 != 0) out.insert(out.end(), 4 - length % 4, 0);
    return 0;
}

void appendWord(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void appendDouble(std::vector<uint8_t>& out, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    appendWord(out, static_cast<uint32_t>(bits));
    appendWord(out, static_cast<uint32_t>(bits >> 32));
}

MemChunkReader::MemChunkReader(const uint8_t*& cursor, const uint8_t* limit)
    : cursor_(cursor), limit_(limit) {
    if (cursor_ > limit_) cursor_ = limit_;
    const size_t left = static_cast<size_t>(limit_ - cursor_);
    if (left < kChunkHeaderSize) {
        ok_ = false;
        body_ = limit_;
        cursor_ = limit_;
        return;
    }
    tag_ = loadWord(cursor_);
    uint32_t declared = loadWord(cursor_ + 4);
    cursor_ += kChunkHeaderSize;
    body_ = cursor_;
    const size_t bodyLeft = left - kChunkHeaderSize;
    if (declared > bodyLeft) {
        ok_ = false;
        declared = static_cast<uint32_t>(bodyLeft);
    }
    length_ = declared;
}

MemChunkReader::~MemChunkReader() {
    // The padding of the last child may be missing at the very end of a
    // block; the cursor stops at the limit then.
    const size_t aligned = roundUp4(length_);
    const size_t room = static_cast<size_t>(limit_ - body_);
    cursor_ = body_ + std::min(aligned, room);
}

long fileLength(std::FILE* f) {
    if (std::fseek(f, 0, SEEK_END) != 0) return 0;
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    return size < 0 ? 0 : size;
}

FileChunkReader::FileChunkReader(std::FILE* f, long limit) : f_(f), limit_(limit) {
    long pos = std::ftell(f_);
    if (pos < 0 || pos > limit_) pos = limit_;
    uint8_t header[kChunkHeaderSize];
    if (limit_ - pos < static_cast<long>(kChunkHeaderSize) ||
        std::fread(header, 1, sizeof header, f_) != sizeof header) {
        ok_ = false;
        bodyPos_ = limit_;
        std::fseek(f_, limit_, SEEK_SET);
        return;
    }
    tag_ = loadWord(header);
    uint32_t declared = loadWord(header + 4);
    bodyPos_ = pos + static_cast<long>(kChunkHeaderSize);
    const long bodyLeft = limit_ - bodyPos_;
    if (static_cast<long long>(declared) > bodyLeft) {
        ok_ = false;
        declared = static_cast<uint32_t>(bodyLeft);
    }
    length_ = declared;
}

FileChunkReader::~FileChunkReader() {
    const long end = std::min(bodyPos_ + static_cast<long>(roundUp4(length_)), limit_);
    if (std::ftell(f_) != end) std::fseek(f_, end, SEEK_SET);
}

bool FileChunkReader::read(void* out, size_t n) {
    const long pos = std::ftell(f_);
    if (pos < bodyPos_ || static_cast<long long>(n) > bodyEnd() - pos) return false;
    return std::fread(out, 1, n, f_) == n;
}
