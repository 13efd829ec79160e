// The CRC-32 that fingerprints the road files: polynomial 0x04C11DB7, most
// significant bit first, not reflected. The caller owns the register and
// starts it at 0xFFFFFFFF; `crc32File` complements it after each file, so
// over several files the register is carried from one to the next,
// complement included. A saved game stores that chained value, so the
// chaining is part of the saved-game format.
#pragma once

#include <array>
#include <cstdint>

constexpr uint32_t kCrc32Polynomial = 0x04C11DB7u;
constexpr uint32_t kCrc32Start = 0xFFFFFFFFu;

// The 256-entry table, built once on first use.
const std::array<uint32_t, 256>& crc32Table();

// Feeds len bytes into the register; nothing for len <= 0. Returns the
// pointer just past the bytes consumed.
const uint8_t* crc32Update(uint32_t& crc, const uint8_t* data, int len);

// Feeds a whole file, adds its size to byteCount and complements the
// register. 1 when the file cannot be opened (register and count untouched),
// 0 otherwise; a read error ends the file like its end.
int crc32File(uint32_t& crc, uint32_t& byteCount, const char* path);
