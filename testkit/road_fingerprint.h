// The road files' fingerprint computed bit by bit from its definition
// (CRC-32 with the polynomial 0x04C11DB7, most significant bit first, the
// register carried from file to file and complemented after each), apart
// from the game's table-driven code, so tests can check that code.
#pragma once

#include <cstdint>
#include <vector>

namespace testkit {

// Feeds the bytes into the register bit by bit, without the complement.
uint32_t bitwiseCrc32(uint32_t crc, const std::vector<uint8_t>& bytes);
// The fingerprint of the files' contents in reading order: 0xFFFFFFFF for
// none.
uint32_t roadFilesFingerprint(const std::vector<std::vector<uint8_t>>& files);

}  // namespace testkit
