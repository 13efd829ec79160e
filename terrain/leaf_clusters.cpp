// The branch structure and the leaf quads grown from it.
#include "terrain/leaf_clusters.h"

#include <algorithm>
#include <cmath>

#include "engine/game_clock.h"
#include "platform/crt.h"
#include "platform/gfx_commands.h"
#include "render/render_context.h"

namespace {

constexpr float kSpreadDegrees = 10.0f;
constexpr float kSplitDegrees = 45.0f;
constexpr float kBias = 0.5f;
constexpr float kLengthFactor = 0.95f;
constexpr float kWeightStep = 0.75f;
constexpr float kDegree = 3.14159265f / 180;

float unitRandom() {
    return static_cast<float>(platform::crtRand()) / platform::kCrtRandMax;
}

LeafVertex vertices[4 * kLeafQuadCapacity];
uint16_t indices[6 * kLeafQuadCapacity];

// Quad k takes vertices 4k to 4k + 3 as two triangles that share the diagonal from its first to
// its third corner; k = 1 gives 4, 5, 6 and 4, 6, 7. The pattern never changes, so one filling
// serves every draw.
void fillIndices() {
    static bool filled = false;
    if (filled) return;
    for (int k = 0; k < kLeafQuadCapacity; ++k) {
        const uint16_t b = static_cast<uint16_t>(4 * k);
        const uint16_t quad[6] = {b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2),
                                  b, static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 3)};
        std::copy(quad, quad + 6, indices + 6 * k);
    }
    filled = true;
}

// Where the five clusters sit on the leaf axis, top first, and their sizes.
struct ClusterPlace {
    int from, to;     // the axis points between which it sits
    float share;      // how far from `from` towards `to`
    float factor[2];  // working, fixed
};
constexpr ClusterPlace kSlimClusters[kLeafClusterCount] = {
    {2, 2, 0, {1.5125f, 1.5125f}}, {1, 2, 0.5f, {1.85625f, 1.85625f}},
    {1, 1, 0, {1.9625f, 1.9625f}}, {0, 1, 0.5f, {2.0f, 2.0f}},
    {0, 0, 0, {2.0f, 2.0f}},
};
constexpr ClusterPlace kFullClusters[kLeafClusterCount] = {
    {2, 3, 0.2f, {0.8f, 0.96f}},         {1, 2, 0.85f, {1.30625f, 1.5675f}},
    {1, 2, 0.3f, {1.5125f, 1.8150002f}}, {0, 1, 0.65f, {1.75625f, 2.1075f}},
    {0, 1, 0.1f, {1.9625f, 2.355f}},
};

// Light rises with height along the leaf axis, from 0.35 at the foot to 0.7 at the split and 1 at
// the top. With a split of 0.5, t = 0.25 gives 0.525 and t = 0.75 gives 0.85. A split of 0 never
// reaches the division by e, and a split of 1 or more skips the division by 1 - e.
uint32_t leafColour(float z, const LeafClusterRequest& r, float brightness) {
    const float length = 3 * r.segment;
    const float t = length > 0 ? std::clamp((z - r.axis[0].z) / length, 0.0f, 1.0f) : 0;
    const float e = r.lightSplit;
    const float b = t < e ? 0.35f + 0.35f * t / e : 0.7f + (e < 1 ? 0.3f * (t - e) / (1 - e) : 0);
    uint32_t colour = 0xFF000000u;
    for (int k = 0; k < 3; ++k) {
        const float lit = r.litColour ? r.litColour[k] : 1.0f;
        const float c = std::clamp(b * lit + brightness, 0.0f, 1.0f);
        colour |= static_cast<uint32_t>(c * 255) << (16 - 8 * k);
    }
    return colour;
}

void emitLeafQuad(LeafVertex* out, const LeafRecord& rec, float s, const LeafClusterRequest& r) {
    const qvVector& x = rec.frame.row[0];
    const qvVector& z = rec.frame.row[2];
    const qvVector& o = rec.frame.row[3];
    // The corners go round the outline from the stem at o to the tip at o + z * s, the order the
    // two triangles of fillIndices rely on.
    const qvVector corners[4] = {o, o + (z - x) * (s / 2), o + z * s, o + (z + x) * (s / 2)};
    const float uv[4][2] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
    for (int k = 0; k < 4; ++k)
        out[k] = {corners[k].x, corners[k].y, corners[k].z, leafColour(corners[k].z, r, rec.brightness),
                  uv[k][0],     uv[k][1]};
}

}  // namespace

// A node owns its children and only points back at its parent. Nodes are made when first reached
// and then kept, so their random values, and with them the shape, stay the same from frame to
// frame.
struct BranchTree::Branch {
    std::unique_ptr<Branch> children[3];
    Branch* parent = nullptr;
    float weight = 0;
    float phase = 0;
    float length = 0;
    float brightness = 0;
    // The children's turns at `turnTime`.
    qvMatrix turns[2];
    double turnTime = 0;
    // Needed because a new branch's turnTime of 0 may equal the current time before any turns
    // exist.
    bool turnsReady = false;
};

BranchTree::BranchTree() {
    fillIndices();
    root_ = std::make_unique<Branch>();
    root_->weight = 1 + unitRandom() / 2;
    root_->phase = unitRandom();
    root_->brightness = 0.1f * unitRandom();
}

BranchTree::~BranchTree() = default;

void BranchTree::begin(double seconds) {
    count_ = 0;
    time_ = seconds;
}

// Each generation loses up to 0.75 of weight. A child whose own weight falls below zero is still
// made, but gets no children; as weights never change, later calls end the line at the same place.
BranchTree::Branch* BranchTree::child(Branch& parent, int slot) {
    if (!parent.children[slot]) {
        // A branch whose weight has run out ends its line.
        if (parent.weight < 0) return nullptr;
        auto c = std::make_unique<Branch>();
        c->parent = &parent;
        c->weight = parent.weight - kWeightStep * unitRandom();
        c->phase = unitRandom();
        c->brightness = 0.1f * unitRandom();
        parent.children[slot] = std::move(c);
    }
    return parent.children[slot].get();
}

void BranchTree::place(const qvVector& p, float d) {
    // Rewritten for every cluster, as grow derives all deeper lengths from it: d = 20 gives a root
    // length of 0.2 and leaves of size 15.
    root_->length = d * 0.05f / (kDepth + 1);
    leafSize_ = 0.75f * d;
    grow(0, translationMatrix(p + qvVector(0, 0, 0.5f)), root_.get());
}

// Walks the branches depth first and adds one leaf where a line ends, at level kDepth or earlier
// at a null branch. A cluster thus gives at most 16 leaves, and five clusters at most 80.
void BranchTree::grow(int level, const qvMatrix& frame, Branch* branch) {
    if (level < kDepth && branch) {
        const float length = branch->length * kLengthFactor;
        if (branch->turnTime != time_ || !branch->turnsReady) {
            // The turns of a branch's two children change with the time only,
            // so every tree of a frame shares them.
            const float w = static_cast<float>(std::cos(time_)) * 0.1f + branch->phase;
            // Both tilts shift by the same amount as w changes, so the two children sway together
            // and stay 100 degrees apart: w = 0.5 gives 50 and -50.
            const float tilts[2] = {w * kSpreadDegrees + kBias * 90,
                                    -((1 - w) * kSpreadDegrees + (1 - kBias) * 90)};
            for (int slot = 0; slot < 2; ++slot)
                branch->turns[slot] =
                    multiplyMatrix(rotationZ(kSplitDegrees * kDegree), rotationY(tilts[slot] * kDegree));
            branch->turnTime = time_;
            branch->turnsReady = true;
        }
        for (int slot = 0; slot < 2; ++slot) {
            // Turned, moved along the turned axis by the length, then into
            // the parent's frame.
            const qvMatrix& turn = branch->turns[slot];
            qvMatrix step;
            for (int r = 0; r < 3; ++r)
                step.row[r] = frame.row[0] * turn.row[r].x + frame.row[1] * turn.row[r].y +
                              frame.row[2] * turn.row[r].z;
            // The offset follows the parent frame's own third axis, so both children start at one
            // point and differ only in their turn.
            step.row[3] = frame.row[3] + frame.row[2] * length;
            Branch* c = child(*branch, slot);
            if (c) c->length = length;
            grow(level + 1, step, c);
        }
        return;
    }
    if (count_ >= kLeafRecordCapacity) return;
    records_[count_++] = {frame, leafSize_, branch ? branch->brightness : 0};
}

// Distance 60 gives 1 - (0.6 - 0.25) = 0.65. The negative value beyond 100 is a marker that the
// caller tests before drawing.
float leafFade(float distance) {
    if (distance * 0.01f > 1) return -1;
    return 1 - std::max(0.0f, distance * 0.01f - 0.25f);
}

const LeafVertex* leafVertices() {
    return vertices;
}

int drawLeafClusters(RenderContext& context, BranchTree& branches, const LeafClusterRequest& r) {
    // Comes before the early returns and before any place call, because place only appends:
    // without it the last tree's leaves would be drawn again.
    branches.begin(gameTime() * 0.001);
    if (r.kind < 0 || r.kind > 6 || !r.axis) return 0;
    const bool slim = r.kind == 3 || r.kind == 4 || r.kind == 6;
    const ClusterPlace* places = slim ? kSlimClusters : kFullClusters;
    const float divisor = r.sizeDivisor != 0 ? r.sizeDivisor : 1;
    for (int k = 0; k < kLeafClusterCount; ++k) {
        const ClusterPlace& c = places[k];
        const qvVector p = r.axis[c.from] + (r.axis[c.to] - r.axis[c.from]) * c.share;
        // Only full clusters have a different factor for fixed trees: with a segment of 2 and a
        // divisor of 1, the top one gets d = 1.6 when working and 1.92 when fixed.
        branches.place(p, r.segment * c.factor[r.fixed && !slim ? 1 : 0] / divisor);
    }
    float fade = 1;
    if (!r.fixed) {
        fade = leafFade(length(r.camera - r.axis[0]));
        if (fade < 0) return 0;
    }
    // Groups of 20 records; quad n of a group (20 first) shows while the
    // fade exceeds (30 − n)/30, growing from nothing.
    int quads = 0;
    // Only whole groups count: 50 records make two groups, and the last ten are not drawn.
    const int groups = branches.recordCount() / 20;
    for (int g = 0; g < groups; ++g) {
        for (int n = 20; n >= 1 && quads < kLeafQuadCapacity; --n) {
            const float threshold = static_cast<float>(30 - n) / 30;
            if (!(fade > threshold)) continue;
            const int index = 20 * g + (20 - n);
            const LeafRecord& rec = branches.record(index);
            // At 70 units the fade is 0.55, so each group shows n = 20 down to 14, and the quad
            // for n = 14, with its threshold of 16/30, is drawn at half size. Growing from zero
            // keeps quads from popping in as the camera nears.
            const float weight = std::clamp((fade - threshold) * 30, 0.0f, 1.0f);
            emitLeafQuad(vertices + 4 * quads, rec, rec.size * weight, r);
            ++quads;
        }
    }
    if (quads == 0) return 0;
    context.setMaterial(r.material, 0, 0, 0);
    context.drawIndexedPrimitives(platform::GfxPrimitive::TriangleList, kLeafVertexFormat, vertices,
                                  4 * quads, indices, 6 * quads);
    return quads;
}
