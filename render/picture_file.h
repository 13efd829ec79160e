// The byte source the picture readers work on, the picture-file error code,
// and the opening of picture files by name under a folder.
//
// A `PictureFile` is either an open disk file or a block of bytes in memory
// (a mapped resource map, a test fixture). Every read is checked against the
// bytes that are left: a short read copies nothing and answers false, so a
// damaged file can never make a reader run past its data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

// Picture-file error codes.
constexpr int kPictureNotFound = 1;
constexpr int kPictureNoMemory = 2;
constexpr int kPictureUnsupported = 3;

// The code of the last failed picture read on this thread (0: none).
int pictureError();
void setPictureError(int code);
// "File not found", "Memory not enough", the unsupported-format text, or
// "Unrecognized error".
const char* pictureErrorText(int code);

class PictureFile {
public:
    // Opens a file for reading; null when it cannot be opened.
    static std::unique_ptr<PictureFile> open(const std::string& path);
    // A file over bytes the caller keeps alive.
    static std::unique_ptr<PictureFile> fromMemory(std::span<const uint8_t> bytes);
    // A file over an open stdio stream that it does not own. Others may move
    // the stream between reads (the sound layer reads its samples from the
    // same resource file), so every read seeks to the file's position first.
    static std::unique_ptr<PictureFile> fromStream(std::FILE* stream);

    ~PictureFile();
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    uint64_t size() const { return size_; }
    uint64_t position() const { return pos_; }
    uint64_t remaining() const { return size_ - pos_; }
    // False (position unchanged) when the offset lies beyond the end.
    bool seek(uint64_t offset);
    bool skip(uint64_t count) { return count <= remaining() && seek(pos_ + count); }
    // Reads exactly `count` bytes, or nothing and false.
    bool read(void* out, size_t count);
    // Little-endian fields; false when the bytes are not there.
    bool readU8(uint8_t& v) { return read(&v, 1); }
    bool readU16(uint16_t& v);
    bool readI32(int32_t& v);
    bool readU32(uint32_t& v);
    // The bytes when the file lies in memory (else empty).
    std::span<const uint8_t> memory() const { return memory_; }

private:
    PictureFile() = default;
    std::FILE* file_ = nullptr;
    bool ownsFile_ = true;
    std::span<const uint8_t> memory_;
    uint64_t size_ = 0;
    uint64_t pos_ = 0;
    // Where the stdio stream stands, so reads in order need no seek.
    uint64_t streamPos_ = 0;
};

// Opens the folder followed by the name; null (and error 1) when the file
// cannot be opened. The folder is given with every call (a module's folder,
// recorded by the pictures it names), so a module read on another thread
// never changes where the main thread's pictures are found.
std::unique_ptr<PictureFile> openHomeFile(const std::string& folder, const std::string& name);
