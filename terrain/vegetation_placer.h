// Bushes and trees around the camera. Every drawn view the placer walks two
// grids of cells anchored in the world, a near one for bushes (250 across,
// centred 62.5 ahead of the camera) and a far one for trees (750 across,
// centred 187.5 ahead), asks the lattice which cells hold a plant, checks
// the ground there and writes each plant into its list. Trees close to the
// camera also get one of ten collision nodes, so vehicles hit them.
#pragma once

#include "engine/math.h"

class Terrain;
class VegetationList;
class qvNode;

// The five lists in the order the terrain keeps, draws and passes them.
enum VegetationListIndex { kBushList, kTree23List, kTree45List, kAa2List, kAa3List, kVegetationLists };

// One grid of vegetation cells.
struct VegetationGrid {
    int countX = 0, countY = 0;
    float spacingX = 0, spacingY = 0;
};

// The heights that bound what grows: bushes below the first, trees above
// it, tree cards placed above the second, the big kinds above the third.
inline constexpr float kBushCeiling = 457.0f;
inline constexpr float kTreeFloor = 467.0f;
inline constexpr float kTreeUpperBand = 497.0f;
// A ground normal leaning this far towards +x or +y is steep.
inline constexpr float kSteepSlope = 0.2f;

inline constexpr int kTerrainTreeSlots = 10;
// Trees within this of the camera in x and in y get a collision node.
inline constexpr float kTerrainTreeReach = 50.0f;
// The collision node's trunk points above the plant's foot and its reach.
inline constexpr float kTerrainTreeLow = 1.5f, kTerrainTreeHigh = 3.5f;
inline constexpr float kTerrainTreeRadius = 10.0f;

// What a cell grows: the list, the card's size and type and where it
// stands; list -1 when nothing grows there.
struct VegetationPick {
    int list = -1;
    float size = 0;
    int type = 0;
    qvVector at;
};
// A near cell at q with ground h, the lattice's kind and scale, the
// camera's forward axis f.
VegetationPick pickBush(const qvVector& q, float h, int kind, float scale, const qvVector& forward);
// A far cell at q with ground h and normal n.
VegetationPick pickTree(const qvVector& q, float h, const qvVector& normal, int kind, float scale,
                        const qvVector& forward);

class VegetationPlacer {
public:
    explicit VegetationPlacer(Terrain& terrain);
    ~VegetationPlacer();
    VegetationPlacer(const VegetationPlacer&) = delete;
    VegetationPlacer& operator=(const VegetationPlacer&) = delete;

    // Refills the lists around a camera at `camera` whose heading turns
    // (0, 1, 0) into `forward` (horizontal, unit length).
    void place(VegetationList* const* lists, const qvVector& camera, const qvVector& forward);
    // Fills every empty slot with a hidden collision node.
    void createTreeNodes();
    // Hangs every slot node not yet in the scene under the world's room
    // node ("room_tr_000" in the network world, else "room_aa_000"); a
    // missing room node is a fatal report.
    void attachTreeNodes();
    // Detaches and deletes every slot node.
    void release();

    qvNode* treeNode(int slot) const { return slots_[slot]; }
    int usedTreeNodes() const { return used_; }

private:
    void placeBushes(VegetationList& bushes, const qvVector& camera, const qvVector& forward,
                     const qvVector& side);
    void placeTrees(VegetationList* const* lists, const qvVector& camera, const qvVector& forward,
                    const qvVector& side);
    void useTreeNode(const qvVector& at);

    Terrain& terrain_;
    qvNode* slots_[kTerrainTreeSlots] = {};
    int used_ = 0;
};
