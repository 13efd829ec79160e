// Terrain: the landscape around the world's modules, a square height field
// drawn at the level of detail the view needs, answering how high the ground
// is under a point and where a moving sphere touches it. It owns the level-
// of-detail core, which owns the mesh and the height data, and the bushes
// and trees placed around the camera in every drawn view. The game makes
// one when a game world starts, feeds it the camera each frame through the
// generator hook of the scene, and deletes it when the world is left.
#pragma once

#include "engine/math.h"
#include "terrain/terrain_greed.h"
#include "terrain/terrain_host.h"
#include "terrain/terrain_tiles.h"
#include "terrain/vegetation_list.h"
#include "terrain/vegetation_placer.h"

// A camera that moves this far or turns past 45° rebuilds the mesh.
inline constexpr float kTerrainJumpDistance = 50.0f;
inline constexpr float kTerrainSmallTurn = 0.70711f;  // cos 45°

class Terrain {
public:
    // The square of sizeX × sizeY around origin, its heights from the three
    // open height files; built and refined once. In the network world the
    // camera keeps its own direction at the entry points.
    Terrain(const qvVector& origin, float sizeX, float sizeY, const TerrainFile* files, int count,
            bool networkWorld = false);
    ~Terrain();
    Terrain(const Terrain&) = delete;
    Terrain& operator=(const Terrain&) = delete;

    // Frees the core, the mesh and the height data, the vegetation and its
    // collision nodes; afterwards queries answer as outside and nothing is
    // drawn.
    void release();

    // The vegetation grids for the graphics and detail levels a and b (each
    // held to 0 … 1): with d = a·b, 40·d far cells a side over 750 and
    // 20·d near cells over 250, a grid of fewer than 5 cells switched off.
    void setVegetationDensity(float a, float b);
    // The placer and the five lists at the grids' current sizes, once: a
    // terrain that has its lists keeps them until it is released. The lists
    // find their materials' module ("aa", or "tr" in the network world)
    // through `findModule`, the room view's module list.
    void loadVegetation(VegetationModuleFinder findModule);

    // "ter000", "ter050" and "ter100": the lower, middle and upper
    // materials. The lower one is set to draw with the vertices' second
    // coordinate set, the upper one with the first. A count other than 3 or a missing
    // lower or upper material is a fatal report. The vegetation looks its
    // materials up again at its next draw.
    void setMaterials(MaterialRecord* const* materials, int count);

    // The first camera of a loaded terrain module: everything merged, the
    // view (from the nearer entry point when outside the square), a full
    // refinement and the unused vertices dropped.
    void initView(const qvVector& position, const qvVector& direction, const qvVector& up);
    // The camera of the frame about to be drawn: a small change re-keys the
    // mesh over the next frames, a jump or a wide turn rebuilds it now. A
    // zero direction keeps the last one.
    void setView(const qvVector& position, const qvVector& direction, const qvVector& up);
    // One view's drawing: the level-of-detail step in the main view only,
    // then the mesh (when there is a target), then the vegetation placed
    // around the last camera given to setView and drawn after the mesh.
    void update(TerrainDrawTarget* target, bool mainView);

    // The ground height under (x, y); 450.0 outside the square.
    float terrainHeight(float x, float y) const;
    // The ground normal under (x, y); (0, 0, 1) outside.
    qvVector normalAt(float x, float y) const;
    // 1 when a sphere of `radius` moved from p0 to p1 touches the ground,
    // with the contact point and normal; else 0.
    int intersectSegment(const qvVector& p0, const qvVector& p1, float radius, qvVector& hit,
                         qvVector& normal) const;
    // 1 inside the square less a 60-unit strip along its high x and y sides.
    int insideVegetationArea(const qvVector& p) const;

    TerrainGreed* core() const { return core_.get(); }
    const qvVector& origin() const { return origin_; }
    float sizeX() const { return sizeX_; }
    float sizeY() const { return sizeY_; }
    const qvVector& lastViewPosition() const { return lastPosition_; }
    const qvVector& lastViewDirection() const { return lastDirection_; }
    bool networkWorld() const { return networkWorld_; }
    const VegetationGrid& nearGrid() const { return nearGrid_; }
    const VegetationGrid& farGrid() const { return farGrid_; }
    VegetationPlacer* vegetationPlacer() const { return placer_.get(); }
    // List kBushList … kAa3List, or null before loadVegetation.
    VegetationList* vegetationList(int list) const { return lists_[list].get(); }

private:
    // The core's view and both flags.
    void storeView(const qvVector& position, const qvVector& direction, const qvVector& up);
    bool vegetationLoaded() const;
    // Places the vegetation around the last camera and draws it.
    void updateVegetation(TerrainDrawTarget* target);
    // Contact of one piece a–b of a segment.
    int touchPiece(const qvVector& a, const qvVector& b, float radius, qvVector& hit, qvVector& normal) const;

    std::unique_ptr<TerrainGreed> core_;
    qvVector lastPosition_;
    qvVector lastDirection_;
    qvVector origin_;
    float sizeX_, sizeY_;
    bool networkWorld_;
    VegetationGrid nearGrid_;
    VegetationGrid farGrid_;
    std::unique_ptr<VegetationPlacer> placer_;
    std::unique_ptr<VegetationList> lists_[kVegetationLists];
};
