// The primitives a stylised tree is drawn from: a three-edged trunk prism
// that keeps its length as it bends, and cards (a strip along an axis in
// two triangle fans, its middle darker than one edge and lighter than the
// other). Vertices carry position, diffuse colour and one texture set.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "terrain/leaf_clusters.h"
#include "terrain/tree_shape.h"

using TreeVertex = LeafVertex;
inline constexpr uint32_t kTreeVertexFormat = kLeafVertexFormat;
inline constexpr int kTrunkMaxSegments = 2;
// Vertices and indices of the largest prism: three edges on each of
// segments + 1 rings, two triangles per edge and segment.
inline constexpr int kTrunkVertexCapacity = 3 * (kTrunkMaxSegments + 1) + 1;
inline constexpr int kTrunkIndexCapacity = 6 * 3 * kTrunkMaxSegments;

struct TrunkMesh {
    TreeVertex vertices[kTrunkVertexCapacity];
    uint16_t indices[kTrunkIndexCapacity];
    int vertexCount = 0;
    int indexCount = 0;
};

// A trunk of `segments` segments of `length` from `base`, bending by
// (dx, dy) more each segment, with legs of `radius` along world x and y.
// A pointed prism ends in a tip instead of its top ring. `u0` is the
// crown texture's half whose right edge holds the bark.
void buildTrunk(TrunkMesh& out, const qvVector& base, float length, float dx, float dy, float radius,
                int segments, bool pointed, float u0, uint32_t colour);

// A card from p0 to p1 whose side lies across `facing`: its lower part up
// to the waist and its upper part, six vertices (a fan) each.
struct CardLook {
    float widthDivisor = 1;
    float waist = 0.5f;
    float uStart = 0;  // texture u at the lit edge
    float uSpan = 0.45f;
    bool mirrored = false;
    TreeColours colours;
};
void buildCard(TreeVertex (&out)[12], const qvVector& p0, const qvVector& p1, const qvVector& facing,
               const CardLook& look);
// The side direction of a card standing along p0 → p1 facing `facing`
// (unit); the x axis when the two are parallel.
qvVector cardSide(const qvVector& p0, const qvVector& p1, const qvVector& facing);
