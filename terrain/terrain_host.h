// What the terrain needs from the layers above it, installed by them at
// start: the drawing interface of a render context, which context is the
// main room view's, the room's camera, and the material field that picks a
// texture-coordinate set. Until they are installed the terrain still builds,
// follows its camera and answers queries; it only draws nothing.
#pragma once

#include <cstdint>

#include "engine/math.h"

class RenderContext;
struct TerrainMeshVertex;

// The vertex format of the terrain's mesh: position, normal and two
// texture-coordinate pairs (XYZ | NORMAL | TEX2).
inline constexpr uint32_t kTerrainVertexFormat = 0x212;

// The device calls of one view's drawing of the terrain.
class TerrainDrawTarget {
public:
    virtual ~TerrainDrawTarget() = default;
    // The device's clipping render state.
    virtual void setClipping(bool on) = 0;
    // RenderContext::setMaterial(material, 1, 0, 0).
    virtual void setMaterial(void* material) = 0;
    // An indexed triangle list in kTerrainVertexFormat with 16-bit indices;
    // the device's result, which the terrain ignores.
    virtual uint32_t drawIndexedTriangles(const TerrainMeshVertex* vertices, int vertexCount,
                                          const uint16_t* indices, int indexCount) = 0;
};

struct TerrainHost {
    // The room view's camera matrix (rows: right, forward, up, position);
    // false when there is none.
    bool (*roomCamera)(qvMatrix& camera) = nullptr;
    // Whether the context draws the main room view (the level of detail
    // steps there only; mirrors redraw the same mesh). Without it every
    // context counts as the main view.
    bool (*isMainView)(RenderContext* context) = nullptr;
    // The drawing interface of a context; null draws nothing.
    TerrainDrawTarget* (*drawTarget)(RenderContext* context) = nullptr;
    // Which texture-coordinate set of the vertices a material uses (its
    // `coord`, counted from 0).
    void (*setMaterialCoordSet)(void* material, int set) = nullptr;
};

void setTerrainHost(const TerrainHost& host);
const TerrainHost& terrainHost();
