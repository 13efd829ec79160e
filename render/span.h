// The plain runs of software 2-D drawing: one horizontal run of pixels per
// call, with no division and no allocation. Blend tables are a palette's
// opacity tables (Palette): 8-bit ones indexed [colour * 256 + pixel],
// 16-bit ones [level][index of the destination pixel].
#pragma once

#include <cstddef>
#include <cstdint>

void fillSpan8(uint8_t* destination, uint8_t value, int count);
void fillSpan16(uint16_t* destination, uint16_t value, int count);
void fillSpan32(uint32_t* destination, uint32_t value, int count);

// pixel = table[colour * 256 + pixel]
void blendFillSpan8(uint8_t* destination, int count, const uint8_t* table, int colour);
// pixel = level[index(pixel)]; index is the pixel (5-5-5) or pixel >> 1 (5-6-5)
void blendFillSpan16(uint16_t* destination, int count, const uint16_t* level, bool is555);
// Each channel c = (c_pixel * (255 - weight) + c_colour * weight) >> 8.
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
