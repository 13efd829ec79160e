// The row loops of polygon filling: textured, flat and smooth runs of one
// row, with or without the 16-bit depth buffer. The rasteriser sets the
// polygon's tables once, selects a loop once and then calls a driver per
// row (or per perspective run); the loops do no division and no call per
// pixel.
//
// Depth: 16 bits per pixel, larger is nearer. A pixel passes when its depth
// is at least the stored one, which it then replaces; keyed textured loops
// write it only for the pixels they draw.
#pragma once

#include <cstddef>
#include <cstdint>

// Mode bits of the loops. Textured: 1 colour key (texel 0 leaves the
// pixel), 2 shaded, 4 through the colour table (taking precedence over 2).
// Flat and smooth: 0 flat, 1 translucent, 2..5 smooth, 6 and 7 smooth
// through the colour table.
constexpr int kSpanKey = 1;
constexpr int kSpanTranslucent = 1;
constexpr int kSpanShaded = 2;
constexpr int kSpanTable = 4;

// What the loops of one polygon read. Tables are the palette's: shade
// tables one per shade level, the colour table one row, the blend row the
// colour's row of an opacity table (8-bit: 256 entries indexed by the
// pixel; 16-bit: 32768 indexed by the pixel's 15-bit index).
struct SpanTables {
    int bytesPerPixel = 1;  // of the surface: 1, 2 or 4
    bool is555 = true;      // 16-bit pixels and table indices are 5-5-5
    const uint8_t* shadeTables = nullptr;
    size_t shadeTableBytes = 0;
    int shadeCount = 0;
    const uint8_t* colourTable = nullptr;
    const uint8_t* blendRow = nullptr;
    int weight32 = 255;  // the colour's weight of 32-bit translucency
    // The texture at the level drawn: square, 2^log2Size texels a side.
    const uint8_t* texels = nullptr;
    int texelBytes = 1;
    int log2Size = 0;
    // 8-bit texels drawn on 32-bit pixels: the palette as 0x00RRGGBB.
    const uint32_t* texelColours32 = nullptr;
    // 32-bit pixels through the table mode: mixed toward this colour by
    // this weight (0..255) instead, for fog.
    uint32_t fogColour32 = 0;
    int fogWeight32 = 0;
};

// Sets the tables of the next polygon (kept by reference until replaced).
void setSpanTables(const SpanTables& tables);
// Replace the colour table only, or the fog of 32-bit pixels (fog changes
// by row).
void setSpanColourTable(const uint8_t* table);
void setSpanFog32(uint32_t colour, int weight);

// Choose the loop for the current tables' pixel size; false (and a loop
// that draws nothing) when there is none.
bool selectTexturedSpan(int mode, bool depth);
bool selectShadedSpan(int mode, bool depth);

// Run the chosen loop over `count` pixels from `start`. u, v and their
// steps are 16.16 texels; depth and its step 1/z as a 0.24 fraction; shade
// and its step 12.20 (the integer part selects the shade table).
void drawTexturedSpan(uint8_t* start, int count, int32_t u, int32_t v, int32_t uStep, int32_t vStep,
                      int32_t depth, int32_t depthStep, uint16_t* depthBuffer, int32_t shade,
                      int32_t shadeStep);
// `colour` is a pixel value (8-bit: the palette index; the translucent
// loops read the colour from the blend row instead).
void drawShadedSpan(uint8_t* start, int count, uint32_t colour, int32_t shade, int32_t shadeStep,
                    int32_t depth, int32_t depthStep, uint16_t* depthBuffer);

// The 16.16 depth the loops carry for a 0.24 1/z; its top 16 bits are the
// stored depth.
inline uint32_t spanDepth(int32_t depth) {
    return static_cast<uint32_t>(depth) << 7;
}
