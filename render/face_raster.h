// The end of software drawing for one polygon in the clip buffer: clipping,
// fog, the mip level and the texel scale of textured polygons, projection,
// and then either the raster sink (software) or the 3-D device as
// pre-transformed vertices (hardware mode 2).
#pragma once

#include <cstdint>

class ClipBuffer;
class RenderContext;
class Texture;
struct MaterialRecord;

// Clips the polygon in `buffer` (view space), projects it and hands it on:
// a flat polygon in `shade`, or with kRasterSmooth each vertex's intensity.
// Polygons wholly beyond the fog end are dropped and those reaching beyond
// its start fogged.
void rasterFlatFace(RenderContext& context, ClipBuffer& buffer, const MaterialRecord* material,
                    uint32_t flags, int shade);

// The same for a textured polygon, its u and v carried through clipping:
// the texture is `texture` with kRasterTextureOverride, else the material's;
// kRasterMipSelect chooses a level by the nearest depth and `scale`. A level
// one texel wide is drawn flat in that texel's colour.
void rasterTexturedFace(RenderContext& context, ClipBuffer& buffer, const MaterialRecord* material,
                        uint32_t flags, int shade, float scale, const Texture* texture);

// Either of the two by kRasterTextured.
void rasterFace(RenderContext& context, ClipBuffer& buffer, const MaterialRecord* material, uint32_t flags,
                int shade, float scale, const Texture* texture);

// The mip level for a polygon whose nearest depth is `minDepth`: with
// A = minDepth²·scale, level 0 below 1, the deepest level once A reaches
// 2^deepest, else B·(1 − C + 2·C·B) truncated, where B is the halvings that
// bring A to at most 1 less (1 − that final A) and C the detail fraction.
int mipLevelFor(float minDepth, float scale, int deepestLevel, double detailFraction);

// The texels per unit of u and v at a level of that width: the width, less
// one from 128 up.
float texelScaleFor(int levelWidth);
