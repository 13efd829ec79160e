// A file mapped into memory: read-only views of whole files (binary resource
// maps) and shared read-write files of a fixed size (a trace that survives a
// crash of the process because the system keeps the mapped pages).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class FileMap {
public:
    // The whole existing file, read-only; null when it cannot be opened or
    // mapped. An empty file maps to an empty view.
    static std::unique_ptr<FileMap> openReadOnly(const std::string& path);
    // Creates or truncates the file to `size` bytes (zeros) and maps it for
    // reading and writing, shared with the file; null on failure or size 0.
    static std::unique_ptr<FileMap> createReadWrite(const std::string& path, size_t size);

    ~FileMap();
    FileMap(const FileMap&) = delete;
    FileMap& operator=(const FileMap&) = delete;

    const uint8_t* data() const { return data_; }
    uint8_t* writableData() { return writable_ ? data_ : nullptr; }
    size_t size() const { return size_; }

    // Starts writing the pages back to the file (without waiting).
    void flush();

private:
    FileMap(uint8_t* data, size_t size, bool writable) : data_(data), size_(size), writable_(writable) {}
    uint8_t* data_;
    size_t size_;
    bool writable_;
};

}  // namespace platform
