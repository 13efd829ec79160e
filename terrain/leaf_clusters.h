// Leaf clusters: one shared, randomly branching structure from which every
// tree's clusters of kite-shaped leaf quads are grown each frame. All trees
// share the branches, so their clusters have one shape, and the time makes
// them wave together. Clusters thin out between 25 and 100 units from the
// camera, quad by quad, and are not drawn beyond.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/math.h"

class RenderContext;
struct MaterialRecord;

inline constexpr int kLeafRecordCapacity = 100;
inline constexpr int kLeafQuadCapacity = 100;
inline constexpr int kLeafClusterCount = 5;
// Leaves: position, diffuse colour and one texture set (XYZ | DIFFUSE | TEX1).
inline constexpr uint32_t kLeafVertexFormat = 0x142;

struct LeafVertex {
    float x = 0, y = 0, z = 0;
    uint32_t colour = 0;
    float u = 0, v = 0;
};

// One leaf grown at the end of a line of branches.
struct LeafRecord {
    qvMatrix frame;
    float size = 0;
    float brightness = 0;
};

class BranchTree {
public:
    BranchTree();
    ~BranchTree();
    BranchTree(const BranchTree&) = delete;
    BranchTree& operator=(const BranchTree&) = delete;

    // Starts a tree's clusters at `seconds` of the game clock.
    void begin(double seconds);
    // Grows one cluster of size d at p, adding its leaves (at most 100 in all).
    void place(const qvVector& p, float d);

    int recordCount() const { return count_; }
    const LeafRecord& record(int i) const { return records_[i]; }
    static constexpr int kDepth = 4;

private:
    struct Branch;
    void grow(int level, const qvMatrix& frame, Branch* branch);
    Branch* child(Branch& parent, int slot);

    LeafRecord records_[kLeafRecordCapacity];
    int count_ = 0;
    float leafSize_ = 4.0f;
    double time_ = 0;
    std::unique_ptr<Branch> root_;
};

// What one tree asks of its leaves.
struct LeafClusterRequest {
    const MaterialRecord* material = nullptr;
    const qvVector* axis = nullptr;  // the leaf axis C0 … C3
    float segment = 0;               // a third of the leaf axis
    int kind = 0;
    float sizeDivisor = 1;
    float lightSplit = 0.5f;
    bool fixed = false;                // fixed trees neither fade nor use the working factors
    const float* litColour = nullptr;  // the tree's lit colour, channels in [0, 1]
    qvVector camera;                   // for the distance fade
};

// Grows and draws a tree's leaf clusters (nothing for a kind above 6 or
// beyond 100 units); the number of quads drawn.
int drawLeafClusters(RenderContext& context, BranchTree& branches, const LeafClusterRequest& request);

// The distance fade of a working tree's leaves at distance D: 1 up to 25
// units, falling to 0.25 at 100; negative beyond (nothing drawn).
float leafFade(float distance);
// The last drawn leaf vertices (for inspection).
const LeafVertex* leafVertices();
