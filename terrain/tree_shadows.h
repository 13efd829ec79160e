// What the trees share, set up with a module's effects and released when
// the room is left: the branch structure of the leaf clusters, the lamp
// spheres, the two shadow materials ("shadtree1" and "shadtree0"), the
// switch for tree shadows and the two hooks by which the effects make a
// shadow node and find the ground under a point.
#pragma once

#include <cstdint>

#include "engine/math.h"

class BranchTree;
class qvNode;
struct MaterialRecord;

// Makes a shadow node for a tree (or null when it cannot be placed).
using TreeShadowMaker = qvNode* (*)(qvNode* tree, MaterialRecord* material, const qvVector& centre,
                                    float size);
// Finds the ground under a point near a node: 1 with the hit and normal.
using GroundUnderPoint = int (*)(qvNode* node, const qvVector& point, qvVector& hit, qvVector& normal);

// The flags a shadow material gets: not tiled, no depth writes.
inline constexpr uint32_t kTreeShadowMaterialFlags = 0x40200;

void initTreeShadows(MaterialRecord* first, MaterialRecord* second);
void releaseTreeShadows();
// The shared branch structure (null outside set-up).
BranchTree* branchTree();

void setTreeShadowsEnabled(int on);
void setTreeShadowCallbacks(TreeShadowMaker maker, GroundUnderPoint ground);
GroundUnderPoint treeGroundHook();

// The shadow of a tree of shape kind `kind`: its material and size by kind,
// made by the maker hook. Null when the shadows are off, no maker is
// installed, or the kind or its material is missing (with a warning).
qvNode* addTreeShadow(qvNode* tree, int kind);
