// How the terrain draws, and what it needs from the layers above it: the
// device calls of one view's drawing of the mesh and the vegetation (through a render context unless a
// host gives another target), which context draws the main room view, and
// the room's camera. Without a host the terrain still builds, follows the
// camera it is given and answers queries, and draws through the context.
#pragma once

#include <cstdint>

#include "engine/math.h"

class RenderContext;
struct MaterialRecord;
struct TerrainMeshVertex;
struct VegetationVertex;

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
    virtual void setMaterial(const MaterialRecord* material) = 0;
    // An indexed triangle list in kTerrainVertexFormat with 16-bit indices;
    // the device's result, which the terrain ignores.
    virtual uint32_t drawIndexedTriangles(const TerrainMeshVertex* vertices, int vertexCount,
                                          const uint16_t* indices, int indexCount) = 0;
    // The vegetation's calls: RenderContext::setMaterial(material, 0, 0, 0),
    // then triangle lists in kVegetationVertexFormat (the device's result,
    // which the vegetation ignores).
    virtual void setVegetationMaterial(const MaterialRecord* material) = 0;
    virtual uint32_t drawVegetation(const VegetationVertex* vertices, int vertexCount) = 0;
};

struct TerrainHost {
    // The room view's camera matrix (rows: right, forward, up, position);
    // false when there is none.
    bool (*roomCamera)(qvMatrix& camera) = nullptr;
    // Whether the context draws the main room view (the level of detail
    // steps there only; mirrors redraw the same mesh). Without it every
    // context counts as the main view.
    bool (*isMainView)(RenderContext* context) = nullptr;
    // Another drawing interface for a context (null draws nothing); without
    // it the terrain draws through the context's own device.
    TerrainDrawTarget* (*drawTarget)(RenderContext* context) = nullptr;
};

void setTerrainHost(const TerrainHost& host);
const TerrainHost& terrainHost();
