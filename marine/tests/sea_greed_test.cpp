// The sea's level-of-detail core: the land cut, the refinement to the
// budget, the sea's priorities, forced splits at the border and at the
// deepest level, and the mesh each frame emits.
#include "marine/sea_greed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "marine/lod_audit.h"
#include "platform/clock.h"

namespace {

// Builds the sea's triangle forest over one fixed area and checks its shape, priorities and
// emitted mesh without drawing anything. A SeaGreed owns the mesh object, which supplies the
// budget and the priorities and receives the vertices and triangles of each update. The tests put
// a recording mesh in that place and keep a pointer to it. A budget of 0 leaves the forest as the
// land cut made it, a plain start for splitting and merging by hand. After such changes an audit
// checks the forest, told which edges may lack a neighbour.
const qvVector kSeaCentre(-400, 3500, 0);
constexpr float kSeaLengthX = 4500, kSeaLengthY = 2000;

// The sea's rules with a budget of its own, keeping the mesh it is given.
class RecordingSea : public SeaMesh {
public:
    explicit RecordingSea(uint32_t budget = kSeaTriangleBudget)
        : SeaMesh(kSeaCentre, kSeaLengthX, kSeaLengthY), budget_(budget) {}
    uint32_t triangleBudget() const override { return budget_; }
    // Clearing here makes the two vectors hold the latest frame only, so their sizes can be
    // compared with the forest's counts.
    void beginMesh() override {
        vertices.clear();
        triangles.clear();
    }
    void addVertex(const LodVertex& v) override { vertices.push_back({v.i, v.j}); }
    void addTriangle(uint16_t i0, uint16_t i1, uint16_t i2, const SeaTriangle& t) override {
        Emitted e{{i0, i1, i2}, {}};
        // The corners' grid places are stored beside the indices, so a test can check later that
        // each index leads to the right vertex.
        for (int k = 0; k < 3; ++k) e.corners[k] = {t.v[k]->i, t.v[k]->j};
        triangles.push_back(e);
    }

    struct Point {
        uint32_t i, j;
    };
    struct Emitted {
        uint16_t index[3];
        Point corners[3];
    };
    std::vector<Point> vertices;
    std::vector<Emitted> triangles;

private:
    uint32_t budget_;
};

// A built sea and its recording mesh. The greed owns the mesh, so the plain pointer is good only
// as long as the greed lives.
struct Sea {
    explicit Sea(uint32_t budget = kSeaTriangleBudget) {
        auto owned = std::make_unique<RecordingSea>(budget);
        // Taken before the move below, which leaves owned null.
        mesh = owned.get();
        greed = std::make_unique<SeaGreed>(std::move(owned));
        greed->build(kSeaCentre, kSeaLengthX, kSeaLengthY);
    }
    RecordingSea* mesh;
    std::unique_ptr<SeaGreed> greed;
};

// Vertices hold grid steps while isWater takes world coordinates, so the place is converted first.
bool waterPoint(const SeaGrid& g, uint32_t i, uint32_t j) {
    return SeaGreed::isWater(g.worldX(i), g.worldY(j));
}

// An edge without a neighbour lies on the area's border or along the land.
LodAuditOptions seaAudit(const SeaGrid& g, bool everyVertexUsed) {
    LodAuditOptions o;
    const uint32_t maxI = g.nx * kSeaCellSteps, maxJ = g.ny * kSeaCellSteps;
    // Captures by value, the grid included, because the options are used after this function has
    // returned.
    o.borderEdge = [=](uint32_t ai, uint32_t aj, uint32_t bi, uint32_t bj) {
        // Both ends must lie on the same border: an edge from one border to another cuts across a
        // corner and needs its neighbour.
        if ((ai == 0 && bi == 0) || (ai == maxI && bi == maxI) || (aj == 0 && bj == 0) ||
            (aj == maxJ && bj == maxJ))
            return true;
        // Within a few of the finest steps of the land.
        auto nearLand = [&](uint32_t i, uint32_t j) {
            // With steps of 3.90625 the margin is 31.25 units, so the land's edge counts up to x =
            // -1668.75 and y = 3781.25.
            return g.worldX(i) <= -1700.0f + 8 * g.stepX && g.worldY(j) <= 3750.0f + 8 * g.stepY;
        };
        return nearLand(ai, aj) && nearLand(bi, bj);
    };
    o.everyVertexUsed = everyVertexUsed;
    return o;
}

TEST(SeaGreedTest, GridHasNineByFourCellsOfHalfAThousand) {
    SeaGrid g(kSeaCentre, kSeaLengthX, kSeaLengthY);
    EXPECT_EQ(g.nx, 9);
    EXPECT_EQ(g.ny, 4);
    EXPECT_FLOAT_EQ(g.stepX, 3.90625f);
    EXPECT_FLOAT_EQ(g.stepY, 3.90625f);
    // The grid starts half a length from the centre: -400 - 2250 = -2650 in x, and its far side in
    // y is 3500 + 1000 = 4500.
    EXPECT_FLOAT_EQ(g.worldX(0), -2650);
    EXPECT_FLOAT_EQ(g.worldY(4 * 128), 4500);
}

TEST(SeaGreedTest, LandCutKeepsOnlyWaterWithTheCoastAtLevelTen) {
    Sea sea(0);  // no refinement after the cut
    const LodForest& f = sea.greed->forest();
    const SeaGrid& g = sea.greed->grid();
    uint32_t deepest = 0;
    // The 36 cells have two root triangles each, 72 in all; those that the coast crosses are
    // split, and those on land are gone.
    int roots = 0;
    for (const SeaTriangle* t = f.firstTriangle(); t; t = f.nextTriangle(t)) {
        for (const LodVertex* v : t->v) ASSERT_TRUE(waterPoint(g, v->i, v->j)) << v->i << "," << v->j;
        deepest = std::max(deepest, t->level);
        roots += t->level == 0;
    }
    EXPECT_EQ(deepest, kSeaCoastLevel + 1);
    // The open sea is merged back to the cells' own triangles.
    EXPECT_GT(roots, 40);
    EXPECT_EQ(f.diamondCount(), 0u);
    EXPECT_EQ(auditLodForest(f, seaAudit(g, true)), "");
    // Land lies in the corner below x = -1700 and y = 3750: cells wholly
    // inside it have no triangle.
    EXPECT_EQ(f.root(0)->left, nullptr);
    EXPECT_EQ(f.root(0)->right, nullptr);
}

TEST(SeaGreedTest, BuildRefinesToTheBudgetOverWater) {
    Sea sea;
    const LodForest& f = sea.greed->forest();
    EXPECT_GE(f.triangleCount(), kSeaTriangleBudget);
    // Splitting one triangle may force coarser neighbours to split first, level by level, each
    // time adding at most two triangles. The last split can therefore pass the budget by this
    // much.
    EXPECT_LE(f.triangleCount(), kSeaTriangleBudget + 2 * kSeaMaxLevel);
    for (const SeaTriangle* t = f.firstTriangle(); t; t = f.nextTriangle(t))
        for (const LodVertex* v : t->v) ASSERT_TRUE(waterPoint(sea.greed->grid(), v->i, v->j));
    EXPECT_EQ(auditLodForest(f, seaAudit(sea.greed->grid(), false)), "");
    EXPECT_TRUE(sea.greed->refineFlag);
    EXPECT_TRUE(sea.greed->reprioritiseFlag);
}

TEST(SeaGreedTest, PrioritiesFavourTheViewConeAndNearness) {
    RecordingSea mesh;
    const SeaGrid& g = mesh.grid();
    // Looking along +x from world (-400, 3500), 10 above the water.
    mesh.setView(qvVector(g.worldX(576), g.worldY(256), 10), qvVector(2, 0, 0));
    auto vertex = [](uint32_t i, uint32_t j) {
        LodVertex v;
        v.i = i;
        v.j = j;
        return v;
    };
    // The camera stands at i = 576 and looks towards rising i, so 640 to 704 lies ahead of it and
    // 448 to 512 behind.
    LodVertex ahead[3] = {vertex(640, 256), vertex(704, 256), vertex(704, 320)};
    LodVertex behind[3] = {vertex(448, 256), vertex(512, 256), vertex(512, 320)};
    SeaTriangle t;
    t.level = 3;
    // The distance is taken flat on the water, without the camera's height of 10. For the triangle
    // ahead it is about 425 units, so its priority is about 1 / 426.
    auto centroidDistance = [&](const LodVertex* v) {
        const float cx = (g.worldX(v[0].i) + g.worldX(v[1].i) + g.worldX(v[2].i)) / 3;
        const float cy = (g.worldY(v[0].j) + g.worldY(v[1].j) + g.worldY(v[2].j)) / 3;
        return std::hypot(cx - g.worldX(576), cy - g.worldY(256));
    };
    EXPECT_FLOAT_EQ(mesh.trianglePriority(ahead[0], ahead[1], ahead[2], t),
                    1 / (1 + centroidDistance(ahead)));
    // Behind the view a triangle gets zero, which puts it at the tail of the split queue.
    EXPECT_EQ(mesh.trianglePriority(behind[0], behind[1], behind[2], t), 0);
    t.level = kSeaMaxLevel;
    EXPECT_EQ(mesh.trianglePriority(ahead[0], ahead[1], ahead[2], t), 0);

    LodVertex* a[3] = {&ahead[0], &ahead[1], &ahead[2]};
    LodVertex* b[3] = {&behind[0], &behind[1], &behind[2]};
    // A diamond behind the view keeps a thousandth of its nearness and not zero. The merge queue
    // takes the lowest key first, so such diamonds merge before those in view.
    EXPECT_FLOAT_EQ(mesh.diamondPriority(b, nullptr), 0.001f / (1 + centroidDistance(behind)));
    // One half in view is enough to give the diamond the full key, although the half behind is
    // nearer to the camera.
    EXPECT_FLOAT_EQ(mesh.diamondPriority(b, a), 1 / (1 + centroidDistance(ahead)));
    // A zero direction keeps the last one.
    mesh.setView(qvVector(g.worldX(576), g.worldY(256), 10), qvVector(0, 0, 0));
    EXPECT_EQ(mesh.trianglePriority(behind[0], behind[1], behind[2], t), 0);
}

// The leaf of the open sea, away from the land, with a leg on the area's
// border at y = 0.
SeaTriangle* borderLeaf(const LodForest& f, const SeaGrid& g) {
    for (SeaTriangle* t = f.firstTriangle(); t; t = f.nextTriangle(t)) {
        // The land ends at x = -1700, so leaves from x = 0 on are well clear of the coast's finer
        // triangles.
        if (g.worldX(t->v[1]->i) < 0) continue;
        // The legs run from v[1] to v[0] and to v[2]; the base between v[0] and v[2] is not tried.
        for (int e = 0; e < 2; ++e) {
            const LodVertex* p = t->v[1];
            const LodVertex* q = t->v[e == 0 ? 0 : 2];
            if (p->j == 0 && q->j == 0) return t;
        }
    }
    return nullptr;
}

TEST(SeaGreedTest, SplitAtTheBorderGivesAOneSidedDiamond) {
    Sea sea(0);
    LodForest& f = sea.greed->forest();
    SeaTriangle* root = borderLeaf(f, sea.greed->grid());
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->level, 0u);
    f.forcedSplit(root);
    // Of the children, the one whose base was the border leg splits alone.
    SeaTriangle* lone = nullptr;
    for (SeaTriangle* t = f.firstTriangle(); t; t = f.nextTriangle(t))
        if (t->level == 1 && !t->base) lone = t;
    ASSERT_NE(lone, nullptr);
    const uint32_t before = f.triangleCount();
    // Kept before the split, since the children are reached through the tree node afterwards.
    SeaTreeNode* node = lone->node;
    f.forcedSplit(lone);
    // With no neighbour across the base one triangle becomes two, a gain of 1; a split on both
    // sides turns two into four.
    EXPECT_EQ(f.triangleCount(), before + 1);
    ASSERT_NE(node->left, nullptr);
    const SeaDiamond* d = node->left->triangle->diamond;
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->halves, 1);
    EXPECT_EQ(auditLodForest(f, seaAudit(sea.greed->grid(), true)), "");
    // Merging it restores the lone triangle's place.
    f.mergeDiamond(const_cast<SeaDiamond*>(d));
    EXPECT_EQ(f.triangleCount(), before);
    EXPECT_EQ(auditLodForest(f, seaAudit(sea.greed->grid(), true)), "");
}

TEST(SeaGreedTest, DeepestTriangleIsNeverSplitOnlyRekeyedToZero) {
    Sea sea(0);
    LodForest& f = sea.greed->forest();
    SeaTriangle* t = borderLeaf(f, sea.greed->grid());
    ASSERT_NE(t, nullptr);
    // Split down at one place until the deepest level.
    while (t->level < kSeaMaxLevel) {
        SeaTreeNode* node = t->node;
        f.forcedSplit(t);
        // Each turn goes one level down, so the loop ends at the deepest level.
        t = node->left->triangle;
    }
    t->key = 0.5f;
    // Gives the triangle a key above zero, so the zero found below must come from the refused
    // split.
    f.splitQueue().rekey(t, 0.5f);
    const uint32_t before = f.triangleCount();
    f.forcedSplit(t);
    EXPECT_EQ(f.triangleCount(), before);
    EXPECT_EQ(t->key, 0);
    EXPECT_EQ(auditLodForest(f, seaAudit(sea.greed->grid(), true)), "");
}

TEST(SeaGreedTest, EachFrameEmitsTheForestsVerticesAndTriangles) {
    // With the virtual clock time moves by the fixed step given after each update, not by the
    // speed of the machine.
    platform::setVirtualClock(true);
    Sea sea;
    const SeaGrid& g = sea.greed->grid();
    bool merged = false;
    for (int frame = 0; frame < 40; ++frame) {
        // The camera crosses the sea, turning as it goes.
        const float a = 0.15f * static_cast<float>(frame);
        // Over the 40 frames x goes from -600 to 570 while the view turns by 5.85 radians, nearly
        // a full circle. At y = 3900 the path stays north of the land.
        const qvVector at(-600.0f + 30.0f * static_cast<float>(frame), 3900.0f, 12.0f);
        sea.greed->setView(at, qvVector(std::cos(a), std::sin(a), 0));
        const uint32_t diamondsBefore = sea.greed->forest().diamondCount();
        ASSERT_EQ(sea.greed->update(), 1);
        platform::advanceVirtualClock(33'000'000);
        merged = merged || sea.greed->forest().diamondCount() < diamondsBefore;
        const LodForest& f = sea.greed->forest();
        ASSERT_EQ(sea.mesh->vertices.size(), f.vertexCount());
        ASSERT_EQ(sea.mesh->triangles.size(), f.triangleCount());
        for (const auto& t : sea.mesh->triangles)
            for (int k = 0; k < 3; ++k) {
                // Must stop the test on failure, because the next checks use the index to read the
                // vector.
                ASSERT_LT(t.index[k], sea.mesh->vertices.size());
                EXPECT_EQ(sea.mesh->vertices[t.index[k]].i, t.corners[k].i);
                EXPECT_EQ(sea.mesh->vertices[t.index[k]].j, t.corners[k].j);
            }
        ASSERT_EQ(auditLodForest(f, seaAudit(g, false)), "") << "frame " << frame;
        // Leaves room for one frame's refinement steps, each with up to two new triangles per
        // level.
        ASSERT_LE(f.triangleCount(), kSeaTriangleBudget + kSeaRefineSteps * 2 * kSeaMaxLevel);
    }
    EXPECT_TRUE(merged);
    platform::setVirtualClock(false);
}

}  // namespace
