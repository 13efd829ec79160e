// Drawing prepared vertex arrays through the 3-D device: the vertex limit,
// the device clip status from the view planes an object crosses, the
// pre-draw hook, the intensity-map coordinates of the map stage, and extra
// passes for layered materials on a device that blends one stage at a time.
#pragma once

#include <cstdint>

#include "platform/gfx_commands.h"

class RenderContext;
struct MaterialRecord;
struct qvMatrix;

// The most vertices (or indexes) one draw may have.
constexpr int kMaxDrawVertices = 1023;
// The most vertices the intensity-map coordinates are worked out for.
constexpr int kMaxMapVertices = 1024;

// A strided draw of `vertexCount` vertices; the device's result (0 when
// nothing was drawn). More than kMaxDrawVertices is fatal.
uint32_t drawStrided(RenderContext& context, const MaterialRecord* material, platform::GfxPrimitive primitive,
                     const platform::GfxStridedData& data, uint32_t format, int vertexCount);
// The same through an index list over `vertexCount` vertices.
uint32_t drawIndexedStrided(RenderContext& context, const MaterialRecord* material,
                            platform::GfxPrimitive primitive, const platform::GfxStridedData& data,
                            uint32_t format, int vertexCount, const uint16_t* indices, int indexCount);

// Texture coordinates over the intensity map's world rectangle r0..r3:
// w = p × matrix, u = (w.x − r0)/(r2 − r0), v = (w.y − r3)/(r1 − r3), for
// `count` positions `stride` bytes apart; pairs written to `out`.
void intensityMapCoords(float* out, const void* positions, uint32_t stride, const float (&rect)[4], int count,
                        const qvMatrix& matrix);
