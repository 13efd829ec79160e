// The terrain's level of detail: the first refinement, split and merge
// priorities, forced splits at the deepest level, the step's choice between
// splitting and merging, vertex morphs, and the mesh handed to drawing.
#include "terrain/terrain_greed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/clock.h"
#include "terrain_test_support.h"

namespace {

using terrain_test::HeightFiles;

// Gives each test its own level-of-detail core, built over the sample hills on 3000 by 3000 units.
// Leaves are looked up by grid position, not held, because a split replaces the leaf it works on,
// so a test that splits in a loop must ask leafAt() again each time round.
class TerrainGreedTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Morphs run on platform time, so the virtual clock lets a test step them by exact
        // milliseconds.
        platform::setVirtualClock(true);
        files = std::make_unique<HeightFiles>(testkit::terrainHills);
        core = std::make_unique<TerrainGreed>(files->files(), kTerrainFileCount);
        core->build(terrain_test::kOrigin, 3000, 3000);
    }
    void TearDown() override { platform::setVirtualClock(false); }

    // The leaf holding grid point (i, j) strictly inside, found from the
    // cells' roots.
    TerrainTriangle* leafAt(float i, float j) {
        for (int c = 0; c < core->forest().rootCount(); ++c) {
            LodTreeNode* n = core->forest().root(c);
            for (LodTreeNode* child : {n->left, n->right})
                if (child && contains(child, i, j)) return descend(child, i, j);
        }
        // Null means the point lies in a cut cell, outside the grid or exactly on an edge; callers
        // that scatter points must check for it.
        return nullptr;
    }
    // An inner node has no triangle of its own, so its area is the union of the leaves below it. A
    // point on an edge belongs to neither neighbour, hence test points such as (384.3, 300.6):
    // their fractions keep them off straight and 45-degree lines through whole grid points.
    static bool contains(const LodTreeNode* n, float i, float j) {
        const TerrainTriangle* t = n->triangle;
        if (!t) return contains(n->left, i, j) || contains(n->right, i, j);
        // The cross product's sign says on which side of the edge a to b the point lies. For a =
        // (0, 0), b = (256, 0) and the point (10, 5) it is 256 * 5 - 0 * 10 = 1280, positive. The
        // cast precedes the subtraction so that a difference below zero stays negative even with
        // unsigned coordinates.
        auto side = [&](const TerrainVertexHandle* a, const TerrainVertexHandle* b) {
            return (float(b->i) - a->i) * (j - a->j) - (float(b->j) - a->j) * (i - a->i);
        };
        const float s0 = side(t->v[0], t->v[1]), s1 = side(t->v[1], t->v[2]), s2 = side(t->v[2], t->v[0]);
        // Both windings occur, so all three signs need only agree; a zero is a point on an edge
        // and is refused.
        return (s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0);
    }
    // Requires contains(n, i, j) to be true already: when the left half does not hold the point,
    // the right one is taken without a test.
    static TerrainTriangle* descend(LodTreeNode* n, float i, float j) {
        while (!n->triangle) n = contains(n->left, i, j) ? n->left : n->right;
        return n->triangle;
    }
    // One grid step is 3.90625 units, so a cell of 256 steps is 1000 units wide and three cells
    // make up the 3000 given to build().
    qvVector worldAt(float i, float j, float z = 480) const {
        return qvVector(core->mesh().worldX(0) + i * 3.90625f, core->mesh().worldY(0) + j * 3.90625f, z);
    }
    // Compares by grid point and not by slot, since merging moves vertices between slots. The
    // set's sorted order is also what std::includes needs.
    std::set<std::pair<uint32_t, uint32_t>> vertexPoints() const {
        std::set<std::pair<uint32_t, uint32_t>> points;
        for (uint32_t s = 0; s < core->forest().vertexCount(); ++s)
            points.insert({core->forest().vertex(s)->i, core->forest().vertex(s)->j});
        return points;
    }

    // Declared before core, so it is destroyed after it.
    std::unique_ptr<HeightFiles> files;
    std::unique_ptr<TerrainGreed> core;
};

TEST_F(TerrainGreedTest, BuildCoversSevenCellsAndRefinesToTheBudget) {
    const LodForest& f = core->forest();
    EXPECT_GE(f.triangleCount(), kTerrainLod.triangleBudget);
    // Forced splits can carry the count past the budget; the allowance is two triangles for each
    // level.
    EXPECT_LE(f.triangleCount(), kTerrainLod.triangleBudget + 2 * kTerrainLod.maxLevel);
    EXPECT_EQ(auditLodForest(f, terrain_test::terrainAudit()), "");
    for (const TerrainTriangle* t = f.firstTriangle(); t; t = f.nextTriangle(t)) {
        // The centroid decides the cell, because corners on a border such as (256, 256) are shared
        // with neighbouring cells.
        const float ci = (t->v[0]->i + t->v[1]->i + t->v[2]->i) / 3.0f;
        const float cj = (t->v[0]->j + t->v[1]->j + t->v[2]->j) / 3.0f;
        ASSERT_FALSE(ci < 256 && cj < 256) << "a triangle in the cell at (0, 0)";
        ASSERT_FALSE(ci > 512 && cj > 512) << "a triangle in the cell at (512, 512)";
    }
    // Cut cells keep their place among the roots but have missing children, which is why leafAt()
    // tests for null.
    EXPECT_EQ(f.root(0)->left, nullptr);
    EXPECT_EQ(f.root(8)->right, nullptr);
    EXPECT_TRUE(core->refineFlag);
    EXPECT_TRUE(core->reprioritiseFlag);
}

TEST_F(TerrainGreedTest, SplitPrioritiesByDistanceWedgeLevelAndError) {
    // The camera at grid (384, 384) looking along +y.
    core->setView(worldAt(384, 384), unitY, unitZ);
    const qvVector p = worldAt(384, 384);
    auto triangle = [&](float dx, float dy, float r, uint32_t level, float error) {
        TerrainTriangle t;
        t.cx = p.x + dx;
        t.cy = p.y + dy;
        t.radius = r;
        t.level = level;
        t.error = error;
        return t;
    };
    // Distances run from the camera to the circle's edge: at (0, 300) with radius 10 that is 290,
    // so the coarse case gives 10 / 291. At (700, 500) it is about 850, and the error of 5 is
    // halved to 2.5 before the division, giving about 0.0029.
    struct Case {
        TerrainTriangle t;
        float expected;
        const char* what;
    } cases[] = {
        {triangle(0, 100, 10, 12, 5), 0, "the deepest level"},
        {triangle(0, 1600, 10, 9, 5), 0, "farther than 1500"},
        {triangle(0, 40, 10, 9, 5), 1000, "nearer than 50"},
        {triangle(3, 3, 10, 9, 5), 1000, "the camera inside the circle"},
        {triangle(0, -300, 10, 9, 5), 0, "behind, outside the outer wedge"},
        {triangle(0, 300, 10, 7, 5), 10 / (290.0f + 1), "coarse levels by distance alone"},
        {triangle(700, 500, 10, 9, 5), 0.5f * 5 / (std::hypot(700.0f, 500.0f) - 10),
         "far and outside the inner wedge"},
        {triangle(200, 300, 10, 9, 5), 5 / (std::hypot(200.0f, 300.0f) - 10),
         "near, outside the inner wedge"},
        {triangle(0, 800, 10, 9, 5), 5 / 790.0f, "far, inside the inner wedge"},
    };
    for (Case& c : cases) EXPECT_FLOAT_EQ(core->splitPriority(c.t), c.expected) << c.what;

    auto half = [&](float dx, float dy, float r, uint32_t level) {
        TerrainTriangleInfo h;
        h.cx = p.x + dx;
        h.cy = p.y + dy;
        h.radius = r;
        h.level = level;
        return h;
    };
    // The lowest key merges first, so 1000 holds on to detail near the camera. Out of view the key
    // is tiny but still falls with distance, about 6.3e-9 at 1590. At (300, 200) the distance is
    // about 351, under 500, so the wedge does not halve the 0.05.
    struct HalfCase {
        TerrainTriangleInfo h;
        float expected;
        const char* what;
    } halves[] = {
        {half(3, 3, 10, 9), 1000, "the camera inside"},
        {half(0, 1600, 10, 9), 0.00001f / 1590, "beyond 1500: merged before anything in view"},
        {half(0, 45, 10, 9), 1000, "nearer than 50"},
        {half(0, -300, 10, 9), 0.00001f / 290, "outside the outer wedge"},
        {half(0, 300, 10, 7), 10 / 291.0f, "coarse"},
        {half(300, 200, 10, 9), 0.05f, "nearer than 500"},
        {half(0, 800, 10, 9), 0.05f, "inside the inner wedge"},
        {half(700, 500, 10, 9), 0.025f, "far and outside the inner wedge"},
    };
    for (HalfCase& c : halves) EXPECT_FLOAT_EQ(core->halfMergePriority(c.h), c.expected) << c.what;
}

TEST_F(TerrainGreedTest, DeepestTriangleIsReKeyedToZeroAndGoesBehindTheOtherZeros) {
    core->setView(worldAt(384, 300), unitY, unitZ);
    LodForest& f = core->forest();
    TerrainTriangle* t = leafAt(384.3f, 300.6f);
    ASSERT_NE(t, nullptr);
    while (t->level < kTerrainLod.maxLevel) {
        f.forcedSplit(t);
        t = leafAt(384.3f, 300.6f);
    }
    EXPECT_EQ(auditLodForest(f, terrain_test::terrainAudit()), "");
    // A key of 7 makes the re-keying visible; the leaf might otherwise be at 0 already.
    f.splitQueue().rekey(t, 7.0f);
    const uint32_t before = f.triangleCount();
    f.forcedSplit(t);
    EXPECT_EQ(f.triangleCount(), before);
    EXPECT_EQ(t->key, 0.0f);
    const PriorityNode* last = f.splitQueue().insertionHead()->prev;
    // Compares the node itself, since a key of 0 alone would not show that it went behind its
    // equals.
    EXPECT_EQ(last, t);
}

TEST_F(TerrainGreedTest, StepWithAnEmptyMergeQueueDoesNothing) {
    // With everything merged no diamond is left, so step() has nothing to weigh a split against,
    // although the count is far under the budget.
    core->mergeAll();
    const auto leaves = terrain_test::leafSet(core->forest());
    core->setView(worldAt(384, 300), unitY, unitZ);
    core->reprioritise();
    EXPECT_EQ(core->step(), 0);
    EXPECT_EQ(terrain_test::leafSet(core->forest()), leaves);
}

TEST_F(TerrainGreedTest, StepOverTheBudgetOnlyMerges) {
    LodForest& f = core->forest();
    core->setView(worldAt(384, 300), unitY, unitZ);
    core->reprioritise();
    // Well over the budget by splitting near the camera.
    for (int k = 0; k < 100000 && f.triangleCount() < kTerrainLod.triangleBudget + 200; ++k) {
        // The multipliers scatter the points repeatably: k = 5 gives (335.3, 415.6). After 150
        // values of k the same points return, and each visit splits the leaf there one level
        // deeper.
        TerrainTriangle* t =
            leafAt(300.3f + static_cast<float>((k * 37) % 150), 300.6f + static_cast<float>((k * 53) % 150));
        // A leaf at the deepest level would only be re-keyed, adding no triangles.
        if (t && t->level < kTerrainLod.maxLevel) f.forcedSplit(t);
    }
    ASSERT_GE(f.triangleCount(), kTerrainLod.triangleBudget + 200);
    const auto before = vertexPoints();
    const uint32_t count = f.triangleCount();
    core->refineFlag = true;
    // The camera moves on: the splits it left behind are worth less.
    core->setView(worldAt(200, 600), unitX, unitZ);
    // The queues must hold keys for the new view before step() compares them.
    for (int k = 0; k < 20; ++k) core->reprioritise();
    core->step();
    const auto after = vertexPoints();
    EXPECT_LT(f.triangleCount(), count);
    // Every split adds a middle vertex, so a subset of the old points shows that none took place;
    // the count alone could hide a split behind several merges.
    EXPECT_TRUE(std::includes(before.begin(), before.end(), after.begin(), after.end()))
        << "a vertex was added";
    EXPECT_EQ(auditLodForest(f, terrain_test::terrainAudit()), "");
}

TEST_F(TerrainGreedTest, StepMergesWhenTheBestSplitIsBelowTheLeastWorthSplitting) {
    LodForest& f = core->forest();
    // Far from everything, every split priority is 0; one leaf at 0.0001.
    core->setView(qvVector(-20000, -20000, 480), unitY, unitZ);
    for (int k = 0; k < 20; ++k) core->reprioritise();
    TerrainTriangle* chosen = f.firstTriangle();
    f.splitQueue().rekey(chosen, 0.0001f);
    // By comparing keys alone a split would win here, so the merge that follows must come from the
    // limit on splits worth making.
    ASSERT_GT(f.bestTriangle()->key, f.lowestDiamond()->key);
    const auto before = vertexPoints();
    const uint32_t count = f.triangleCount();
    core->step();
    const auto after = vertexPoints();
    EXPECT_LT(f.triangleCount(), count);
    EXPECT_TRUE(std::includes(before.begin(), before.end(), after.begin(), after.end()));
}

TEST_F(TerrainGreedTest, MorphsSlideNewVerticesToTheirPlaceInTime) {
    EXPECT_EQ(terrainMorphDuration(8), 5u);
    EXPECT_EQ(terrainMorphDuration(9), 100u);
    EXPECT_EQ(terrainMorphDuration(10), 100u);
    EXPECT_EQ(terrainMorphDuration(11), 250u);
    EXPECT_EQ(terrainMorphDuration(12), 250u);

    core->setView(worldAt(384, 300), unitY, unitZ);
    core->update();
    // With both flags off, update() only advances morphs, leaving the forced split below as the
    // sole change.
    core->refineFlag = core->reprioritiseFlag = false;  // nothing else moves
    LodForest& f = core->forest();
    // Split a level-8 leaf: its middle vertex slides for 100 ms.
    TerrainTriangle* t = leafAt(384.3f, 300.6f);
    while (t->level < 8) {
        f.forcedSplit(t);
        t = leafAt(384.3f, 300.6f);
    }
    // Each pass advances 300 ms, longer than the longest morph of 250, so the edge's ends are at
    // rest when the new vertex starts between them.
    while (core->morphCount()) {  // let earlier morphs end
        platform::advanceVirtualClock(300'000'000);
        core->update();
    }
    // Copied by value because the split replaces t. Corners 0 and 2 are the ends of the edge it
    // halves.
    const TerrainVertexHandle a = *t->v[0], b = *t->v[2];
    f.forcedSplit(t);
    const uint32_t mi = (a.i + b.i) / 2, mj = (a.j + b.j) / 2;
    // The vertex count serves as "not found", being one past the last valid slot.
    uint32_t slot = f.vertexCount();
    for (uint32_t s = 0; s < f.vertexCount(); ++s)
        if (f.vertex(s)->i == mi && f.vertex(s)->j == mj) slot = s;
    ASSERT_LT(slot, f.vertexCount());
    const TerrainMorph* m = core->morphAt(slot);
    ASSERT_NE(m, nullptr);
    // The duration is that of level 9, the level of the new halves, not of the level-8 leaf that
    // was split.
    EXPECT_EQ(m->duration, 100u);
    // The slide begins at the middle of the old straight edge, so the surface does not jump when
    // the split happens.
    const float start = (core->mesh().heightAtIndex(a.i, a.j) + core->mesh().heightAtIndex(b.i, b.j)) / 2;
    const float target = core->mesh().heightAtIndex(mi, mj);
    // If the two heights were equal, the checks below would pass without any movement.
    ASSERT_GT(std::fabs(target - start), 0.01f);

    core->update();
    EXPECT_NEAR(core->vertexBuffer()[slot].z, start, 1e-4);
    platform::advanceVirtualClock(50'000'000);
    core->update();
    EXPECT_NEAR(core->vertexBuffer()[slot].z, (start + target) / 2, 1e-3);
    platform::advanceVirtualClock(50'000'000);
    core->update();
    EXPECT_NEAR(core->vertexBuffer()[slot].z, target, 1e-4);
    EXPECT_NE(core->morphAt(slot), nullptr);  // exactly its duration: still sliding
    // At 101 ms the time exceeds the duration: the morph is dropped and the height equals the
    // target exactly, not just within a tolerance.
    platform::advanceVirtualClock(1'000'000);
    core->update();
    EXPECT_EQ(core->vertexBuffer()[slot].z, target);
    EXPECT_EQ(core->morphAt(slot), nullptr);
    EXPECT_EQ(terrain_test::meshMatchesForest(*core), "");
}

TEST_F(TerrainGreedTest, MergesMoveTheLastVertexIntoFreedSlotsAndTheMeshStillDraws) {
    core->setView(worldAt(384, 300), unitY, unitZ);
    for (int frame = 0; frame < 30; ++frame) {
        core->update();
        platform::advanceVirtualClock(300'000'000);
    }
    ASSERT_EQ(terrain_test::meshMatchesForest(*core), "");
    // Merging everything frees slots all over the table.
    core->mergeAll();
    // Merging leaves vertices that no triangle uses; they must go before the table is counted and
    // compared with the mesh.
    core->dropUnusedVertices();
    core->update();
    EXPECT_EQ(auditLodForest(core->forest(), terrain_test::terrainAudit(true)), "");
    EXPECT_EQ(terrain_test::meshMatchesForest(*core), "");
    // Three cells a side have 4 * 4 = 16 corners, and (0, 0) and (768, 768) touch only cut cells.
    EXPECT_EQ(core->forest().vertexCount(), 16u - 2u);  // the grid's corners less the two only cut cells used
}

TEST_F(TerrainGreedTest, TextureWindowMovesRewriteEveryVertexAndMorphTarget) {
    core->setView(worldAt(384, 300), unitY, unitZ);
    core->update();
    // Moves the camera 100 grid steps, about 391 units, to shift the texture window under vertices
    // already written.
    core->setView(worldAt(384, 400), unitY, unitZ);
    core->refineFlag = core->reprioritiseFlag = true;
    for (int k = 0; k < 3; ++k) core->update();
    const TerrainMesh& mesh = core->mesh();
    for (uint32_t s = 0; s < core->forest().vertexCount(); ++s) {
        const TerrainVertexHandle* v = core->forest().vertex(s);
        TerrainMeshVertex expected;
        mesh.setTextureCoordinates(expected, v->i, v->j);
        ASSERT_FLOAT_EQ(core->vertexBuffer()[s].ua, expected.ua);
        ASSERT_FLOAT_EQ(core->vertexBuffer()[s].vb, expected.vb);
        // A sliding vertex has a second set of coordinates in its morph's target, which must
        // follow the window as well.
        if (const TerrainMorph* m = core->morphAt(s)) {
            ASSERT_FLOAT_EQ(m->target.va, expected.va);
        }
    }
}

}  // namespace
