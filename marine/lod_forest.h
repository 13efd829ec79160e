// LodForest: the binary triangle forest under both level-of-detail surfaces,
// the sea and the terrain (real-time optimally adapting meshes).
//
// A square area is cut into cells; each cell holds two right isosceles root
// triangles sharing their base (the hypotenuse). A leaf triangle is split
// through the middle of its base into two children a level deeper; a split
// that would leave a crack first splits the triangle across the base (a
// forced split, propagating down the chain of base neighbours). Two parents
// split together are a diamond, which can be merged back. Leaf triangles
// wait in a split queue by split priority, diamonds in a merge queue by
// merge priority; the surfaces' rules give both priorities and watch the
// vertices come and go.
//
// Vertices live in a dense table (slots 0 .. count - 1): a removed vertex's
// slot is taken by the last one, and everything refers to vertices through
// their records, which carry the slot, so a move changes one number.
#pragma once

#include <cstdint>
#include <memory>

#include "marine/landscape_report.h"
#include "marine/object_pool.h"
#include "marine/priority_list.h"

struct LodTreeNode;
struct LodDiamond;

struct LodVertex {
    uint32_t i = 0, j = 0;  // grid indices
    uint16_t slot = 0;      // its place in the vertex table
    uint16_t uses = 0;      // leaf triangles with this corner
};

// What a triangle is: first base end, apex (the right angle), second base
// end; its level and tree node; and what the rules measured when it was
// made (the terrain's height error and the bounding circle in world x and
// y). A leaf carries it (level 0 for the roots, parent's + 1 below), and a
// diamond carries it for each parent it would merge back into (level: the
// parent node's, one more than the parent triangle's).
struct LodTriangleInfo {
    LodVertex* v[3] = {};
    uint32_t level = 0;
    LodTreeNode* node = nullptr;
    float error = 0;
    float cx = 0, cy = 0, radius = 0;
};

// A leaf triangle; its key in the split queue is its split priority.
struct LodTriangle : PriorityNode, LodTriangleInfo {
    LodTriangle* base = nullptr;   // across v[0]–v[2]
    LodTriangle* left = nullptr;   // across v[0]–v[1]
    LodTriangle* right = nullptr;  // across v[1]–v[2]
    LodDiamond* diamond = nullptr;
};

// A cell's root record (level 0, no parent) and every triangle's node below
// it. `triangle` is set only while the node is a leaf.
struct LodTreeNode {
    LodTreeNode* left = nullptr;
    LodTreeNode* right = nullptr;
    LodTreeNode* parent = nullptr;
    LodTriangle* triangle = nullptr;
    uint32_t level = 0;
};

// Two parents split together (one alone at the border); key: merge priority.
// Each half is a parent's node and the triangle it would become.
struct LodDiamond : PriorityNode {
    LodTriangleInfo half[2];
    int halves = 0;
};

// What a surface decides: priorities, and what it keeps beside each vertex.
class LodRules {
public:
    // Fills the measures of a new leaf (called before its split priority)
    // and of a new diamond's parent.
    virtual void measure(LodTriangle& t) = 0;
    virtual void measure(LodTriangleInfo& parent) = 0;
    virtual float splitPriority(const LodTriangle& t) = 0;
    virtual float mergePriority(const LodDiamond& d) = 0;
    // A vertex entered the table at m.slot: a grid corner (a and b null) or
    // the middle of the base a–b, split into triangles of `level`.
    virtual void vertexAdded(const LodVertex& m, const LodVertex* a, const LodVertex* b, uint32_t level) = 0;
    // The vertex at `slot` leaves the table; the last one moves in after.
    virtual void vertexRemoved(uint16_t slot) = 0;
    virtual void vertexMoved(uint16_t from, uint16_t to) = 0;

protected:
    ~LodRules() = default;
};

// How the root triangles of a cell lie: the diagonal of the cells whose
// i + j is even runs from (i+1, j) to (i, j+1) (the terrain's), or from
// (i, j) to (i+1, j+1) (the sea's); odd cells take the other one.
enum class RootLayout { EvenAntiDiagonal, EvenDiagonal };

// Where each fatal check reports from.
struct LodPlaces {
    LandscapeSource brokenLeft, brokenRight, brokenBase;  // the set-up's link check
    LandscapeSource brokenRemoval;                        // a neighbour not pointing back
    LandscapeSource nodeWithoutParent, nodeNotUnderParent;
    LandscapeSource neitherChild;  // the diamond test above a merge
    LandscapeSource vertexTableFull;
};

struct LodSettings {
    uint32_t maxLevel;        // triangles of this level are never split
    uint32_t triangleBudget;  // the full refinement splits up to this many leaves
    uint32_t vertexCapacity;  // entries of the vertex table
    uint32_t splitStackSize;  // the longest chain of a forced split
    PriorityPolicy splitQueue;
    PriorityPolicy mergeQueue;
    RootLayout layout;
    LodPlaces places;
};

enum class CursorWrap {
    First,  // after the last element, the queue's first (main list's head)
    Front,  // after the last element, the queue's front
};

class LodForest {
public:
    LodForest(const LodSettings& settings, LodRules& rules);
    ~LodForest();
    LodForest(const LodForest&) = delete;
    LodForest& operator=(const LodForest&) = delete;

    // The corner vertices, the roots of nx × ny cells of `cellSteps` grid
    // steps, and their links. Once only.
    void buildGrid(int nx, int ny, uint32_t cellSteps);
    // Fatal unless every leaf's side neighbours point back through the
    // opposite side and its base neighbour through its base.
    void checkLinks() const;
    // Takes a leaf out of the mesh for good (set-up only): its neighbours
    // see a border there.
    void removeTriangle(LodTriangle* t);

    // Splits t, first splitting whatever lies across its base; a triangle
    // of the maximum level is only re-keyed with priority 0.
    void forcedSplit(LodTriangle* t);
    // Merges a diamond back into its parents, then looks for a diamond one
    // level up.
    void mergeDiamond(LodDiamond* d);
    void mergeAll();
    // A diamond of the parent node n1 and its partner n2 (null at the
    // border) when both have two leaf children and no other leaf shares
    // their middle vertex; false otherwise.
    bool makeDiamond(LodTreeNode* n1, LodTreeNode* n2);
    // After t was made by a merge: the diamond of its parent and the
    // parent's partner, when their children are all leaves again.
    void tryDiamondAbove(LodTriangle* t);
    // Re-keys every leaf (for at most `limitMs` of the millisecond timer,
    // and once each), then splits the best leaf until the budget is reached.
    void refineFully(uint32_t limitMs);
    // Takes every vertex that no leaf uses out of the table.
    void dropUnusedVertices();

    // Re-keying walks from the cursors: while more(visited) answers true,
    // the element at the cursor gets its new priority (re-keyed always, or
    // only when it changed) and the cursor moves on in queue order.
    template <class More>
    void rekeyTriangles(More more, CursorWrap wrap, bool onlyWhenChanged);
    template <class More>
    void rekeyDiamonds(More more, CursorWrap wrap, bool onlyWhenChanged);

    PriorityList& splitQueue() { return split_; }
    PriorityList& mergeQueue() { return merge_; }
    const PriorityList& splitQueue() const { return split_; }
    const PriorityList& mergeQueue() const { return merge_; }
    LodTriangle* bestTriangle() const { return static_cast<LodTriangle*>(split_.front()); }
    LodDiamond* lowestDiamond() const { return static_cast<LodDiamond*>(merge_.front()); }
    // Leaves in queue order: for (t = firstTriangle(); t; t = nextTriangle(t)).
    LodTriangle* firstTriangle() const { return static_cast<LodTriangle*>(split_.first()); }
    LodTriangle* nextTriangle(const LodTriangle* t) const {
        return static_cast<LodTriangle*>(split_.successor(t));
    }

    uint32_t triangleCount() const { return triangleCount_; }
    uint32_t diamondCount() const { return diamondCount_; }
    uint32_t vertexCount() const { return vertexCount_; }
    LodVertex* vertex(uint32_t slot) const { return slot < vertexCount_ ? vertices_[slot] : nullptr; }
    int rootCount() const { return rootCount_; }
    LodTreeNode* root(int cell) const { return cell >= 0 && cell < rootCount_ ? roots_[cell] : nullptr; }
    const LodSettings& settings() const { return settings_; }
    const PriorityNode* splitCursor() const { return splitCursor_; }
    const PriorityNode* mergeCursor() const { return mergeCursor_; }

private:
    LodVertex* addVertex(uint32_t i, uint32_t j, const LodVertex* a, const LodVertex* b, uint32_t level);
    void removeVertex(LodVertex* v);
    LodTriangle* newTriangle(LodVertex* a, LodVertex* p, LodVertex* b, uint32_t level);
    // Gives back a triangle that has left the mesh.
    void retire(LodTriangle* t);
    LodTreeNode* newNode(LodTreeNode* parent, LodTriangle* t, uint32_t level);
    // Out of the split queue (the cursor moved on), count - 1.
    void unqueueTriangle(LodTriangle* t);
    // Out of the merge queue (the cursor moved on), its triangles freed,
    // count - 1, deleted.
    void dropDiamond(LodDiamond* d);
    struct Children {
        LodTriangle* c1;  // (P, M, A)
        LodTriangle* c2;  // (B, M, P)
    };
    Children splitTriangle(LodTriangle* t, LodVertex* m);
    void pushSplit(LodTriangle* t);
    // Points whichever link of `neighbour` held `from` at `to`; false when
    // none did.
    static bool relink(LodTriangle* neighbour, const LodTriangle* from, LodTriangle* to);
    void detachNode(LodTreeNode* node);
    // One re-keying walk over a queue from its cursor.
    template <class More, class KeyOf>
    void rekeyFrom(PriorityList& queue, PriorityNode*& cursor, More more, CursorWrap wrap,
                   bool onlyWhenChanged, KeyOf keyOf);

    LodSettings settings_;
    LodRules& rules_;
    PriorityList split_;
    PriorityList merge_;
    PriorityNode* splitCursor_ = nullptr;
    PriorityNode* mergeCursor_ = nullptr;
    std::unique_ptr<LodVertex*[]> vertices_;
    uint32_t vertexCount_ = 0;
    uint32_t triangleCount_ = 0;
    uint32_t diamondCount_ = 0;
    std::unique_ptr<LodTreeNode*[]> roots_;
    int rootCount_ = 0;
    std::unique_ptr<LodTriangle*[]> splitStack_;
    uint32_t splitDepth_ = 0;
    ObjectPool<LodVertex> vertexPool_;
    ObjectPool<LodTriangle> trianglePool_;
    ObjectPool<LodTreeNode> nodePool_;
    ObjectPool<LodDiamond> diamondPool_;
};

template <class More, class KeyOf>
void LodForest::rekeyFrom(PriorityList& queue, PriorityNode*& cursor, More more, CursorWrap wrap,
                          bool onlyWhenChanged, KeyOf keyOf) {
    auto restart = [&] { return wrap == CursorWrap::First ? queue.first() : queue.front(); };
    PriorityNode* e = cursor ? cursor : restart();
    for (int visited = 0; e && more(visited); ++visited) {
        const float p = keyOf(e);
        PriorityNode* next = queue.successor(e);
        if (!onlyWhenChanged || p != e->key) queue.rekey(e, p);
        e = next ? next : restart();
    }
    cursor = e;
}

template <class More>
void LodForest::rekeyTriangles(More more, CursorWrap wrap, bool onlyWhenChanged) {
    rekeyFrom(split_, splitCursor_, more, wrap, onlyWhenChanged,
              [&](PriorityNode* e) { return rules_.splitPriority(*static_cast<LodTriangle*>(e)); });
}

template <class More>
void LodForest::rekeyDiamonds(More more, CursorWrap wrap, bool onlyWhenChanged) {
    rekeyFrom(merge_, mergeCursor_, more, wrap, onlyWhenChanged,
              [&](PriorityNode* e) { return rules_.mergePriority(*static_cast<LodDiamond*>(e)); });
}
