// Tree materials, colours, axes and kinds.
#include "terrain/tree_shape.h"

#include <algorithm>
#include <cstdio>

#include "terrain/landscape_inputs.h"

namespace {

// The leaf axis of each kind: where it starts and how long it is (shares of
// the size), and how far its first point and each further one lean with
// the sway (shares of the sway offsets).
struct LeafAxisShape {
    float start, length, firstLean, stepLean;
};
// The row index is the kind. For a tree of kind 1 and size 6 the leaf axis starts 0.5 · 6 = 3
// above the centre and is 4 long, so its three segments rise 4/3 each.
constexpr LeafAxisShape kLeafAxes[kTreeKindCount] = {
    {0, 1, 0, 1},
    {0.5f, 2.0f / 3, 1, 2.0f / 3},
    {0.20833333f, 1.0416666f, 0.5f, 0.8333333f},
    {0.21666665f, 0.8333333f, 0.5f, 0.8333333f},
    {0, 0.9f, 0, 1},
    {0.625f, 0.625f, 1.5f, 0.5f},
    {0.3125f, 0.75f, 0.75f, 0.75f},
};

// Rows follow the same kind order as kLeafAxes, and the columns follow the fields of TreeKindLook.
// A row left out would still compile and be filled with zeros, so a new kind needs a row in both
// tables.
constexpr TreeKindLook kLooks[kTreeKindCount] = {
    {TrunkForm::None, 0, 1, false, CardSpan::BaseToTop, false, 2.0f, 0.2f, 2.0f, 0.2f},
    {TrunkForm::Pointed, 1, 1, true, CardSpan::FirstToHead, false, 2.0f, 0.2f, 2.0f, 0.2f},
    {TrunkForm::Pointed, 1, 1, true, CardSpan::MiddleToHead, false, 1.5f, 0.3f, 2.0f, 0.3f},
    {TrunkForm::Open, 1, 1, true, CardSpan::MiddleToHead, true, 1.0f, 0.3f, 1.0f, 0.3f},
    {TrunkForm::None, 0, 1, false, CardSpan::BaseToTop, true, 1.0f, 0.3f, 1.0f, 0.3f},
    {TrunkForm::Open, 2, 1.56f, false, CardSpan::LeafCard, false, 1.0f, 0.5f, 1.0f, 0.5f},
    {TrunkForm::Open, 1, 3.0f, false, CardSpan::LeafCard, false, 1.0f, 0.4f, 1.0f, 0.4f},
};

// The clamp comes before the cast because turning a negative or too large float into an integer is
// undefined. Fractions are cut, not rounded: 0.5 at scale 0.7 gives 89.25 and so 89.
uint32_t argb(const float c[3], float scale) {
    auto byte = [&](float v) { return static_cast<uint32_t>(std::clamp(v * scale * 255, 0.0f, 255.0f)); };
    return 0xFF000000u | byte(c[0]) << 16 | byte(c[1]) << 8 | byte(c[2]);
}

}  // namespace

TreeMaterialNames treeMaterialNames(int number) {
    TreeMaterialNames names;
    // The mask keeps the number in 0 to 15, so the longest crown name, "tree1415", fits its
    // buffer. Number 5 gives crown "tree45", leaf "tree5" and u0 0.5.
    const int n = number & 15;
    const int first = n % 2 ? n - 1 : n;
    std::snprintf(names.crown, sizeof names.crown, "tree%d%d", first, first + 1);
    std::snprintf(names.leaf, sizeof names.leaf, "tree%d", n);
    names.u0 = n % 2 ? 0.5f : 0.0f;
    return names;
}

float treeCloseness(float distance) {
    return std::max(0.0f, 1 - 0.01f * distance);
}

TreeColours computeTreeColours(float lampLight, const LandscapeInputs& weather) {
    TreeColours c;
    for (int k = 0; k < 3; ++k)
        c.fraction[k] =
            std::clamp(lampLight + 0.7f * (weather.sunColour[k] + weather.moonColour[k]) + weather.ambient[k],
                       0.0f, 1.0f);
    c.lit = argb(c.fraction, 1);
    c.middle = argb(c.fraction, 0.7f);
    c.shade = argb(c.fraction, 0.35f);
    return c;
}

bool treeAxes(int kind, const qvVector& centre, float size, float f1, float f2, TreeAxes& out) {
    if (kind < 0 || kind >= kTreeKindCount) return false;
    const qvVector up(0, 0, 1);
    out.trunk[0] = centre;
    // The lean of each step is j times the sway and adds to the steps before it, so the points
    // stand 1, 3 and 6 times (f1, f2) off the base and the trunk bends instead of tilting.
    for (int j = 1; j < 4; ++j)
        out.trunk[j] = out.trunk[j - 1] + up * (size / 3) + qvVector(j * f1, j * f2, 0);
    const LeafAxisShape& s = kLeafAxes[kind];
    const float c = s.length * size;
    const float a1 = s.firstLean * f1, a2 = s.firstLean * f2;
    const float b1 = s.stepLean * f1, b2 = s.stepLean * f2;
    out.leaf[0] = centre + up * (s.start * size) + qvVector(a1, a2, 0);
    for (int j = 1; j < 4; ++j)
        out.leaf[j] = out.leaf[j - 1] + up * (c / 3) + qvVector(a1 + j * b1, a2 + j * b2, 0);
    // This is the rise of a segment without its lean, so it stays the same while the tree sways.
    out.leafSegment = c / 3;
    return true;
}

const TreeKindLook* treeKindLook(int kind) {
    return kind >= 0 && kind < kTreeKindCount ? &kLooks[kind] : nullptr;
}
