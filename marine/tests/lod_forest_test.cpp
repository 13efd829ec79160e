// The triangle forest under simple rules: refining and merging back to the
// roots, and a hole cut beside a parent that must not merge away a vertex
// its neighbours still use.
#include "marine/lod_forest.h"

#include <gtest/gtest.h>

#include <utility>

#include "marine/lod_audit.h"

namespace {

// Split the coarsest and nearest to grid (0, 0) first; merge the finest first.
class SimpleRules : public LodRules {
public:
    void measure(LodTriangle&) override {}
    void measure(LodTriangleInfo&) override {}
    float splitPriority(const LodTriangle& t) override {
        return 100.0f - t.level - 0.001f * static_cast<float>(t.v[1]->i + t.v[1]->j);
    }
    float mergePriority(const LodDiamond& d) override { return 1.0f / (1 + d.half[0].level); }
    void vertexAdded(const LodVertex&, const LodVertex*, const LodVertex*, uint32_t) override { ++added; }
    void vertexRemoved(uint16_t) override { ++removed; }
    void vertexMoved(uint16_t, uint16_t) override {}
    int added = 0, removed = 0;
};

LodSettings simpleSettings(uint32_t budget) {
    return LodSettings{
        10,
        budget,
        2000,
        40,
        kTerrainSplitQueue,
        kTerrainMergeQueue,
        RootLayout::EvenAntiDiagonal,
        LodPlaces{{"t", 1}, {"t", 2}, {"t", 3}, {"t", 4}, {"t", 5}, {"t", 6}, {"t", 7}, {"t", 8}}};
}

TEST(LodForestTest, RefinesToTheBudgetAndMergesBackToTheRoots) {
    SimpleRules rules;
    LodForest forest(simpleSettings(300), rules);
    forest.buildGrid(3, 2, 64);
    forest.checkLinks();
    EXPECT_EQ(forest.triangleCount(), 12u);
    EXPECT_EQ(forest.vertexCount(), 12u);
    forest.refineFully(1000);
    EXPECT_GE(forest.triangleCount(), 300u);
    EXPECT_GT(forest.diamondCount(), 0u);
    EXPECT_EQ(auditLodForest(forest, {}), "");
    forest.mergeAll();
    EXPECT_EQ(forest.triangleCount(), 12u);
    EXPECT_EQ(forest.diamondCount(), 0u);
    EXPECT_EQ(forest.vertexCount(), 12u);
    EXPECT_EQ(rules.added - rules.removed, 12);
    EXPECT_EQ(auditLodForest(forest, {}), "");
}

TEST(LodForestTest, AHoleBesideALoneParentDoesNotMergeAwayAVertexInUse) {
    SimpleRules rules;
    LodForest forest(simpleSettings(0), rules);
    forest.buildGrid(1, 1, 16);
    LodTreeNode* root = forest.root(0);
    LodTreeNode* r = root->left;   // ((16,0), (0,0), (0,16))
    LodTreeNode* q = root->right;  // ((0,16), (16,16), (16,0))
    forest.forcedSplit(r->triangle);
    // q's children: the one along the border x = 16 and the other one.
    LodTriangle* border = q->left->triangle;
    LodTriangle* other = q->right->triangle;
    if (!(border->v[0]->i == 16 && border->v[0]->j == 0)) std::swap(border, other);
    // Split the border one, then cut away the other one and the grandchild
    // that shares an edge with r's children (the one with corner (16, 0)).
    LodTreeNode* borderNode = border->node;
    forest.forcedSplit(border);
    forest.removeTriangle(other);
    LodTriangle* touching = nullptr;
    for (LodTreeNode* n : {borderNode->left, borderNode->right})
        for (const LodVertex* v : n->triangle->v)
            if (v->i == 16 && v->j == 0) touching = n->triangle;
    ASSERT_NE(touching, nullptr);
    forest.removeTriangle(touching);
    ASSERT_EQ(auditLodForest(forest, {}), "");

    // r's children look like a lone parent's, but their middle vertex
    // (8, 8) is still a corner of the remaining grandchild.
    for (LodTreeNode* n : {r->left, r->right}) forest.tryDiamondAbove(n->triangle);
    EXPECT_EQ(r->left->triangle->diamond, nullptr);
    forest.mergeAll();
    EXPECT_EQ(auditLodForest(forest, {}), "");
}

}  // namespace
