// Picture byte sources, error code and home folder.
#include "render/picture_file.h"

#include <cstring>

#include "platform/fs.h"

namespace {
// Kept per thread, so a read failing on one thread leaves another's code alone.
thread_local int lastPictureError = 0;
}  // namespace

int pictureError() {
    return lastPictureError;
}
void setPictureError(int code) {
    lastPictureError = code;
}

// The texts are literals, so callers don't free them. Code 0 also falls to the default text.
const char* pictureErrorText(int code) {
    switch (code) {
        case kPictureNotFound:
            return "File not found";
        case kPictureNoMemory:
            return "Memory not enough";
        case kPictureUnsupported:
            return "Unsupport format\n(Impossible conver rgb to palette may be)";
        default:
            return "Unrecognized error";
    }
}

// Leaves the error code alone; `openHomeFile` sets it. The size is measured once here and bounds
// all later reads.
std::unique_ptr<PictureFile> PictureFile::open(const std::string& path) {
    std::FILE* f = platform::openFile(path, "rb");
    if (!f) return nullptr;
    if (std::fseek(f, 0, SEEK_END) != 0) {
        std::fclose(f);
        return nullptr;
    }
    const long end = std::ftell(f);
    if (end < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return nullptr;
    }
    // The constructor is private, so `std::make_unique` can't reach it.
    std::unique_ptr<PictureFile> file(new PictureFile());
    file->file_ = f;
    file->size_ = static_cast<uint64_t>(end);
    return file;
}

std::unique_ptr<PictureFile> PictureFile::fromMemory(std::span<const uint8_t> bytes) {
    std::unique_ptr<PictureFile> file(new PictureFile());
    file->memory_ = bytes;
    file->size_ = bytes.size();
    return file;
}

// On failure the stream stays open and remains the caller's. On success it has been rewound to its
// beginning.
std::unique_ptr<PictureFile> PictureFile::fromStream(std::FILE* stream) {
    if (!stream || std::fseek(stream, 0, SEEK_END) != 0) return nullptr;
    const long end = std::ftell(stream);
    if (end < 0 || std::fseek(stream, 0, SEEK_SET) != 0) return nullptr;
    std::unique_ptr<PictureFile> file(new PictureFile());
    file->file_ = stream;
    // Without this the destructor would close the caller's stream.
    file->ownsFile_ = false;
    file->size_ = static_cast<uint64_t>(end);
    return file;
}

PictureFile::~PictureFile() {
    if (file_ && ownsFile_) std::fclose(file_);
}

// Only the logical position moves; the stream follows at the next read. An offset equal to the
// size is allowed and leaves nothing to read.
bool PictureFile::seek(uint64_t offset) {
    if (offset > size_) return false;
    pos_ = offset;
    return true;
}

bool PictureFile::read(void* out, size_t count) {
    // `pos_` never passes `size_`, so `remaining` can't wrap round.
    if (count > remaining()) return false;
    if (count == 0) return true;
    if (!file_) {
        std::memcpy(out, memory_.data() + pos_, count);
        pos_ += count;
        return true;
    }
    // A stream shared with others may have been moved since the last read:
    // ask where it stands (no system call while stdio knows its offset).
    if (!ownsFile_) streamPos_ = static_cast<uint64_t>(std::ftell(file_));
    // Seeks only when the stream stands elsewhere, so reads in sequence go straight on.
    if (streamPos_ != pos_) {
        if (std::fseek(file_, static_cast<long>(pos_), SEEK_SET) != 0) return false;
        streamPos_ = pos_;
    }
    const size_t got = std::fread(out, 1, count, file_);
    // Counts the bytes really taken. After a short read `pos_` stays behind, and the mismatch
    // makes the next read seek back.
    streamPos_ += got;
    if (got != count) return false;
    pos_ += count;
    return true;
}

bool PictureFile::readU16(uint16_t& v) {
    uint8_t b[2];
    if (!read(b, 2)) return false;
    // Built from bytes, so host byte order doesn't matter: 34 12 reads as 0x1234.
    v = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
}

bool PictureFile::readU32(uint32_t& v) {
    uint8_t b[4];
    if (!read(b, 4)) return false;
    // Widened before shifting, as a top byte of 128 or more would overflow a signed int.
    v = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
        (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return true;
}

bool PictureFile::readI32(int32_t& v) {
    uint32_t u;
    if (!readU32(u)) return false;
    v = static_cast<int32_t>(u);
    return true;
}

// The strings are simply joined, so the folder must end with its separator.
std::unique_ptr<PictureFile> openHomeFile(const std::string& folder, const std::string& name) {
    std::unique_ptr<PictureFile> file = PictureFile::open(folder + name);
    if (!file) setPictureError(kPictureNotFound);
    return file;
}
