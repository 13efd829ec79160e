// Plain runs of software 2-D drawing.
#include "render/span.h"

#include <algorithm>
#include <cstring>

namespace {

// The depths differ only in the pixel type.
template <typename Pixel>
void fillSpan(Pixel* destination, Pixel value, int count) {
    for (int i = 0; i < count; ++i) destination[i] = value;
}

// Copies the source's pixels other than zero, the transparent key.
template <typename Pixel>
void keyedCopy(Pixel* destination, const Pixel* source, int count) {
    for (int i = 0; i < count; ++i) {
        // The whole value is tested, so a 32-bit pixel with zero colour channels but a non-zero
        // top byte is still copied.
        if (source[i]) destination[i] = source[i];
    }
}

}  // namespace

void fillSpan8(uint8_t* destination, uint8_t value, int count) {
    // A negative count cast to size_t would become a huge length, so the guard has to come before
    // memset.
    if (count > 0) std::memset(destination, value, static_cast<size_t>(count));
}

void fillSpan16(uint16_t* destination, uint16_t value, int count) {
    if (count <= 0) return;
    // The odd word goes first so that a whole number of pairs is left: a count of 5 writes one
    // word, then 5 / 2 = 2 pairs.
    if (count & 1) *destination++ = value;
    // Both halves hold the same value, so byte order does not matter. memcpy stores the pair
    // because destination may be aligned to two bytes only.
    const uint32_t pair = value | (static_cast<uint32_t>(value) << 16);
    for (int i = 0; i < count / 2; ++i) std::memcpy(destination + 2 * i, &pair, sizeof pair);
}

void fillSpan32(uint32_t* destination, uint32_t value, int count) {
    fillSpan(destination, value, count);
}

void blendFillSpan8(uint8_t* destination, int count, const uint8_t* table, int colour) {
    // The mask keeps the row within 256 rows of 256 bytes. It is fixed for the run, so the loop
    // indexes by the old pixel alone.
    const uint8_t* row = table + (colour & 0xff) * 256;
    for (int i = 0; i < count; ++i) destination[i] = row[destination[i]];
}

// Both layouts reduce to a 15-bit index: 5-5-5 ignores bit 15, 5-6-5 gives up the lowest bit of
// blue.
void blendFillSpan16(uint16_t* destination, int count, const uint16_t* level, bool is555) {
    if (is555) {
        for (int i = 0; i < count; ++i) destination[i] = level[destination[i] & 0x7fff];
    } else {
        for (int i = 0; i < count; ++i) destination[i] = level[destination[i] >> 1];
    }
}

void blendMaskRun16(uint16_t* destination, const uint8_t* levels, int count, const uint16_t* tables,
                    size_t levelEntries, bool is555) {
    const int shift = is555 ? 0 : 1;
    // Level 2 with 32768 entries starts at entry 65536. The level byte is not checked, so tables
    // must reach as far as the highest level in the run.
    for (int i = 0; i < count; ++i)
        destination[i] = tables[levels[i] * levelEntries + ((destination[i] >> shift) & 0x7fff)];
}

void blendFillSpan32(uint32_t* destination, int count, uint32_t colour, int weight) {
    // blendPixel32 computes 255 - weight unsigned, which would wrap for a larger weight, hence the
    // clamp. At weight 128 a channel of 100 under 200 becomes (100 * 127 + 200 * 128) >> 8 = 149.
    const uint32_t w = static_cast<uint32_t>(weight < 0 ? 0 : weight > 255 ? 255 : weight);
    for (int i = 0; i < count; ++i) destination[i] = blendPixel32(destination[i], colour, w);
}

void tableRun8(uint8_t* destination, const uint8_t* source, int count, const uint8_t* table) {
    for (int i = 0; i < count; ++i) destination[i] = table[source[i] * 256 + destination[i]];
}

void blendRun16(uint16_t* destination, const uint16_t* source, int count, int weight32, bool is555) {
    // With the pixel doubled into both halves of a word, the mask keeps green in the upper half
    // and red and blue in the lower, so the gaps between channels leave room for a multiplication
    // by up to 32.
    const uint32_t mask = is555 ? 0x03E07C1Fu : 0x07E0F81Fu;
    const uint32_t a = static_cast<uint32_t>(weight32 < 0 ? 0 : weight32 > 32 ? 32 : weight32);
    for (int i = 0; i < count; ++i) {
        const uint32_t s = (source[i] | (static_cast<uint32_t>(source[i]) << 16)) & mask;
        const uint32_t d = (destination[i] | (static_cast<uint32_t>(destination[i]) << 16)) & mask;
        // One multiplication blends three channels: blue 10 towards 20 at a = 16 gives ((10 * 16)
        // >> 5) + 10 = 15. s - d may wrap when a channel falls, but after the shift that only
        // disturbs bits 27 and up, which the mask removes.
        const uint32_t r = ((((s - d) * a) >> 5) + d) & mask;
        // Folds green back between red and blue; the cast drops the upper copy. In 5-5-5 the
        // result has bit 15 clear.
        destination[i] = static_cast<uint16_t>(r | (r >> 16));
    }
}

void blendRun32(uint32_t* destination, const uint32_t* source, int count, int weight) {
    const uint32_t w = static_cast<uint32_t>(weight < 0 ? 0 : weight > 255 ? 255 : weight);
    for (int i = 0; i < count; ++i) destination[i] = blendPixel32(destination[i], source[i], w);
}

void keyedCopy8(uint8_t* destination, const uint8_t* source, int count) {
    keyedCopy(destination, source, count);
}

void keyedCopy16(uint16_t* destination, const uint16_t* source, int count) {
    keyedCopy(destination, source, count);
}

void keyedCopy32(uint32_t* destination, const uint32_t* source, int count) {
    keyedCopy(destination, source, count);
}

void alphaMaskRun8(uint8_t* destination, const uint8_t* coverage, int count, int colour,
                   const uint8_t* tables, size_t tableBytes, int tableCount) {
    // Width of the coverage band served by one table: 32 tables give a step of 8. A count outside
    // 1..256 gives 0, which the loop takes as having no tables.
    const int step = tableCount > 0 && tableCount <= 256 ? 256 / tableCount : 0;
    for (int i = 0; i < count; ++i) {
        const int m = coverage[i];
        if (m == 0) continue;
        // Without usable tables, partial coverage is drawn solid; testing step here also keeps the
        // division below from dividing by zero.
        if (m == 255 || !tables || step == 0) {
            destination[i] = static_cast<uint8_t>(colour);
            continue;
        }
        // Coverage 100 with a step of 8 picks table 12. The cap matters when the count does not
        // divide 256: 100 tables give a step of 2, and coverage 254 would otherwise pick table
        // 127.
        const int t = m / step < tableCount ? m / step : tableCount - 1;
        destination[i] = tables[t * tableBytes + (colour & 0xff) * 256 + destination[i]];
    }
}

namespace {

// Pixels are moved in order along the row: an offset ahead reads the pixel
// as it was, one behind reads it as already moved. Sources outside the run
// leave the pixel.
template <typename Pixel>
void offsetRun(Pixel* destination, const int8_t* offsets, int count) {
    for (int i = 0; i < count; ++i) {
        // The ascending order is part of the result: offsets of -1 throughout leave pixel 0 alone
        // and then spread it over the whole run.
        const int from = i + offsets[i];
        if (from >= 0 && from < count) destination[i] = destination[from];
    }
}

template <typename Pixel>
void depthCopy(Pixel* destination, const Pixel* source, int count, uint16_t* depth, uint16_t d) {
    for (int i = 0; i < count; ++i) {
        // Equal depths pass, so of two runs at the same depth the later one shows.
        if (d >= depth[i]) {
            destination[i] = source[i];
            depth[i] = d;
        }
    }
}

}  // namespace

void offsetRun8(uint8_t* destination, const int8_t* offsets, int count) {
    offsetRun(destination, offsets, count);
}

void offsetRun16(uint16_t* destination, const int8_t* offsets, int count) {
    offsetRun(destination, offsets, count);
}

void depthCopy8(uint8_t* destination, const uint8_t* source, int count, uint16_t* depth, uint16_t d) {
    depthCopy(destination, source, count, depth, d);
}

void depthCopy16(uint16_t* destination, const uint16_t* source, int count, uint16_t* depth, uint16_t d) {
    depthCopy(destination, source, count, depth, d);
}

void depthTableRun8(uint8_t* destination, const uint8_t* source, int count, const uint8_t* table,
                    uint16_t* depth, uint16_t d) {
    for (int i = 0; i < count; ++i) {
        if (d >= depth[i]) {
            destination[i] = table[source[i] * 256 + destination[i]];
            depth[i] = d;
        }
    }
}

size_t runLengthCopy(uint8_t* destination, int pitch, int width, int rows, const uint8_t* data,
                     size_t dataBytes) {
    size_t read = 0;
    for (int row = 0; row < rows; ++row) {
        // The cast widens the product before it is formed and lets a negative pitch step upwards
        // through memory.
        uint8_t* out = destination + static_cast<ptrdiff_t>(row) * pitch;
        int x = 0;
        while (x < width && read < dataBytes) {
            const int code = data[read++];
            if (code & 0x80) {
                // A skip may carry x past width; the row then ends and the surplus is not taken
                // over into the next row.
                x += code & 0x7f;
                continue;
            }
            const size_t available = dataBytes - read;
            // A literal cut short by the end of the data is reduced to the bytes that remain.
            const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(code), available));
            const int fits = std::min(n, width - x);
            if (fits > 0) std::memcpy(out + x, data + read, static_cast<size_t>(fits));
            // Advances by n, not by fits, so bytes clipped at the row's end are still consumed and
            // the next code is found. With width 4 and x = 3, a literal of 3 writes one byte and
            // reads three.
            read += static_cast<size_t>(n);
            x += n;
        }
    }
    return read;
}

void byteCopy(uint8_t* destination, const uint8_t* source, int count) {
    if (count <= 0) return;
    int i = 0;
    for (; i + 4 <= count; i += 4) std::memcpy(destination + i, source + i, 4);
    for (; i < count; ++i) destination[i] = source[i];
}

void noOpRun(uint8_t*, int) {}
