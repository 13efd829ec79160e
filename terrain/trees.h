// The trees of the world's modules: callback nodes drawn by the generator
// "$$TreeGenerator1" (drawTreesCallback). A loaded tree (ten data words)
// becomes a working tree at its first draw: its crown and leaf materials
// found, its shadow asked for, its collision node made. Working trees sway
// in the wind and when hit; fixed trees (two data words, state 1) stand
// still with four crossed cards instead of one facing the camera.
//
// The working form of a tree holds pointers that the node's 32-bit data
// words cannot, so it lives in a record kept here per node; the loaded
// words stay as read. The records go with releaseTreeRecords, which the
// world calls when it unloads its modules (after the moving bodies that
// carry felled trees' copies are gone).
#pragma once

#include "engine/math.h"
#include "render/leaf_nodes.h"
#include "terrain/tree_sway.h"

class RenderContext;
class qvNode;
struct MaterialRecord;

// The data forms of a tree: loaded, working and the two-word form.
inline constexpr int kTreeLoadedForm = 10;
inline constexpr int kTreeWorkingForm = 12;
inline constexpr int kTreeTwoWordForm = 2;

// The collision node of a tree: a polyline of two points up its trunk that
// the moving bodies treat as a sharp object (type 9, shape kind 7, a name
// beginning "sharp"). Its tag holds the three collision settings: the
// first in the code, the second in the value, the third in the one word.
class SharpTreeNode : public ShapeNode {
public:
    static constexpr const char* kName = "sharpTerrainTree";
    // The trees of the modules and those of the terrain differ in their
    // settings.
    SharpTreeNode(qvNode* tree, const qvVector& centre, int first, int second, int third);

    qvNode* tree;
    // The contact event the node reports.
    uint16_t eventKind = 2, eventValue = 2;
};
inline constexpr float kSharpTreeRadius = 5.0f;

struct TreeWork {
    int form = 0;  // kTreeWorkingForm or kTreeTwoWordForm
    TreeSway sway;
    const MaterialRecord* crown = nullptr;
    const MaterialRecord* leaf = nullptr;
    qvNode* collision = nullptr;
    qvNode* shadow = nullptr;
    bool kindWarned = false;
    // A felled tree's copy: drawn around its own base through the frame
    // that places it, without sway.
    bool falling = false;
};

// The generator's name, and the tree generator: 1 when the node is a tree
// in one of its forms.
inline constexpr const char* kTreeGeneratorName = "$$TreeGenerator1";
int drawTreesCallback(int flags, RenderContext* ctx, qvNode* node);
// Defines the generator's name in the name table, so that the callback
// nodes of modules naming it draw as trees once the links are resolved.
// The system view calls it, with the other generators, through the hook the
// game installs.
void defineTreeGenerator();
// A moving body's impulse on a working tree (others ignore it). An impulse
// of at least kTreeFellImpulse on a standing tree with a collision node
// fells it: the tree-hit callback gets the tree, and when it answers true
// the tree lies from then on (a second hit fells nothing).
inline constexpr float kTreeFellImpulse = 5000;
void treeCollision(const qvVector& impulse, qvNode* node, qvNode* other);

// What the tree-hit callback gets: the standing tree and its collision
// node (both to leave the scene), a copy of the tree drawn around its own
// base (a working tree without sway, collision or shadow; the landscape
// keeps it until releaseTreeRecords) and the standing tree's base in the
// world frame, where the copy starts.
struct FellingTree {
    qvNode* standing = nullptr;
    qvNode* collision = nullptr;
    qvNode* falling = nullptr;
    qvVector base;
};
using TreeFellCallback = bool (*)(const FellingTree& tree, qvNode* other);
void setTreeHitCallback(TreeFellCallback callback);
TreeFellCallback treeHitCallback();
// The felled trees' copies made so far.
int fallingTreeCount();

// The working record of a tree (null before its first draw), and the form
// of its data as the tree code sees it (its record's, else as loaded).
TreeWork* treeWork(const qvNode* node);
int treeDataForm(const qvNode* node);
void releaseTreeRecords();
