// Reads a file in whole 512-byte sectors through one buffer of 257 sectors,
// optionally fetching a block ahead so that the reads that follow it are
// served from memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

constexpr size_t kSectorBytes = 512;
constexpr size_t kSectorRunCount = 257;
constexpr size_t kSectorBufferBytes = kSectorBytes * kSectorRunCount;

class SectorReader {
public:
    SectorReader();
    ~SectorReader();
    SectorReader(const SectorReader&) = delete;
    SectorReader& operator=(const SectorReader&) = delete;

    // Always 1; isOpen() tells whether the file could be opened.
    int open(const std::string& path);
    void close();
    bool isOpen() const { return file_ != nullptr; }

    // Fetches the sectors covering offset .. offset + count - 1; nothing when
    // more than the buffer's sectors would be needed or nothing can be read.
    void prefetch(uint64_t offset, size_t count);
    // 1 with count bytes from offset in destination; 0 (nothing copied) when
    // the bytes lie past the prefetched block or past the end of the file.
    int read(uint64_t offset, void* destination, size_t count);
    void cancelPrefetch();

private:
    // Reads sectors from firstSector into the buffer; the bytes obtained.
    size_t readSectors(uint64_t firstSector, size_t sectors);

    std::FILE* file_ = nullptr;
    uint64_t fileSize_ = 0;
    std::unique_ptr<uint8_t[]> buffer_;
    // The prefetched block: file bytes [blockStart_, blockEnd_) lie in the
    // buffer from blockData_ (null when there is none).
    const uint8_t* blockData_ = nullptr;
    uint64_t blockStart_ = 0;
    uint64_t blockEnd_ = 0;
};
