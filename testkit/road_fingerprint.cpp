// The fingerprint from its definition.
#include "testkit/road_fingerprint.h"

namespace testkit {

uint32_t bitwiseCrc32(uint32_t crc, const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes) {
        // The byte enters at the top because the register shifts left, highest bit first.
        crc ^= static_cast<uint32_t>(b) << 24;
        for (int i = 0; i < 8; ++i) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

uint32_t roadFilesFingerprint(const std::vector<std::vector<uint8_t>>& files) {
    uint32_t crc = 0xFFFFFFFFu;
    // The complemented value starts the next file, so even an empty file counts: one alone gives
    // 0.
    for (const auto& file : files) crc = ~bitwiseCrc32(crc, file);
    return crc;
}

}  // namespace testkit
