// The plain runs of software 2-D drawing: one horizontal run of pixels per
// call, with no division and no allocation. Blend tables are a palette's
// opacity tables (Palette): 8-bit ones indexed [colour * 256 + pixel],
// 16-bit ones [level][index of the destination pixel].
#pragma once

#include <cstddef>
#include <cstdint>

void fillSpan8(uint8_t* destination, uint8_t value, int count);
// One word first when the count is odd, then pairs of words.
void fillSpan16(uint16_t* destination, uint16_t value, int count);
void fillSpan32(uint32_t* destination, uint32_t value, int count);

// pixel = table[colour * 256 + pixel]
void blendFillSpan8(uint8_t* destination, int count, const uint8_t* table, int colour);
// pixel = level[index(pixel)]; index is the pixel (5-5-5) or pixel >> 1 (5-6-5)
void blendFillSpan16(uint16_t* destination, int count, const uint16_t* level, bool is555);
// pixel = tables[level_i][index(pixel)]: one opacity level byte per pixel;
// `levelEntries` is the 16-bit entries of one level (32768).
void blendMaskRun16(uint16_t* destination, const uint8_t* levels, int count, const uint16_t* tables,
                    size_t levelEntries, bool is555);
// Each channel c = (c_pixel * (255 - weight) + c_colour * weight) >> 8,
// two channels at a time; weight 0..255.
inline uint32_t blendPixel32(uint32_t pixel, uint32_t colour, uint32_t weight) {
    const uint32_t inverse = 255 - weight;
    const uint32_t rb = (((pixel & 0x00ff00ff) * inverse + (colour & 0x00ff00ff) * weight) >> 8) & 0x00ff00ff;
    const uint32_t ga =
        ((((pixel >> 8) & 0x00ff00ff) * inverse + ((colour >> 8) & 0x00ff00ff) * weight) >> 8) & 0x00ff00ff;
    return rb | (ga << 8);
}
void blendFillSpan32(uint32_t* destination, int count, uint32_t colour, int weight);

// pixel = table[source * 256 + pixel]
void tableRun8(uint8_t* destination, const uint8_t* source, int count, const uint8_t* table);
// Source over destination with a weight of 0..32 for the source.
void blendRun16(uint16_t* destination, const uint16_t* source, int count, int weight32, bool is555);
void blendRun32(uint32_t* destination, const uint32_t* source, int count, int weight);

// Copies that leave the destination where the source is 0.
void keyedCopy8(uint8_t* destination, const uint8_t* source, int count);
void keyedCopy16(uint16_t* destination, const uint16_t* source, int count);
void keyedCopy32(uint32_t* destination, const uint32_t* source, int count);

// Coverage: 0 leaves the pixel, 255 writes the colour, other values blend
// the colour through opacity table value / step of `tables` (count tables of
// `tableBytes` each).
void alphaMaskRun8(uint8_t* destination, const uint8_t* coverage, int count, int colour,
                   const uint8_t* tables, size_t tableBytes, int tableCount);

// Refraction: in order along the run, each pixel takes the one offsets[i]
// places further along it; offsets reaching outside the run leave the pixel.
void offsetRun8(uint8_t* destination, const int8_t* offsets, int count);
void offsetRun16(uint16_t* destination, const int8_t* offsets, int count);

// With one depth d for the run: where d >= the stored depth, the source
// pixel (or table[source * 256 + pixel]) is written and d stored.
void depthCopy8(uint8_t* destination, const uint8_t* source, int count, uint16_t* depth, uint16_t d);
void depthCopy16(uint16_t* destination, const uint16_t* source, int count, uint16_t* depth, uint16_t d);
void depthTableRun8(uint8_t* destination, const uint8_t* source, int count, const uint8_t* table,
                    uint16_t* depth, uint16_t d);

// Run-length copy of `rows` rows of `width` bytes: a code byte with bit 7
// set skips (code & 0x7f) bytes, otherwise the next `code` bytes are copied.
// Rows advance by the pitch; reading stops at the end of the data and
// writing at the end of each row. Returns the bytes of data read.
size_t runLengthCopy(uint8_t* destination, int pitch, int width, int rows, const uint8_t* data,
                     size_t dataBytes);
// count bytes, four at a time, then the rest.
void byteCopy(uint8_t* destination, const uint8_t* source, int count);
// A run that draws nothing (for a selector's empty slot).
void noOpRun(uint8_t* destination, int count);
