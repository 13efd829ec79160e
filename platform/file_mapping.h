// A file mapped into memory: for reading and writing, where writes land in
// the system's cache of the file at once, so the file keeps what was written
// even when the process crashes a moment later; or read-only, a whole
// existing file (binary resource maps).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class FileMapping {
public:
    FileMapping() = default;
    ~FileMapping();
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;

    // Creates or truncates the file, sizes it to `size` bytes (zeros) and
    // maps all of it. False, with nothing mapped, when that fails.
    bool create(const std::string& path, size_t size);
    // Maps the whole existing file read-only (writing through data() then
    // faults). False, with nothing mapped, when it cannot be opened or
    // mapped; an empty file is open with size 0 and no data.
    bool openReadOnly(const std::string& path);
    void close();

    bool isOpen() const { return fd_ >= 0; }
    uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    // Maps `size` bytes of the open file (none for an empty one) and keeps
    // the descriptor; on failure closes it and maps nothing.
    bool adopt(int fd, size_t size, int protection);

    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    int fd_ = -1;
};

}  // namespace platform
