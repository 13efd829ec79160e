// The terrain's drawing through a render context: its material state and
// its primitives, drawn by the context's back end (the 3-D device or the
// software rasteriser).
#pragma once

#include "terrain/terrain_host.h"

class RenderContextTarget : public TerrainDrawTarget {
public:
    explicit RenderContextTarget(RenderContext& context) : context_(context) {}
    void setClipping(bool on) override;
    void setMaterial(const MaterialRecord* material) override;
    uint32_t drawIndexedTriangles(const TerrainMeshVertex* vertices, int vertexCount, const uint16_t* indices,
                                  int indexCount) override;
    void setVegetationMaterial(const MaterialRecord* material) override;
    uint32_t drawVegetation(const VegetationVertex* vertices, int vertexCount) override;

private:
    RenderContext& context_;
};
