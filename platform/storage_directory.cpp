// The directory walk of a compound file: header, allocation table, the
// directory's sector chain and its red-black trees, all bounds-checked.
#include "platform/storage_directory.h"

#include <vector>

#include "platform/byte_reader.h"

namespace platform {

namespace {

constexpr uint64_t kSignature = 0xE11AB1A1E011CFD0ull;
constexpr uint32_t kNoStream = 0xFFFFFFFFu;
constexpr uint32_t kEndOfChain = 0xFFFFFFFEu;
constexpr uint32_t kMaxRegularSector = 0xFFFFFFFAu;
constexpr size_t kHeaderSize = 512;
constexpr size_t kHeaderFatSlots = 109;
constexpr size_t kEntrySize = 128;

enum EntryType : uint8_t { kEmpty = 0, kStorage = 1, kStream = 2, kRoot = 5 };

struct StorageLayout {
    std::span<const uint8_t> bytes;
    size_t sectorSize = 0;
    size_t sectorCount = 0;  // whole sectors after the header
    std::vector<uint32_t> fat;

    // The bytes of sector n, or an empty span when it lies outside the file.
    std::span<const uint8_t> sector(uint32_t n) const {
        if (n >= sectorCount) return {};
        return bytes.subspan((static_cast<size_t>(n) + 1) * sectorSize, sectorSize);
    }
};

uint32_t wordAt(std::span<const uint8_t> s, size_t offset) {
    ByteReader r(s.subspan(offset, 4));
    return r.u32();
}

// The sectors of the allocation table: the 109 in the header, then the
// chain of extension sectors, each ending with the next one's number.
bool readFat(StorageLayout& l, std::span<const uint8_t> header) {
    const uint32_t fatSectors = wordAt(header, 0x2C);
    uint32_t extension = wordAt(header, 0x44);
    const uint32_t extensionCount = wordAt(header, 0x48);
    if (fatSectors > l.sectorCount) return false;
    std::vector<uint32_t> fatSectorList;
    for (size_t i = 0; i < kHeaderFatSlots && fatSectorList.size() < fatSectors; ++i)
        fatSectorList.push_back(wordAt(header, 0x4C + 4 * i));
    const size_t perExtension = l.sectorSize / 4 - 1;
    for (uint32_t e = 0; e < extensionCount && fatSectorList.size() < fatSectors; ++e) {
        std::span<const uint8_t> s = l.sector(extension);
        if (s.empty()) return false;
        for (size_t i = 0; i < perExtension && fatSectorList.size() < fatSectors; ++i)
            fatSectorList.push_back(wordAt(s, 4 * i));
        extension = wordAt(s, 4 * perExtension);
    }
    if (fatSectorList.size() < fatSectors) return false;
    l.fat.reserve(fatSectorList.size() * (l.sectorSize / 4));
    for (uint32_t n : fatSectorList) {
        std::span<const uint8_t> s = l.sector(n);
        if (s.empty()) return false;
        for (size_t i = 0; i < l.sectorSize / 4; ++i) l.fat.push_back(wordAt(s, 4 * i));
    }
    return true;
}

// The directory's bytes, sector after sector along its chain.
bool readDirectory(const StorageLayout& l, uint32_t first, std::vector<uint8_t>* out) {
    uint32_t n = first;
    // A chain longer than the file has sectors loops.
    for (size_t steps = 0; n != kEndOfChain; ++steps) {
        if (steps >= l.sectorCount || n > kMaxRegularSector || n >= l.fat.size()) return false;
        std::span<const uint8_t> s = l.sector(n);
        if (s.empty()) return false;
        out->insert(out->end(), s.begin(), s.end());
        n = l.fat[n];
    }
    return !out->empty();
}

struct Walk {
    const std::vector<uint8_t>& dir;
    std::vector<uint8_t> seen;
    long count = 0;

    size_t entries() const { return dir.size() / kEntrySize; }
    uint8_t typeOf(uint32_t id) const { return dir[id * kEntrySize + 66]; }
    uint32_t link(uint32_t id, size_t offset) const {
        return wordAt(std::span<const uint8_t>(dir).subspan(id * kEntrySize, kEntrySize), offset);
    }

    // The tree of one storage's children, iteratively (a hostile tree may
    // be as deep as it has entries).
    bool children(uint32_t first) {
        std::vector<uint32_t> pending;
        if (first != kNoStream) pending.push_back(first);
        while (!pending.empty()) {
            const uint32_t id = pending.back();
            pending.pop_back();
            if (id >= entries() || seen[id]) return false;
            seen[id] = 1;
            const uint8_t type = typeOf(id);
            if (type != kStorage && type != kStream) return false;
            ++count;
            for (size_t offset : {size_t{68}, size_t{72}, size_t{76}}) {
                const uint32_t next = link(id, offset);
                // Only a storage has children.
                if (offset == 76 && type != kStorage) continue;
                if (next != kNoStream) pending.push_back(next);
            }
        }
        return true;
    }
};

}  // namespace

long countDirectoryEntries(std::span<const uint8_t> bytes) {
    if (bytes.size() < kHeaderSize) return -1;
    const std::span<const uint8_t> header = bytes.first(kHeaderSize);
    ByteReader r(header);
    if (r.u64() != kSignature) return -1;
    const uint32_t shift = static_cast<uint32_t>(header[0x1E]) | (static_cast<uint32_t>(header[0x1F]) << 8);
    if (shift != 9 && shift != 12) return -1;
    StorageLayout l;
    l.bytes = bytes;
    l.sectorSize = size_t{1} << shift;
    // Version 4 files keep the header alone in their first 4096 bytes.
    if (bytes.size() < l.sectorSize) return -1;
    l.sectorCount = bytes.size() / l.sectorSize - 1;
    if (!readFat(l, header)) return -1;
    std::vector<uint8_t> dir;
    if (!readDirectory(l, wordAt(header, 0x30), &dir)) return -1;
    Walk walk{dir, std::vector<uint8_t>(dir.size() / kEntrySize, 0)};
    if (walk.entries() == 0 || walk.typeOf(0) != kRoot) return -1;
    // The root has no siblings; a link there leads the reader back round.
    if (walk.link(0, 68) != kNoStream || walk.link(0, 72) != kNoStream) return -1;
    walk.seen[0] = 1;
    if (!walk.children(walk.link(0, 76))) return -1;
    return walk.count;
}

}  // namespace platform
