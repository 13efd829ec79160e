// SeaGreed: the sea surface's level-of-detail core. It cuts the sea's area
// into the triangle forest, cuts away the land (keeping only triangles over
// water, the coast refined to level 10), refines towards the camera within
// the surface's budget, and each drawn frame re-prioritises for a few
// milliseconds, merges and splits a few times and emits the mesh to its
// surface (a GreedMesh, the sea's SeaMesh).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/math.h"
#include "marine/greed_mesh.h"
#include "marine/lod_forest.h"
#include "marine/sea_mesh.h"

// The full refinement stops re-keying after this long.
inline constexpr uint32_t kSeaRefineTimeLimitMs = 1000;
// The slice of a frame for re-keying triangles.
inline constexpr uint32_t kSeaRekeySliceMs = 2;
// The deepest level a triangle crossing the coast is split to; one deeper
// and it is cut away.
inline constexpr uint32_t kSeaCoastLevel = 9;

class SeaGreed final : private LodRules {
public:
    // The core of the surface `mesh` (taken over).
    explicit SeaGreed(std::unique_ptr<GreedMesh> mesh);
    ~SeaGreed();
    SeaGreed(const SeaGreed&) = delete;
    SeaGreed& operator=(const SeaGreed&) = delete;

    // Grid, roots and land cut for the area; then the camera at the area's
    // centre looking along (1, 1, 0), both flags, and the refinement to the
    // budget (unused vertices stay).
    void build(const qvVector& centre, float lengthX, float lengthY);
    // The camera into the core and the mesh; sets both flags.
    void setView(const qvVector& position, const qvVector& direction);
    // Re-keys every leaf (for at most a second) and splits to the budget.
    void refineFully() { forest_.refineFully(kSeaRefineTimeLimitMs); }
    void dropUnusedVertices() { forest_.dropUnusedVertices(); }
    // One drawn frame: re-prioritise, refine, emit. Returns 1.
    int update();

    // Water lies where x > -1700 or y > 3750 (world units).
    static bool isWater(float x, float y) { return x > -1700.0f || y > 3750.0f; }

    GreedMesh* mesh() const { return mesh_.get(); }
    LodForest& forest() { return forest_; }
    const LodForest& forest() const { return forest_; }
    const SeaGrid& grid() const { return grid_; }
    bool refineFlag = false;
    bool reprioritiseFlag = false;
    uint32_t creationTime() const { return created_; }

private:
    void measure(SeaTriangle&) override {}
    void measure(LodTriangleInfo&) override {}
    float splitPriority(const SeaTriangle& t) override {
        return mesh_->trianglePriority(*t.v[0], *t.v[1], *t.v[2], t);
    }
    float mergePriority(const SeaDiamond& d) override {
        return mesh_->diamondPriority(d.half[0].v, d.halves == 2 ? d.half[1].v : nullptr);
    }
    void vertexAdded(const LodVertex&, const LodVertex*, const LodVertex*, uint32_t) override {}
    void vertexRemoved(uint16_t) override {}
    void vertexMoved(uint16_t, uint16_t) override {}

    void cutLand();
    void cutNode(SeaTreeNode* node);
    bool water(const LodVertex& v) const { return isWater(grid_.worldX(v.i), grid_.worldY(v.j)); }

    std::unique_ptr<GreedMesh> mesh_;
    LodForest forest_;
    SeaGrid grid_;
    qvVector viewPosition_;
    qvVector viewDirection_;
    uint32_t created_ = 0;
};
