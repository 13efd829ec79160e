// Projection of clipped view-space polygons to the screen vertices the
// rasteriser takes, in the viewport's 12.20 fixed point.
#pragma once

#include <cstdint>

#include "render/raster_sink.h"

class ClipBuffer;
struct ClipVertex;
struct ContextViewport;

struct ProjectionScale {
    float texelScale = 0;  // texels per unit of u and v at the chosen level
    int shadeLevels = 0;   // shade levels of the palette; 0: no shades
};

// sx = cx·x/y + x0 + cx and sy = y0 + cy − cy·z/y, each rounded to the
// nearest 1/256 pixel downward; 1/z = 0xFFFFFF/y; u and v in 16.16 texels;
// with kRasterSmooth and shade levels, the shade index
// (levels − 2)·(1 − intensity) + 1 in 12.20.
ScreenVertex projectToScreen(const ClipVertex& vertex, const ContextViewport& viewport, uint32_t flags,
                             const ProjectionScale& scale);
// Every vertex of the clipped polygon into `out` (room for its count).
int projectPolygon(const ClipBuffer& buffer, const ContextViewport& viewport, uint32_t flags,
                   const ProjectionScale& scale, ScreenVertex* out);
