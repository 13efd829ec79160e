// TerrainGreed: the terrain's level of detail. Over the triangle forest it
// keeps at most 3000 leaf triangles adapted to the camera: seven cells of
// 256 grid steps (the 3 × 3 square without two opposite corners), split
// priorities from the height error against the stored samples, the distance
// and the two view wedges, a per-frame step of at most 50 splits or merges,
// a full refinement after a jump, and vertex morphs that slide each new
// vertex from the middle of its edge to its true place over 5, 100 or 250
// milliseconds. Vertices are dense, so the mesh draws the buffer directly.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math.h"
#include "marine/lod_forest.h"
#include "marine/object_pool.h"
#include "terrain/terrain_mesh.h"

// The terrain's names for the records of the triangle forest. Triangles
// and diamonds reach a vertex through its handle, which carries the
// vertex's current slot in the table (the slot of its buffer entry and its
// morph), so a vertex that moves to another slot changes one number.
using TerrainTriangle = LodTriangle;
using TerrainTriangleInfo = LodTriangleInfo;
using TerrainDiamond = LodDiamond;
using TerrainVertexHandle = LodVertex;

// The grid steps of one cell.
inline constexpr uint32_t kTerrainCellSteps = 256;
// Splits or merges of one step.
inline constexpr int kTerrainStepOperations = 50;
// Re-keyings of each frame.
inline constexpr int kTerrainTriangleRekeys = 400;
inline constexpr int kTerrainDiamondRekeys = 200;
// The full refinement stops re-keying after this long.
inline constexpr uint32_t kTerrainRefineTimeLimitMs = 1000;
// Finished morphs taken out in one frame; the rest wait for the next.
inline constexpr int kTerrainMorphsPerFrame = 500;
// A step splits only while the best split priority is at least this.
inline constexpr float kTerrainLeastSplitPriority = 0.0002f;

// A vertex still sliding towards its place.
struct TerrainMorph {
    TerrainMorph* prev = nullptr;
    TerrainMorph* next = nullptr;
    uint32_t start = 0;     // milliseconds
    uint32_t duration = 0;  // milliseconds
    uint16_t slot = 0;
    TerrainMeshVertex target;
    TerrainMeshVertex from;
};

// How long a vertex made for triangles of `level` slides.
uint32_t terrainMorphDuration(uint32_t level);

class TerrainGreed final : private LodRules {
public:
    TerrainGreed(const TerrainFile* files, int count);
    ~TerrainGreed();
    TerrainGreed(const TerrainGreed&) = delete;
    TerrainGreed& operator=(const TerrainGreed&) = delete;

    // Mesh and height data for the square, the seven cells, and the first
    // refinement (for a camera at the world's origin). Returns 1.
    int build(const qvVector& origin, float sizeX, float sizeY);
    // The camera into the core and the mesh; the callers set the flags.
    void setView(const qvVector& position, const qvVector& direction, const qvVector& up);
    // One main-view frame: re-prioritise, step, morphs, and the mesh's
    // index lists. Returns 1.
    int update();
    // Up to 50 splits or merges while the queues are out of order; 1 when
    // they still are.
    int step();
    // 400 triangles and 200 diamonds re-keyed from the cursors.
    void reprioritise();
    void refineFully() { forest_.refineFully(kTerrainRefineTimeLimitMs); }
    void mergeAll() { forest_.mergeAll(); }
    void dropUnusedVertices() { forest_.dropUnusedVertices(); }

    bool refineFlag = false;
    bool reprioritiseFlag = false;

    TerrainMesh& mesh() { return *mesh_; }
    const TerrainMesh& mesh() const { return *mesh_; }
    LodForest& forest() { return forest_; }
    const LodForest& forest() const { return forest_; }
    const TerrainMeshVertex* vertexBuffer() const { return buffer_.get(); }
    const TerrainMorph* morphAt(uint32_t slot) const {
        return slot < kTerrainLod.vertexCapacity ? morphs_[slot] : nullptr;
    }
    size_t morphCount() const { return morphPool_.live(); }
    uint32_t currentTime() const { return now_; }
    const qvVector& viewPosition() const { return viewPosition_; }

    // The priorities, for a leaf and for one half of a diamond.
    float splitPriority(const TerrainTriangle& t) override;
    float halfMergePriority(const TerrainTriangleInfo& h) const;

private:
    void measure(TerrainTriangle& t) override;
    void measure(TerrainTriangleInfo& h) override;
    float mergePriority(const TerrainDiamond& d) override;
    void vertexAdded(const TerrainVertexHandle& m, const TerrainVertexHandle* a, const TerrainVertexHandle* b,
                     uint32_t level) override;
    void vertexRemoved(uint16_t slot) override;
    void vertexMoved(uint16_t from, uint16_t to) override;

    void advanceMorphs();
    void dropMorph(TerrainMorph* m);
    // Bounding circle of three grid points in world x and y.
    void circle(TerrainVertexHandle* const v[3], float& cx, float& cy, float& r) const;

    std::vector<TerrainFile> files_;
    std::unique_ptr<TerrainMesh> mesh_;
    LodForest forest_;
    std::unique_ptr<TerrainMeshVertex[]> buffer_;
    std::unique_ptr<TerrainMorph*[]> morphs_;
    ObjectPool<TerrainMorph> morphPool_;
    TerrainMorph* ring_ = nullptr;  // the oldest morph; the ring's end is its prev
    uint32_t now_ = 0;
    qvVector viewPosition_, viewDirection_, viewUp_;
};
