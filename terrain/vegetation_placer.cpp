// The vegetation placer: the two grids, the height bands and the trees'
// collision nodes.
#include "terrain/vegetation_placer.h"

#include <cmath>

#include "engine/dx_errors.h"
#include "marine/landscape_report.h"
#include "render/node.h"
#include "terrain/terrain.h"
#include "terrain/trees.h"
#include "terrain/vegetation_lattice.h"
#include "terrain/vegetation_list.h"

namespace {

// How far ahead of the camera each grid is centred, and half its width.
constexpr float kNearAhead = 62.5f, kNearHalf = 125.0f;
// Refills the five lists and the collision slots for one view. place derives the cards' side
// vector, does the bushes, hides the nodes used by the previous view and then walks the tree
// cells. Both walks go from cell to lattice entry, to a point, to the ground height and to a pick,
// which names the list, size and type. slots_ owns the nodes and used_ counts those taken in the
// current view; a node deleted elsewhere empties its own slot.
constexpr float kFarAhead = 187.5f, kFarHalf = 375.0f;
// A plant strays from its cell's corner by up to this many cell widths.
constexpr float kCellSpread = 2.8f;
// Bushes stand a little behind their cell's point, seen from the camera;
// tree cards a little less.
constexpr float kBushBack = 0.5f, kTreeBack = 0.15f;

// The collision settings of the terrain's trees: each trunk point tested as
// a small sphere, a second setting of 50, contact events passed on.
constexpr int kTreeTestSpheres = 1, kTreeSecondSetting = 50, kTreePassEvents = 2;

// A slot's collision node: a sharp tree that empties its slot when it is
// deleted, by the placer or with the scene it hangs in.
class TerrainTreeNode : public SharpTreeNode {
public:
    // The node keeps the slot's address and writes through it when it dies, so the slot must
    // outlive the node and stay in place.
    explicit TerrainTreeNode(qvNode** slot)
        : SharpTreeNode(nullptr, qvVector(), kTreeTestSpheres, kTreeSecondSetting, kTreePassEvents),
          slot_(slot) {
        eventValue = 0;  // a subtype the moving bodies ignore
        shape.radius = 0;
        shape.points[0] = shape.points[1] = qvVector();
        radius = 0;
        setShown(false);
    }
    ~TerrainTreeNode() override {
        // The comparison keeps a dying node from clearing a slot that already holds another one.
        if (*slot_ == this) *slot_ = nullptr;
    }

private:
    qvNode** slot_;
};

// The first cell of a grid along one axis; false when the camera is so far
// off that no cell index fits.
bool firstCell(float camera, float ahead, float spacing, int& cell) {
    // Camera 1000, 62.5 ahead and spacing 10 give floor(106.25) = 106. The range test comes before
    // the cast, because converting a double that does not fit an int is undefined; written with a
    // negation, it also turns NaN away.
    const double c = std::floor((static_cast<double>(camera) + static_cast<double>(ahead)) / spacing);
    if (!(std::fabs(c) < 1.0e9)) return false;
    cell = static_cast<int>(c);
    return true;
}

}  // namespace

VegetationPick pickBush(const qvVector& q, float h, int kind, float scale, const qvVector& forward) {
    VegetationPick pick;
    if (!(h < kBushCeiling)) return pick;
    pick.list = kBushList;
    pick.at = qvVector(q.x - kBushBack * forward.x, q.y - kBushBack * forward.y, h);
    pick.size = scale;
    // Folds the four kinds onto the two triangle types: 0 and 2 give type 0, 1 and 3 give type 1.
    pick.type = kind % 2;
    return pick;
}

VegetationPick pickTree(const qvVector& q, float h, const qvVector& normal, int kind, float scale,
                        const qvVector& forward) {
    VegetationPick pick;
    // Together with pickBush's test this leaves ground at exactly 457 bare.
    if (!(h > kBushCeiling)) return pick;
    // Steep ground gets one sort of card whatever the kind, placed at q itself without the pull
    // towards the camera.
    if (normal.x >= kSteepSlope || normal.y >= kSteepSlope) {
        if (!(h > kTreeFloor)) return pick;
        pick = {kTree45List, 3 * scale, 3, qvVector(q.x, q.y, h)};
        return pick;
    }
    const qvVector at(q.x - kTreeBack * forward.x, q.y - kTreeBack * forward.y, h - kTreeBack * forward.z);
    if (!(at.z > kTreeFloor)) return pick;
    // In the band up to 497 only the kind's parity counts: kind 3 with scale 0.5 gives type 5 at
    // size 7.5, kind 2 gives type 6 at size 3.75.
    if (at.z <= kTreeUpperBand) {
        pick = kind % 2 != 0 ? VegetationPick{kAa3List, 15 * scale, 5, at}
                             : VegetationPick{kAa3List, 7.5f * scale, 6, at};
        return pick;
    }
    // Above the band each of the four kinds has its own card; the default case is the lattice's
    // kind 3.
    switch (kind) {
        case 0:
            return {kAa3List, 15 * scale, 5, at};
        case 1:
            return {kTree23List, 7.5f * scale, 2, at};
        case 2:
            return {kTree45List, 3 * scale, 3, at};
        default:
            return {kAa2List, 7.5f * scale, 4, at};
    }
}

VegetationPlacer::VegetationPlacer(Terrain& terrain) : terrain_(terrain) {}

VegetationPlacer::~VegetationPlacer() {
    release();
}

void VegetationPlacer::createTreeNodes() {
    for (qvNode*& slot : slots_)
        if (!slot) slot = new TerrainTreeNode(&slot);
}

// Hangs all parentless nodes at once, so one room lookup serves every slot that was refilled.
void VegetationPlacer::attachTreeNodes() {
    const char* name = terrain_.networkWorld() ? "room_tr_000" : "room_aa_000";
    qvNode* room = findNodeIn(nullptr, name);
    if (!room) landscapeFault(kAppErrNotFound, {"terrain", 810});
    for (qvNode* node : slots_)
        if (node && !node->parent) room->pushChild(0, node);
}

void VegetationPlacer::release() {
    for (qvNode*& slot : slots_) {
        if (!slot) continue;
        // A copy is needed because the destructor sets the slot to null during the delete.
        qvNode* node = slot;
        node->detach();
        delete node;  // empties the slot
        slot = nullptr;
    }
    used_ = 0;
}

void VegetationPlacer::place(VegetationList* const* lists, const qvVector& camera, const qvVector& forward) {
    // Horizontal and at right angles to the view: a forward of (0, 1, 0) gives (-1, 0, 0). Every
    // card of the view shares it.
    const qvVector side = cross(unitZ, forward);
    placeBushes(*lists[kBushList], camera, forward, side);

    // Nodes deleted along with the scene have emptied their slots since the last view; those are
    // filled again before the trees need them.
    bool empty = false;
    for (qvNode* node : slots_) empty = empty || !node;
    if (empty) createTreeNodes();
    // used_ still holds the previous view's count here and tells which nodes were shown, so it is
    // reset only after the loop.
    for (int k = 0; k < used_; ++k)
        if (slots_[k]) slots_[k]->setShown(false);
    used_ = 0;

    placeTrees(lists, camera, forward, side);
}

void VegetationPlacer::placeBushes(VegetationList& bushes, const qvVector& camera, const qvVector& forward,
                                   const qvVector& side) {
    // Cleared ahead of the early return, so a view without a usable grid shows no bushes from the
    // one before.
    bushes.clear();
    const VegetationGrid& grid = terrain_.nearGrid();
    int i0 = 0, j0 = 0;
    if (grid.countX <= 0 || grid.countY <= 0 ||
        !firstCell(camera.x, kNearAhead * forward.x, grid.spacingX, i0) ||
        !firstCell(camera.y, kNearAhead * forward.y, grid.spacingY, j0))
        return;
    for (int i = i0; i < i0 + grid.countX; ++i) {
        for (int j = j0; j < j0 + grid.countY; ++j) {
            // i and j count cells of the world, not of the view, so a cell grows the same plant
            // wherever the camera stands.
            const VegetationCell cell = vegetationHash(i, j);
            if (!cell.present) continue;
            // Taking off half the width centres the grid on the point ahead: first cell 106 at
            // spacing 10 starts at 1060 - 125 = 935. The offset's z goes into q as well, but the
            // picks use just x and y and take the height from the ground.
            const qvVector q = qvVector(static_cast<float>(i) * grid.spacingX - kNearHalf,
                                        static_cast<float>(j) * grid.spacingY - kNearHalf, 0) +
                               cell.offset * (kCellSpread * grid.spacingX);
            if (!terrain_.insideVegetationArea(q)) continue;
            const VegetationPick pick =
                pickBush(q, terrain_.terrainHeight(q.x, q.y), cell.kind, cell.scale, forward);
            if (pick.list >= 0) bushes.addItem(pick.at, side, pick.size, 1.0f, pick.type);
        }
    }
}

void VegetationPlacer::placeTrees(VegetationList* const* lists, const qvVector& camera,
                                  const qvVector& forward, const qvVector& side) {
    // Empties the four tree lists; the bush list before them was refilled by placeBushes.
    for (int k = kTree23List; k < kVegetationLists; ++k) lists[k]->clear();
    const VegetationGrid& grid = terrain_.farGrid();
    int i0 = 0, j0 = 0;
    if (grid.countX <= 0 || grid.countY <= 0 ||
        !firstCell(camera.x, kFarAhead * forward.x, grid.spacingX, i0) ||
        !firstCell(camera.y, kFarAhead * forward.y, grid.spacingY, j0))
        return;
    for (int i = i0; i < i0 + grid.countX; ++i) {
        for (int j = j0; j < j0 + grid.countY; ++j) {
            const VegetationCell cell = vegetationHash(i, j);
            if (!cell.present) continue;
            const qvVector q = qvVector(static_cast<float>(i) * grid.spacingX - kFarHalf,
                                        static_cast<float>(j) * grid.spacingY - kFarHalf, 0) +
                               cell.offset * (kCellSpread * grid.spacingX);
            if (!terrain_.insideVegetationArea(q)) continue;
            const float h = terrain_.terrainHeight(q.x, q.y);
            // Spares low ground the normal lookup; pickTree makes the same test again.
            if (!(h > kBushCeiling)) continue;
            const VegetationPick pick =
                pickTree(q, h, terrain_.normalAt(q.x, q.y), cell.kind, cell.scale, forward);
            if (pick.list < 0) continue;
            lists[pick.list]->addItem(pick.at, side, pick.size, 1.0f, pick.type);
            // The reach is a square around the camera. Slots go out in walking order, i before j,
            // so with more than ten trees in reach it is the first ten that get nodes, not the
            // nearest.
            if (std::fabs(pick.at.x - camera.x) < kTerrainTreeReach &&
                std::fabs(pick.at.y - camera.y) < kTerrainTreeReach && used_ < kTerrainTreeSlots)
                useTreeNode(pick.at);
        }
    }
}

void VegetationPlacer::useTreeNode(const qvVector& at) {
    // The cast holds because createTreeNodes is the one place that fills slots, and it puts in
    // TerrainTreeNode objects.
    auto* node = static_cast<SharpTreeNode*>(slots_[used_]);
    if (!node) return;
    if (!node->parent) attachTreeNodes();
    node->setShown(true);
    node->tag.value = kTreeSecondSetting;
    node->shape.radius = kTerrainTreeRadius;
    // A foot at height 480 puts the trunk points at 481.5 and 483.5. The bounding sphere sits on
    // the lower one, and its radius of 10 takes in the upper one 2 units above.
    node->shape.points[0] = at + unitZ * kTerrainTreeLow;
    node->shape.points[1] = at + unitZ * kTerrainTreeHigh;
    node->centre = node->shape.points[0];
    node->radius = kTerrainTreeRadius;
    ++used_;
}
