// SeaMesh: the sea surface's side of its level-of-detail mesh. Here its
// rules: a budget of 1500 triangles and 1500 vertices, level 11 at most,
// and priorities that favour what lies in a 45° cone around the view and
// near the camera. The waves, vertex data and drawing build on it.
#pragma once

#include <cstdint>

#include "marine/greed_mesh.h"

inline constexpr uint32_t kSeaTriangleBudget = 1500;
inline constexpr uint32_t kSeaVertexCapacity = 1500;
inline constexpr uint32_t kSeaMaxLevel = 11;
// Merges and splits of one frame's refinement, each.
inline constexpr int kSeaRefineSteps = 10;
// The half angle of the view cone, used through its cosine.
inline constexpr float kSeaConeHalfAngle = 0.7854f;
// The grid steps of one cell.
inline constexpr uint32_t kSeaCellSteps = 128;

// The sea's area as a grid: cells of 128 steps, about 500 world units each.
struct SeaGrid {
    int nx = 0, ny = 0;
    float minX = 0, minY = 0;
    float stepX = 0, stepY = 0;

    SeaGrid() = default;
    SeaGrid(const qvVector& centre, float lengthX, float lengthY);
    float worldX(uint32_t i) const { return static_cast<float>(i) * stepX + minX; }
    float worldY(uint32_t j) const { return static_cast<float>(j) * stepY + minY; }
};

class SeaMesh : public GreedMesh {
public:
    SeaMesh(const qvVector& centre, float lengthX, float lengthY);

    void setView(const qvVector& position, const qvVector& direction) override;
    uint32_t triangleBudget() const override { return kSeaTriangleBudget; }
    uint32_t vertexCapacity() const override { return kSeaVertexCapacity; }
    uint32_t maxLevel() const override { return kSeaMaxLevel; }
    float diamondPriority(LodVertex* const first[3], LodVertex* const second[3]) override;
    float trianglePriority(const LodVertex& a, const LodVertex& p, const LodVertex& b,
                           const LodTriangle& t) override;

    const SeaGrid& grid() const { return grid_; }

private:
    // Whether the point lies inside the view cone, and its horizontal
    // distance from the camera.
    bool inCone(float x, float y, float& horizontalDistance) const;
    float halfPriority(LodVertex* const v[3]) const;

    SeaGrid grid_;
    float coneCosine_;
};
