// Table-driven CRC-32 over memory and over files in 16 KB blocks.
#include "ai/world/crc32.h"

#include <cstdio>
#include <vector>

namespace {

std::array<uint32_t, 256> buildTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t b = 0; b < 256; ++b) {
        uint32_t r = b << 24;
        for (int i = 0; i < 8; ++i) r = (r & 0x80000000u) ? (r << 1) ^ kCrc32Polynomial : r << 1;
        table[b] = r;
    }
    return table;
}

constexpr size_t kCrcBlock = 16384;

}  // namespace

const std::array<uint32_t, 256>& crc32Table() {
    static const std::array<uint32_t, 256> table = buildTable();
    return table;
}

const uint8_t* crc32Update(uint32_t& crc, const uint8_t* data, int len) {
    if (len <= 0) return data;
    const std::array<uint32_t, 256>& table = crc32Table();
    uint32_t c = crc;
    for (int i = 0; i < len; ++i) c = (c << 8) ^ table[(c >> 24) ^ data[i]];
    crc = c;
    return data + len;
}

int crc32File(uint32_t& crc, uint32_t& byteCount, const char* path) {
    std::FILE* f = std::fopen(path, "rb");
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
