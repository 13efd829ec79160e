// SeaMesh: the sea surface's side of its level-of-detail mesh. Its rules:
// a budget of 1500 triangles and 1500 vertices, level 11 at most, and
// priorities that favour what lies in a 45° cone around the view and near
// the camera. Each frame it receives the core's mesh and makes the vertex
// buffer and two index lists the sea draws: vertices are computed lazily,
// only when a triangle uses them, with waves for the fine triangles near
// the camera and flat for the coarse ones further out.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "marine/greed_mesh.h"
#include "marine/sea_waves.h"

inline constexpr uint32_t kSeaTriangleBudget = 1500;
inline constexpr uint32_t kSeaVertexCapacity = 1500;
inline constexpr uint32_t kSeaMaxLevel = 11;
// Merges and splits of one frame's refinement, each.
inline constexpr int kSeaRefineSteps = 10;
// The half angle of the view cone, used through its cosine.
inline constexpr float kSeaConeHalfAngle = 0.7854f;
// The grid steps of one cell.
inline constexpr uint32_t kSeaCellSteps = 128;

// Triangles deeper than this level are drawn with waves.
inline constexpr uint32_t kSeaWaveLevel = 7;
// Grid steps per repeat of the surface texture.
inline constexpr float kSeaTextureRepeat = 10.0f;
// A vertex's x before it is computed in a frame.
inline constexpr float kSeaUncomputed = 99999.9f;
// The texture origin before the first view, and how far (in grid steps)
// the camera moves before the origin follows it.
inline constexpr float kSeaTextureOriginStart = 30000.0f;
inline constexpr float kSeaTextureOriginReach = 256.0f;
// Crests higher than this share of the amplitude gather foam.
inline constexpr float kSeaFoamCrest = 0.95f;

// A drawn vertex: position, normal and three texture pairs (two tiling
// sets and the reflection map's).
struct SeaVertex {
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0, u2 = 0, v2 = 0;
};
// Its device vertex format: XYZ | NORMAL | TEX3.
inline constexpr uint32_t kSeaVertexFormat = 0x312;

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
                           const SeaTriangle& t) override;

    void allocate(uint32_t extentX, uint32_t extentY) override;
    void setTime(uint32_t milliseconds) override { time_ = milliseconds; }
    void beginMesh() override;
    void addVertex(const LodVertex& v) override;
    void addTriangle(uint16_t i0, uint16_t i1, uint16_t i2, const SeaTriangle& t) override;
    // The wave height at the point's x and y, with ripples while the
    // amplitude is below 1.
    float heightAt(const qvVector& point) override;

    const SeaGrid& grid() const { return grid_; }
    void setWaves(const SeaWaveScales& scales) { waves_ = scales; }
    const SeaWaveScales& waves() const { return waves_; }
    void setAmplitude(float amplitude) { amplitude_ = amplitude; }
    float amplitude() const { return amplitude_; }
    uint32_t time() const { return time_; }
    // Called for each wave vertex on a crest (world x and y), while set.
    void setCrestHandler(std::function<void(float x, float y)> handler) { crest_ = std::move(handler); }

    // The frame's buffers.
    const std::vector<SeaVertex>& vertices() const { return vertices_; }
    const std::vector<uint16_t>& coarseIndices() const { return coarse_; }
    const std::vector<uint16_t>& fineIndices() const { return fine_; }
    float textureOriginX() const { return originX_; }
    float textureOriginY() const { return originY_; }
    float cameraGridX() const { return cameraGridX_; }
    float cameraGridY() const { return cameraGridY_; }

private:
    // Whether the point lies inside the view cone, and its horizontal
    // distance from the camera.
    bool inCone(float x, float y, float& horizontalDistance) const;
    float halfPriority(LodVertex* const v[3]) const;
    void computeWave(SeaVertex& v);
    void computeFlat(SeaVertex& v);
    void tiling(SeaVertex& v, float gx, float gy) const;
    void reflection(SeaVertex& v, float nx, float ny, float nz) const;

    SeaGrid grid_;
    float coneCosine_;
    uint32_t extentX_ = 0, extentY_ = 0;
    uint32_t time_ = 0;
    SeaWaveScales waves_;
    float amplitude_ = 0;
    std::function<void(float, float)> crest_;
    std::vector<SeaVertex> vertices_;
    std::vector<uint16_t> coarse_, fine_;
    size_t vertexLimit_ = 0, indexLimit_ = 0;
    float cameraGridX_ = 0, cameraGridY_ = 0;
    float originX_ = kSeaTextureOriginStart, originY_ = kSeaTextureOriginStart;
};
