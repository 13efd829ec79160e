// A file mapped into memory for reading and writing. Writes land in the
// system's cache of the file at once, so the file keeps what was written
// even when the process crashes a moment later.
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
    void close();

    bool isOpen() const { return data_ != nullptr; }
    uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    int fd_ = -1;
};

}  // namespace platform
