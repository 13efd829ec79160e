// The software rasteriser: fills the convex screen polygons that software
// drawing hands to the raster sink into a surface's pixels, flat, smooth
// or textured, with or without the 16-bit depth buffer, fogged, lit,
// translucent or colour-keyed. It is the raster sink's default.
//
// Fill rule: a row y is covered from the first row at or below the top
// vertex to the last row at or above the bottom one; within a row, the
// pixels x with left edge <= x <= right edge. Positions are taken at whole
// pixel coordinates, to 1/1024 row and 1/256 pixel.
#pragma once

#include <cstdint>

#include "render/raster_sink.h"

// Drawing flags beside those of raster_sink.h.
constexpr uint32_t kRasterTransposed = 0x1;     // without 0x2: rows of the polygon are columns
constexpr uint32_t kRasterConstantDepth = 0x2;  // sprites: affine texturing
constexpr uint32_t kRasterTexelColour = 0x100;  // the material's colour index is already a pixel value

// Fills one polygon (the default raster sink). Nothing without pixels or a
// palette, or when no row is covered.
void rasterisePolygon(const RasterPolygon& polygon);

// Whether 16-bit blending reads pixels as 5-5-5 (non-zero) or 5-6-5 (0);
// returns the value. Each polygon sets it from its surface's own format.
int setSpan555(int value);
// The raster module's processor-class word: always 0.
int rasterGlobal();

// Mirror drawing reverses the polygons' vertex order; while the parity is
// set the left and right edges swap so they fill as before.
void setRasterMirrorParity(bool parity);
bool rasterMirrorParity();

// Perspective is corrected every 2^k pixels: k = 4 at a width of 320.
int rasterRunExponent(int surfaceWidth);

// Shade offsets of smooth rows, by row & 7, in 12.20 shade units.
int32_t rasterDither(int row);
// The fog depth of the last fogged untextured polygon (0xFFFFF before).
int32_t rasterFogDepth();

// Rows filled and textured pixels drawn since the last reset.
struct RasterCounters {
    int spans = 0;
    int64_t texturedPixels = 0;
};
RasterCounters rasterCounters();
void resetRasterCounters();
// The render context counts a frame's spans from its start; the textured
// pixels run on until the system view resets them.
void resetRasterSpanCount();
