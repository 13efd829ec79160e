// Where software drawing hands its finished polygons: screen vertices in
// fixed point, ready for a scan-converting rasteriser. The sink is
// replaceable, so tests receive every polygon exactly as drawing made it;
// the default sink is the software rasteriser (render/rasteriser.h).
#pragma once

#include <cstdint>

class Surface;
class Texture;
struct MaterialRecord;

// One vertex on the screen.
struct ScreenVertex {
    int32_t x = 0, y = 0;  // 12.20 pixels, multiples of 1/256 pixel
    int32_t z = 0;         // 1/depth as a 0.24 fraction (0xFFFFFF / depth)
    int32_t u = 0, v = 0;  // 16.16 texels
    int32_t shade = 0;     // 12.20 shade index
};

// Drawing flags of a polygon.
constexpr uint32_t kRasterNarrow = 0x10;    // affine texturing
constexpr uint32_t kRasterTextured = 0x20;  //
constexpr uint32_t kRasterFogged = 0x40;
constexpr uint32_t kRasterSmooth = 0x80;
// Flags of the drawing calls that end in the sink.
constexpr uint32_t kRasterMipSelect = 0x100;         // choose a mip level by depth
constexpr uint32_t kRasterTextureOverride = 0x1000;  // draw another texture than the material's

struct RasterPolygon {
    uint32_t flags = 0;
    Surface* surface = nullptr;
    int count = 0;
    const ScreenVertex* vertices = nullptr;
    const MaterialRecord* material = nullptr;
    int light = 0;  // the shade of a flat polygon, or the fog depth
    int mipLevel = 0;
    // The texture of a textured polygon (the material's unless overridden).
    const Texture* texture = nullptr;
};

using RasterSink = void (*)(const RasterPolygon& polygon);

// Installs a sink (null: the default, the rasteriser); the previous one.
RasterSink setRasterSink(RasterSink sink);
// Hands one polygon to the sink.
void rasterTriangle(const RasterPolygon& polygon);
