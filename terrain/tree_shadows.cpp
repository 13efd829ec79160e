// The trees' shared services and the making of their shadows.
#include "terrain/tree_shadows.h"

#include <memory>

#include "engine/warning_log.h"
#include "render/material.h"
#include "render/node.h"
#include "terrain/lamp_spheres.h"
#include "terrain/leaf_clusters.h"

namespace {

// The materials are borrowed pointers; the branch structure is owned.
struct Shared {
    std::unique_ptr<BranchTree> branches;
    MaterialRecord* materials[2] = {};  // "shadtree1", "shadtree0"
    bool enabled = false;
    TreeShadowMaker maker = nullptr;
    GroundUnderPoint ground = nullptr;
};

Shared& shadowShared() {
    static Shared s;
    return s;
}

// The shadow of each kind: which material ("shadtree1" is 0, "shadtree0"
// is 1) and its size as a share of the tree's.
struct ShadowLook {
    int material;
    float share;
};
// Indexed by tree kind. Kind 0 uses the second material at half the size, so a tree of radius 12
// gets a shadow of size 6.
constexpr ShadowLook kShadows[] = {{1, 0.5f}, {0, 0.75f}, {0, 2.0f / 3}, {0, 0.8f},
                                   {1, 0.8f}, {0, 0.55f}, {0, 1.0f}};

}  // namespace

// Calling it again replaces the branch structure, so pointers from branchTree() end with the old
// one. The switch and the hooks are left as they are.
void initTreeShadows(MaterialRecord* first, MaterialRecord* second) {
    Shared& s = shadowShared();
    s.branches = std::make_unique<BranchTree>();
    s.materials[0] = first;
    s.materials[1] = second;
    createLampSpheres();
}

// The hooks and the switch outlive this call. With the materials null, addTreeShadow then warns
// and returns null if shadows are still on.
void releaseTreeShadows() {
    Shared& s = shadowShared();
    s.branches.reset();
    s.materials[0] = s.materials[1] = nullptr;
    releaseLampSpheres();
}

BranchTree* branchTree() {
    return shadowShared().branches.get();
}

void setTreeShadowsEnabled(int on) {
    shadowShared().enabled = on != 0;
}

void setTreeShadowCallbacks(TreeShadowMaker maker, GroundUnderPoint ground) {
    shadowShared().maker = maker;
    shadowShared().ground = ground;
}

GroundUnderPoint treeGroundHook() {
    return shadowShared().ground;
}

// Shadows that are off, a missing maker and a null tree return null silently; an unknown kind or
// an unset material also warns.
qvNode* addTreeShadow(qvNode* tree, int kind) {
    Shared& s = shadowShared();
    if (!s.maker || !s.enabled || !tree) return nullptr;
    MaterialRecord* material = kind >= 0 && kind < static_cast<int>(std::size(kShadows))
                                   ? s.materials[kShadows[kind].material]
                                   : nullptr;
    if (!material) {
        warning("Tree material not found", kind);
        return nullptr;
    }
    // Changes the shared material itself, and repeating it for each tree does no harm.
    material->flags |= kTreeShadowMaterialFlags;
    return s.maker(tree, material, tree->centre, kShadows[kind].share * tree->radius);
}
