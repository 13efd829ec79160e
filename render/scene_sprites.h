// Flat things placed in the 3-D scene: camera-facing sprites of a sprite
// set (billboards), mask pictures at a point of the scene or the screen,
// and 3-D line segments.
#pragma once

#include <cstdint>

#include "engine/vector.h"

class RenderContext;
struct Sprite;

// Draws a sprite centred on a model-space point, facing the camera: with a
// device as one fan of coloured vertices, else through the clip buffer and
// the raster sink (reversed while a mirror is drawn).
void drawBillboard(RenderContext& context, const Sprite& sprite, const qvVector& point);

// Draws the segment p1–p2 in a palette colour onto the target surface,
// clipped against the five view planes (which it leaves set in the clip
// flags).
void drawLine3D(RenderContext& context, const qvVector& p1, const qvVector& p2, int colour);

// Where a mask picture of w × h pixels is anchored at its point: 0 top
// left, 1 top centre, 2 top right, 3 left middle, 4 centre, 5 right
// middle, 6 bottom left, 7 bottom centre, 8 bottom right.
void anchorOffset(int anchor, int width, int height, int& dx, int& dy);

// The mask of material `index` at a point (mode 1: of the scene; other
// modes: screen pixels), when the material has a mask. An index outside the
// material table is fatal ("Sprite have illegal material.").
void drawSprite(RenderContext& context, int mode, int anchor, const qvVector& point, int index);
// Mask `index` of the module at a point as drawSprite places it: in the
// scene only between depth 1 (exclusive) and the far plane, depth-tested
// there. An index outside the mask table is fatal ("Sprite have illegal
// maskindex.").
void drawMaskSprite(RenderContext& context, int mode, int anchor, const qvVector& point, int index);
