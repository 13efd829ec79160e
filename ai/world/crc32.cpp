// Table-driven CRC-32 over memory and over files in 16 KB blocks. Long runs
// go eight bytes a step through eight derived tables ("slicing by eight"),
// which gives the same register as the byte-at-a-time loop.
#include "ai/world/crc32.h"

#include <cstdio>
#include <vector>

#include "platform/fs.h"

namespace {

std::array<uint32_t, 256> crc32BuildTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t b = 0; b < 256; ++b) {
        uint32_t r = b << 24;
        for (int i = 0; i < 8; ++i) r = (r & 0x80000000u) ? (r << 1) ^ kCrc32Polynomial : r << 1;
        table[b] = r;
    }
    return table;
}

constexpr size_t kCrcBlock = 16384;

// Table k gives the register's change for a byte followed by k zero bytes.
using SlicingTables = std::array<std::array<uint32_t, 256>, 8>;

SlicingTables buildSlicingTables() {
    SlicingTables t{};
    t[0] = crc32Table();
    for (size_t k = 1; k < t.size(); ++k)
        for (uint32_t b = 0; b < 256; ++b) t[k][b] = (t[k - 1][b] << 8) ^ t[0][t[k - 1][b] >> 24];
    return t;
}

uint32_t bigEndianWord(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

}  // namespace

const std::array<uint32_t, 256>& crc32Table() {
    static const std::array<uint32_t, 256> table = crc32BuildTable();
    return table;
}

const uint8_t* crc32Update(uint32_t& crc, const uint8_t* data, int len) {
    if (len <= 0) return data;
    static const SlicingTables t = buildSlicingTables();
    uint32_t c = crc;
    const uint8_t* p = data;
    const uint8_t* end = data + len;
    for (; end - p >= 8; p += 8) {
        const uint32_t one = c ^ bigEndianWord(p);
        const uint32_t two = bigEndianWord(p + 4);
        c = t[7][one >> 24] ^ t[6][(one >> 16) & 0xff] ^ t[5][(one >> 8) & 0xff] ^ t[4][one & 0xff] ^
            t[3][two >> 24] ^ t[2][(two >> 16) & 0xff] ^ t[1][(two >> 8) & 0xff] ^ t[0][two & 0xff];
    }
    for (; p < end; ++p) c = (c << 8) ^ t[0][(c >> 24) ^ *p];
    crc = c;
    return end;
}

int crc32File(uint32_t& crc, uint32_t& byteCount, const char* path) {
    if (!path) return 1;
    std::FILE* f = platform::openFile(path, "rb");
    if (!f) return 1;
    std::vector<uint8_t> buffer(kCrcBlock);
    for (;;) {
        const size_t n = std::fread(buffer.data(), 1, buffer.size(), f);
        if (n == 0) break;
        byteCount += static_cast<uint32_t>(n);
        crc32Update(crc, buffer.data(), static_cast<int>(n));
    }
    crc = ~crc;
    std::fclose(f);
    return 0;
}
