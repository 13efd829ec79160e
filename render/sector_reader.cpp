// Sector-wise file reading with an optional prefetched block.
#include "render/sector_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/fs.h"

// Serves byte ranges of a file by reading whole sectors into one buffer allocated here and kept
// for the object's life. Direct reads and the prefetched block share that buffer, so while a block
// is held, read answers from it alone and refuses other ranges. Direct reading resumes once the
// block is used up or cancelled.
SectorReader::SectorReader() : buffer_(std::make_unique<uint8_t[]>(kSectorBufferBytes)) {}

SectorReader::~SectorReader() {
    close();
}

int SectorReader::open(const std::string& path) {
    close();
    file_ = platform::openFile(path, "rb");
    if (file_ && std::fseek(file_, 0, SEEK_END) == 0) {
        const long size = std::ftell(file_);
        // The size is taken once, here; if it cannot be found it stays 0 and later range checks
        // fail.
        fileSize_ = size > 0 ? static_cast<uint64_t>(size) : 0;
    }
    return 1;
}

void SectorReader::close() {
    cancelPrefetch();
    if (file_) std::fclose(file_);
    file_ = nullptr;
    fileSize_ = 0;
}

void SectorReader::cancelPrefetch() {
    blockData_ = nullptr;
    blockStart_ = blockEnd_ = 0;
}

size_t SectorReader::readSectors(uint64_t firstSector, size_t sectors) {
    const uint64_t at = firstSector * kSectorBytes;
    // A closed file has size 0, so this also keeps a null file from reaching fseek.
    if (at >= fileSize_ || at > static_cast<uint64_t>(std::numeric_limits<long>::max())) return 0;
    if (std::fseek(file_, static_cast<long>(at), SEEK_SET) != 0) return 0;
    return std::fread(buffer_.get(), 1, sectors * kSectorBytes, file_);
}

void SectorReader::prefetch(uint64_t offset, size_t count) {
    cancelPrefetch();
    if (!file_ || count == 0 || offset >= fileSize_ || count > fileSize_) return;
    const uint64_t first = offset / kSectorBytes;
    // Offset 500 with count 20 ends at byte 519, so sectors 0 and 1 are needed and the block
    // starts 500 bytes in.
    const uint64_t last = (offset + count - 1) / kSectorBytes;
    if (last - first + 1 > kSectorRunCount) return;
    const size_t got = readSectors(first, static_cast<size_t>(last - first + 1));
    const size_t skip = static_cast<size_t>(offset - first * kSectorBytes);
    if (got <= skip) return;
    // At the file's end the block holds only what the file has.
    blockData_ = buffer_.get() + skip;
    blockStart_ = offset;
    blockEnd_ = offset + std::min<uint64_t>(count, got - skip);
}

int SectorReader::read(uint64_t offset, void* destination, size_t count) {
    if (!file_ || !destination) return 0;
    uint8_t* out = static_cast<uint8_t*>(destination);
    if (blockData_) {
        // Comparing with the remainder avoids an overflowing offset + count.
        if (offset < blockStart_ || offset > blockEnd_ || count > blockEnd_ - offset) return 0;
        std::memcpy(out, blockData_ + (offset - blockStart_), count);
        // Reads go forward through the block: what lies before is spent.
        blockData_ += offset + count - blockStart_;
        blockStart_ = offset + count;
        if (blockStart_ == blockEnd_) cancelPrefetch();
        return 1;
    }
    if (offset > fileSize_ || count > fileSize_ - offset) return 0;
    uint64_t sector = offset / kSectorBytes;
    size_t skip = static_cast<size_t>(offset - sector * kSectorBytes);
    size_t done = 0;
    while (done < count) {
        // Rounds up to whole sectors: 500 skipped and 20 wanted give 2. Longer reads go in runs of
        // the buffer's size.
        const size_t want =
            std::min(kSectorRunCount, (skip + count - done + kSectorBytes - 1) / kSectorBytes);
        const size_t got = readSectors(sector, want);
        if (got <= skip) return 0;
        const size_t take = std::min(count - done, got - skip);
        std::memcpy(out + done, buffer_.get() + skip, take);
        done += take;
        sector += want;
        // Only the first run can begin inside a sector.
        skip = 0;
    }
    return 1;
}
