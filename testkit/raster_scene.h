// Fixtures of software polygon filling made in code: screen vertices, a
// palette with every table the rasteriser reads, checker textures, and a
// small scene of every kind of polygon for golden pictures and benchmarks.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "render/material.h"
#include "render/raster_sink.h"
#include "testkit/golden_picture.h"

class Palette;
class Surface;
class Texture;

namespace testkit {

// A screen vertex at (x, y) pixels (to 1/256 pixel) at `depth` units, with
// u and v in texels and a shade index.
ScreenVertex screenVertex(double x, double y, double depth = 1, double u = 0, double v = 0, double shade = 0);

// Hands one polygon to the raster sink (`rasterTriangle`).
void drawPolygon(Surface& surface, uint32_t flags, const MaterialRecord* material,
                 const std::vector<ScreenVertex>& vertices, int light = 0, int mipLevel = 0);

// 256 distinct colours with 16 shade tables, 8 fog tables toward colour 1
// and 4 opacity tables of 16 colours, for surfaces of 1 or 2 bytes a pixel.
std::unique_ptr<Palette> rasterPalette(int bytesPerPixel, bool is555);

// A square checker of 2^log2Size texels a side of two texel values,
// squares of `square` texels; `holes` puts texel 0 on the diagonal.
std::unique_ptr<Texture> checkerTexture(int log2Size, int bytesPerPixel, uint32_t a, uint32_t b, int square,
                                        bool holes);

// The surface's pixels as 0x00RRGGBB: 8-bit ones through its palette,
// 16-bit ones widened (so that equal pictures mean equal pixels).
Picture surfacePicture(Surface& surface);

// Every kind of polygon on one surface: flat, smooth, perspective-textured,
// fogged, translucent, colour-keyed and depth-tested. Owns its textures and
// materials; draws through `rasterTriangle`.
class RasterScene {
public:
    RasterScene(int bytesPerPixel, bool is555);
    ~RasterScene();
    Palette& palette() { return *palette_; }
    // Clears the surface and its depth and draws the scene into it, with
    // the depth buffer in use.
    void draw(Surface& surface);

    const MaterialRecord& flat() const { return materials_[0]; }
    const MaterialRecord& textured() const { return materials_[2]; }

private:
    int bytesPerPixel_;
    bool is555_;
    std::unique_ptr<Palette> palette_;
    std::unique_ptr<Texture> checker_, keyed_;
    MaterialRecord materials_[6];
};

}  // namespace testkit
