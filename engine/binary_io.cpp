// Little-endian stream helpers.
#include "engine/binary_io.h"

#include <cstdint>
#include <cstring>

namespace {

// Reads n bytes; true when all of them were there.
bool readBytes(std::FILE* file, uint8_t* bytes, size_t n) {
    return file && std::fread(bytes, 1, n, file) == n;
}

// A word cut short by the end of the stream counts as 0 as a whole; the bytes that were read are
// dropped.
uint32_t readWord(std::FILE* file) {
    uint8_t b[4];
    if (!readBytes(file, b, 4)) return 0;
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
           (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

}  // namespace

int readShort(std::FILE* file) {
    uint8_t b[2];
    if (!readBytes(file, b, 2)) return 0;
    // The cast to int16_t brings the sign back before widening: bytes FF FF give -1, not 65535.
    return static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
}

void writeShort(std::FILE* file, int value) {
    if (!file) return;
    std::fputc(value & 0xff, file);
    std::fputc((value >> 8) & 0xff, file);
}

int readInt(std::FILE* file) {
    return static_cast<int32_t>(readWord(file));
}

void writeInt(std::FILE* file, int value) {
    // The low half goes first, so 0x12345678 is written as 78 56 34 12, the order readWord puts
    // together again.
    writeShort(file, value & 0xffff);
    writeShort(file, static_cast<int>((static_cast<uint32_t>(value) >> 16) & 0xffff));
}

float readFloat(std::FILE* file) {
    uint32_t bits = readWord(file);
    float f;
    // Copying the bits keeps the exact float pattern; a cast would convert the integer's value
    // instead.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
