// TreeShadow: a tree's shadow on the ground, a quad laid on the ground
// under the tree (found by the ground hook) that moves with the tree's
// sway, tinted by the weather's light. It sits at the head of the tree's
// parent group and is hidden until placed.
#pragma once

#include "engine/math.h"
#include "render/node.h"
#include "terrain/tree_geometry.h"

struct MaterialRecord;

class TreeShadow : public qvGroup {
public:
    TreeShadow();

    // Places the shadow of `tree` (qvNodeTreeShadow): 1 when placed; 0 with
    // a warning when the tree has no parent group or there is no material,
    // and 0 (left hidden) when no ground is found under it.
    int place(qvNode* tree, MaterialRecord* material, const qvVector& centre, float size);
    // Draws the quad while the tree is a working tree, then the children.
    int render(int flags, RenderContext* ctx) override;

    qvNode* tree = nullptr;
    float size = 0;
    MaterialRecord* material = nullptr;
    qvVector hit;
    qvVector normal{0, 0, 1};
    qvVector t1, t2;
    TreeVertex vertices[4];
};

// The maker of tree shadows the effects install (setTreeShadowCallbacks): a
// new TreeShadow placed for the tree, or null when it cannot be placed. A
// shadow that went into the tree's group but found no ground stays there,
// hidden, owned by the group.
qvNode* makeTreeShadowNode(qvNode* tree, MaterialRecord* material, const qvVector& centre, float size);
