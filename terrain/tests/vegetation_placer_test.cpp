// The vegetation placer on real ground: the density settings turned into
// grids, the lists made once, bushes on low ground and trees above, each in
// the list of its band and kind, the first ten trees near the camera given
// collision nodes under the room, and the lists drawn after the mesh.
#include "terrain/vegetation_placer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/name_table.h"
#include "engine/warning_log.h"
#include "platform/clock.h"
#include "render/group_nodes.h"
#include "render/world_module.h"
#include "terrain/terrain.h"
#include "terrain/trees.h"
#include "terrain/vegetation_lattice.h"
#include "terrain_test_support.h"

namespace {

using terrain_test::HeightFiles;

const qvVector kCamera(3550.3f, -4500.2f, 520);
const qvVector kNorth(0, 1, 0);

// The picks are tested as pure functions, without a terrain. The scale of 2 shows that sizes are
// multiplied by it, so a table size of 15 must come back as 30. A list of -1 means that nothing is
// planted, and the size and type of such a row are not compared.
TEST(VegetationPickTest, BandsAndSlopesDecideTheListSizeAndType) {
    const qvVector q(10, 20, 0), flat(0, 0, 1), f(0, 1, 0);
    const struct {
        const char* what;
        float h;
        qvVector normal;
        int kind;
        int list;
        float size;
        int type;
    } trees[] = {
        {"at 457 nothing", 457, flat, 1, -1, 0, 0},
        {"at 467 skipped", 467, flat, 1, -1, 0, 0},
        {"above 467, odd kind", 467.01f, flat, 1, kAa3List, 15, 5},
        {"above 467, even kind", 480, flat, 2, kAa3List, 7.5f, 6},
        {"at 497 the lower band", 497, flat, 0, kAa3List, 7.5f, 6},
        {"above 497 kind 0", 497.01f, flat, 0, kAa3List, 15, 5},
        {"above 497 kind 1", 510, flat, 1, kTree23List, 7.5f, 2},
        {"above 497 kind 2", 510, flat, 2, kTree45List, 3, 3},
        {"above 497 kind 3", 510, flat, 3, kAa2List, 7.5f, 4},
        {"steep x at exactly 0.2", 480, qvVector(0.2f, 0, 0.98f), 1, kTree45List, 3, 3},
        {"steep y", 510, qvVector(0, 0.5f, 0.87f), 0, kTree45List, 3, 3},
        {"steep at 467 skipped", 467, qvVector(0.3f, 0, 0.95f), 0, -1, 0, 0},
        {"facing -x is never steep", 480, qvVector(-0.6f, -0.6f, 0.5f), 1, kAa3List, 15, 5},
    };
    // The heights sit on both sides of each limit because the limits belong to the band below: 467
    // still gives nothing and 467.01 gives a tree, 497 is still the lower band and 497.01 the
    // upper one. The slope limit is the other way round, as exactly 0.2 already counts as steep.
    for (const auto& c : trees) {
        SCOPED_TRACE(c.what);
        const VegetationPick pick = pickTree(q, c.h, c.normal, c.kind, 2.0f, f);
        EXPECT_EQ(pick.list, c.list);
        if (pick.list < 0) continue;
        EXPECT_FLOAT_EQ(pick.size, c.size * 2.0f);
        EXPECT_EQ(pick.type, c.type);
        // The comparison is signed and takes x and y separately. A normal of (-0.6, -0.6, 0.5)
        // leans strongly but stays below 0.2 in both, so it gets the flat-ground tree, which
        // stands 0.15 back against the facing direction.
        const bool steep = c.normal.x >= 0.2f || c.normal.y >= 0.2f;
        // Flat-ground trees stand a little behind their point.
        EXPECT_FLOAT_EQ(pick.at.y, steep ? 20.0f : 19.85f);
        // The pick keeps the ground height unchanged; any sinking or raising of what is drawn or
        // collided with comes later.
        EXPECT_FLOAT_EQ(pick.at.z, c.h);
    }
    const struct {
        float h;
        int kind;
        int list;
    } bushes[] = {{456.99f, 3, kBushList}, {457, 2, -1}, {430, 2, kBushList}};
    // Bushes stop just below 457 and trees start just above 467, so the ground between grows
    // neither. The type is the kind's remainder by two: kind 3 gives type 1, kind 2 gives type 0.
    for (const auto& c : bushes) {
        const VegetationPick pick = pickBush(q, c.h, c.kind, 0.5f, f);
        EXPECT_EQ(pick.list, c.list) << c.h;
        if (pick.list < 0) continue;
        EXPECT_EQ(pick.type, c.kind % 2);
        EXPECT_FLOAT_EQ(pick.size, 0.5f);
        EXPECT_FLOAT_EQ(pick.at.y, 19.5f);
    }
}

// Flat ground at about `height`, a material module for the lists and the
// world's room node.
class VegetationPlacerTest : public ::testing::Test {
protected:
    // Sets up what a frame needs, in order: the clock, the height files, the terrain and the named
    // room. Tests call it first, since the other members are empty until then. The height really
    // obtained is read back into h, and tests check their band against h rather than against the
    // height they asked for.
    void ground(double height) {
        platform::setVirtualClock(true);
        const uint16_t sample = testkit::terrainSampleFor(height);
        files = std::make_unique<HeightFiles>([sample](int, int, int) { return sample; });
        setWarningLogName("warn.log");
        terrain = terrain_test::worldTerrain(*files);
        h = terrain->terrainHeight(kCamera.x, kCamera.y);
        room = new qvGroupNode("room_aa_000");
        // The name table holds a plain pointer and does not own the room. The placer needs this
        // name to hang its collision nodes, and a frame with trees in reach ends the program
        // without it.
        NameTable::define("room_aa_000", room);
    }
    // The terrain goes first, while the room that its collision nodes hang under still exists. The
    // name is cleared as well, so that the next test cannot find a deleted room.
    void TearDown() override {
        terrain.reset();
        delete room;
        NameTable::clear();
        platform::setVirtualClock(false);
    }
    // Static because the terrain takes it as a plain function. It therefore records its calls in a
    // static list, which carries over from test to test until someone clears it.
    static qvModule* materials(const char* name) {
        modulesAsked.push_back(name);
        return terrain_test::vegetationModule(name);
    }
    // One frame: the view must be set before the update, which plants around it. The clock moves
    // on afterwards, so the next frame runs at a later time.
    void frame(const qvVector& at, const qvVector& look = kNorth, TerrainDrawTarget* target = nullptr) {
        terrain->setView(at, look, unitZ);
        terrain->update(target, true);
        platform::advanceVirtualClock(33'000'000);
    }
    int listCount(int list) const { return terrain->vegetationList(list)->count(); }

    // What the far cells around a camera looking north grow, in grid order
    // (the ground's normals lean a little at random even where it is flat).
    std::vector<VegetationPick> farPlants(const qvVector& camera) const {
        std::vector<VegetationPick> out;
        const VegetationGrid& g = terrain->farGrid();
        // The cell index starts at the camera and the 375 taken off below centres the 750-wide
        // square. For kCamera, 3550.3 / 18.75 gives column 189, whose points start at 189 * 18.75
        // - 375 = 3168.75. In y the square is centred 187.5 ahead. An empty grid has infinite
        // spacing and a count of 0, so the loops do not run.
        const int i0 = static_cast<int>(std::floor(camera.x / g.spacingX));
        const int j0 = static_cast<int>(std::floor((camera.y + 187.5f) / g.spacingY));
        for (int i = i0; i < i0 + g.countX; ++i)
            for (int j = j0; j < j0 + g.countY; ++j) {
                const VegetationCell c = vegetationHash(i, j);
                // The hash offset is scaled by 2.8 cells, 52.5 at full density, so a plant can
                // stand well outside its own cell. The area check, the height and the normal must
                // all use this shifted point.
                const qvVector q = qvVector(static_cast<float>(i) * g.spacingX - 375,
                                            static_cast<float>(j) * g.spacingY - 375, 0) +
                                   c.offset * (2.8f * g.spacingX);
                if (!c.present || !terrain->insideVegetationArea(q)) continue;
                const VegetationPick pick = pickTree(q, terrain->terrainHeight(q.x, q.y),
                                                     terrain->normalAt(q.x, q.y), c.kind, c.scale, kNorth);
                // Skipped picks are dropped here because countsOf uses the list number as an
                // index, and -1 would reach outside its vector.
                if (pick.list >= 0) out.push_back(pick);
            }
        return out;
    }
    // Converts plants into vertex counts, which is what a list's count() holds: types 0 and 1 are
    // bush cards of 3 vertices, the tree types 2 to 6 take 6 each.
    std::vector<int> countsOf(const std::vector<VegetationPick>& picks) const {
        std::vector<int> n(kVegetationLists);
        for (const VegetationPick& p : picks) n[p.list] += p.type < 2 ? 3 : 6;
        return n;
    }
    std::vector<int> listCounts() const {
        std::vector<int> n;
        for (int k = 0; k < kVegetationLists; ++k) n.push_back(listCount(k));
        return n;
    }

    std::unique_ptr<HeightFiles> files;
    std::unique_ptr<Terrain> terrain;
    qvGroupNode* room = nullptr;
    float h = 0;
    static std::vector<std::string> modulesAsked;
};
std::vector<std::string> VegetationPlacerTest::modulesAsked;

// Covers the path from settings to grids, then the life of the lists: absent until loaded, kept by
// a second load and gone after release.
TEST_F(VegetationPlacerTest, SettingsBecomeGridsAndTheListsAreMadeOnce) {
    ground(450);
    // A new terrain: no near cells, 40 far.
    EXPECT_EQ(terrain->nearGrid().countX, 0);
    EXPECT_EQ(terrain->nearGrid().spacingX, std::numeric_limits<float>::infinity());
    EXPECT_EQ(terrain->farGrid().countX, 40);
    EXPECT_FLOAT_EQ(terrain->farGrid().spacingY, 18.75f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float a, b;
        int near, far;
    } cases[] = {
        {1, 1, 20, 40},   {0.5f, 0.5f, 5, 10}, {0.49f, 0.5f, 0, 9},
        {0.12f, 1, 0, 0}, {300, 1, 20, 40},  // the settings held to 100 %
        {-1, 1, 0, 0},    {nan, 1, 0, 0},
    };
    // The two settings are multiplied. At 0.49 and 0.5 the product is 0.245: the far grid gets 40
    // * 0.245 = 9.8, cut to 9, while the near grid's 4.9 gives no grid rather than 4. The far grid
    // shows the same at 0.12, where 4.8 becomes 0. Negative and NaN settings also give empty
    // grids.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " x " << c.b);
        terrain->setVegetationDensity(c.a, c.b);
        const VegetationGrid& n = terrain->nearGrid();
        const VegetationGrid& f = terrain->farGrid();
        EXPECT_EQ(n.countX, c.near);
        EXPECT_EQ(n.countY, c.near);
        EXPECT_EQ(f.countX, c.far);
        EXPECT_EQ(f.countY, c.far);
        // The squares keep their widths of 250 and 750, so fewer cells mean wider spacing: 12.5 at
        // 20 near cells, 50 at 5. An empty grid has infinite spacing.
        EXPECT_FLOAT_EQ(n.spacingX, c.near ? 250.0f / c.near : std::numeric_limits<float>::infinity());
        EXPECT_FLOAT_EQ(f.spacingY, c.far ? 750.0f / c.far : std::numeric_limits<float>::infinity());
    }

    terrain->setVegetationDensity(1, 1);
    // Setting the density alone makes no placer; loadVegetation does.
    EXPECT_EQ(terrain->vegetationPlacer(), nullptr);
    terrain->loadVegetation(&materials);
    ASSERT_NE(terrain->vegetationPlacer(), nullptr);
    const char* names[] = {"kust", "tree23", "tree45", "aa2", "aa3"};
    // The names stand in the order of the list constants, so k serves as the index for both.
    for (int k = 0; k < kVegetationLists; ++k) {
        EXPECT_EQ(terrain->vegetationList(k)->materialName(), names[k]);
        EXPECT_EQ(terrain->vegetationList(k)->moduleName(), "aa");
        // Six vertices are reserved for each cell of a full grid: 20 * 20 near cells give 2400 and
        // 40 * 40 far cells give 9600.
        EXPECT_EQ(terrain->vegetationList(k)->capacity(), k == kBushList ? 6 * 400 : 6 * 1600);
    }
    // A second load keeps the lists, whatever the settings are now.
    VegetationList* first = terrain->vegetationList(kAa3List);
    // At these settings the far grid has only 10 * 10 cells, so lists made anew for it would be
    // smaller. The same pointer and the old capacity show that nothing was rebuilt.
    terrain->setVegetationDensity(0.5f, 0.5f);
    terrain->loadVegetation(&materials);
    EXPECT_EQ(terrain->vegetationList(kAa3List), first);
    EXPECT_EQ(first->capacity(), 6 * 1600);
    terrain->release();
    EXPECT_EQ(terrain->vegetationPlacer(), nullptr);
    EXPECT_EQ(terrain->vegetationList(kBushList), nullptr);
}

TEST_F(VegetationPlacerTest, LowGroundGrowsBushesAndNoTrees) {
    ground(440);
    // The samples reproduce the requested height only approximately, so the band is confirmed on
    // the real ground before anything is counted.
    ASSERT_LT(h, 457);
    terrain->setVegetationDensity(1, 1);
    terrain->loadVegetation(&materials);
    frame(kCamera);
    // Every present near cell inside the area holds one bush card (a
    // triangle).
    const VegetationGrid& g = terrain->nearGrid();
    // The near grid's first cell, found as for the far grid but with the square centred 62.5
    // ahead. Each present cell is counted without an area check, which holds because this camera's
    // whole near square lies inside the vegetation area.
    const int i0 = static_cast<int>(std::floor(kCamera.x / g.spacingX));
    const int j0 = static_cast<int>(std::floor((kCamera.y + 62.5f) / g.spacingY));
    int bushes = 0;
    for (int i = i0; i < i0 + 20; ++i)
        for (int j = j0; j < j0 + 20; ++j) bushes += vegetationHash(i, j).present ? 1 : 0;
    EXPECT_EQ(listCount(kBushList), 3 * bushes);
    for (int k = kTree23List; k < kVegetationLists; ++k) EXPECT_EQ(listCount(k), 0) << k;
    // The bushes stand on the ground, in the 250-wide square 62.5 ahead.
    const VegetationList& list = *terrain->vegetationList(kBushList);
    for (int v = 0; v < list.count(); v += 3) {
        const VegetationVertex& foot = list.vertices()[v];
        // The first vertex of each triangle is the foot, sunk 0.25 into the ground.
        EXPECT_NEAR(foot.z, h - 0.25f, 1e-3f);
        // Half the square is 125, the hash offset may add 2.8 * 12.5 = 35, and 13 leaves room for
        // the grid's rounding to whole cells of 12.5.
        EXPECT_LT(std::fabs(foot.x - kCamera.x), 125 + 2.8f * 12.5f + 13);
        EXPECT_LT(std::fabs(foot.y - (kCamera.y + 62.5f)), 125 + 2.8f * 12.5f + 13);
    }
    // Bushes take no collision nodes, even right beside the camera.
    EXPECT_EQ(terrain->vegetationPlacer()->usedTreeNodes(), 0);
    // Without near cells the bushes go.
    terrain->setVegetationDensity(0.45f, 0.5f);
    frame(kCamera);
    EXPECT_EQ(listCount(kBushList), 0);
}

TEST_F(VegetationPlacerTest, MiddleGroundGrowsOnlyTheLowerBandsTrees) {
    ground(480);
    ASSERT_GT(h, 467);
    ASSERT_LT(h, 497);
    terrain->setVegetationDensity(1, 1);
    terrain->loadVegetation(&materials);
    frame(kCamera);
    // Steep-looking cells give "tree45" cards, all others "aa3" ones; every
    // plant of the grid fits in its list.
    const std::vector<VegetationPick> plants = farPlants(kCamera);
    // Guards the comparison below against passing on a nearly empty grid: more than 1500 of the
    // 1600 cells must have a plant.
    EXPECT_GT(plants.size(), 1500u);
    EXPECT_EQ(listCounts(), countsOf(plants));
    EXPECT_EQ(listCount(kTree23List), 0);
    EXPECT_EQ(listCount(kAa2List), 0);
}

// Expected trees come from farPlants, which walks columns outside and rows inside. That order
// matters here, because the nodes go to the first trees in reach and not to the closest ones.
TEST_F(VegetationPlacerTest, HighGroundSortsTreesByKindAndGivesTheNearestCollisionNodes) {
    ground(510);
    ASSERT_GT(h, 497);
    terrain->setVegetationDensity(1, 1);
    terrain->loadVegetation(&materials);
    frame(kCamera);
    const std::vector<VegetationPick> plants = farPlants(kCamera);
    EXPECT_EQ(listCounts(), countsOf(plants));
    for (int k = kTree23List; k < kVegetationLists; ++k) EXPECT_GT(listCount(k), 0) << k;

    // The first ten within 50 in grid order, each on a node under the room.
    std::vector<qvVector> reach;
    for (const VegetationPick& p : plants)
        if (std::fabs(p.at.x - kCamera.x) < 50 && std::fabs(p.at.y - kCamera.y) < 50) reach.push_back(p.at);
    // More than ten are needed to show that the limit holds, and to keep reach[k] in range below.
    ASSERT_GT(reach.size(), 10u);  // more than ten near trees at full settings
    const VegetationPlacer& placer = *terrain->vegetationPlacer();
    EXPECT_EQ(placer.usedTreeNodes(), 10);
    for (int k = 0; k < kTerrainTreeSlots; ++k) {
        SCOPED_TRACE(k);
        auto* node = dynamic_cast<SharpTreeNode*>(placer.treeNode(k));
        ASSERT_NE(node, nullptr);
        EXPECT_STREQ(node->getName(), "sharpTerrainTree");
        EXPECT_EQ(node->getType(), ntShape);
        EXPECT_EQ(node->shape.kind, skPolyline);
        EXPECT_EQ(node->parent, room);
        EXPECT_FALSE(node->hidden());
        EXPECT_EQ(node->tag.code, 1);
        EXPECT_EQ(node->tag.value, 50);
        EXPECT_EQ(node->tag.words[0], 2u);
        EXPECT_EQ(node->eventKind, 2);
        EXPECT_EQ(node->eventValue, 0);
        EXPECT_FLOAT_EQ(node->shape.radius, 10.0f);
        EXPECT_NEAR(node->shape.points[0].x, reach[k].x, 1e-3f);
        EXPECT_NEAR(node->shape.points[0].y, reach[k].y, 1e-3f);
        // The collision line is upright over the tree's point, running from 1.5 to 3.5 above the
        // ground with a radius of 10.
        EXPECT_NEAR(node->shape.points[0].z, h + 1.5f, 1e-3f);
        EXPECT_NEAR(node->shape.points[1].z, h + 3.5f, 1e-3f);
    }
    // Far outside the terrain nothing grows and every node hides, still in
    // the room.
    frame(qvVector(9000, 9000, 520));
    EXPECT_EQ(placer.usedTreeNodes(), 0);
    for (int k = 0; k < kTerrainTreeSlots; ++k) {
        EXPECT_TRUE(placer.treeNode(k)->hidden());
        EXPECT_EQ(placer.treeNode(k)->parent, room);
    }
    for (int k = 0; k < kVegetationLists; ++k) EXPECT_EQ(listCount(k), 0);
}

TEST_F(VegetationPlacerTest, NodesDeletedWithTheSceneAreMadeAndHungAgain) {
    ground(510);
    terrain->setVegetationDensity(1, 1);
    terrain->loadVegetation(&materials);
    frame(kCamera);
    ASSERT_EQ(terrain->vegetationPlacer()->usedTreeNodes(), 10);
    // Destroying the room deletes the nodes behind the placer's back. Its slots must then read as
    // null instead of keeping pointers to deleted nodes.
    room->destroy();  // the room's children go with it
    for (int k = 0; k < kTerrainTreeSlots; ++k) EXPECT_EQ(terrain->vegetationPlacer()->treeNode(k), nullptr);
    // The room object itself survives and is still in the name table; it needs its child list back
    // before nodes can be hung under it.
    room->setListCount(1);  // the room made again
    frame(kCamera);
    for (int k = 0; k < kTerrainTreeSlots; ++k) {
        ASSERT_NE(terrain->vegetationPlacer()->treeNode(k), nullptr);
        EXPECT_EQ(terrain->vegetationPlacer()->treeNode(k)->parent, room);
    }
    // Released with the terrain: the room holds no node afterwards.
    terrain->release();
    EXPECT_EQ(room->childList(0), nullptr);
}

TEST_F(VegetationPlacerTest, AMissingRoomNodeIsFatal) {
    ground(510);
    // Removing the name leaves the room object alive, so TearDown still deletes it once.
    NameTable::clear();
    terrain->setVegetationDensity(1, 1);
    terrain->loadVegetation(&materials);
    // The frame runs in a child process, which is the one that exits. The warning reaches this
    // process through the log file, read in the next check.
    EXPECT_EXIT(frame(kCamera), ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_NE(files->dir().read("warn.log").find("Error = APPERR_NOTFOUND File = terrain, Line = #810"),
              std::string::npos);
}

TEST_F(VegetationPlacerTest, ListsDrawAfterTheMeshInTheirOrderAndLookAgainAfterNewMaterials) {
    ground(510);
    MaterialRecord lower = terrain_test::namedMaterial("ter000"),
                   upper = terrain_test::namedMaterial("ter100");
    MaterialRecord* ter[3] = {&lower, nullptr, &upper};
    // The middle material is null, and the expected calls below show that it is passed over
    // without a draw.
    terrain->setMaterials(ter, 3);  // before the vegetation: only the mesh
    terrain->setVegetationDensity(1, 1);
    terrain->loadVegetation(&materials);
    terrain_test::RecordingTarget target;
    // Forgets the modules asked for by earlier tests and by loading, so the counts below belong to
    // drawing alone.
    modulesAsked.clear();
    frame(kCamera, kNorth, &target);
    std::vector<std::string> materialsSeen;
    for (const std::string& call : target.calls)
        if (call.rfind("material", 0) == 0 || call.rfind("vegetation material", 0) == 0)
            materialsSeen.push_back(call);
    // High ground: no bushes, so the bush list draws nothing.
    EXPECT_EQ(materialsSeen,
              (std::vector<std::string>{"material ter000", "material ter100", "vegetation material tree23",
                                        "vegetation material tree45", "vegetation material aa2",
                                        "vegetation material aa3"}));
    // Each of the four filled lists looks up its module once, at its first draw. The second frame
    // adds none, and setMaterials makes the lists look again, giving 4 + 4 = 8. The empty bush
    // list asks for nothing.
    EXPECT_EQ(modulesAsked.size(), 4u);
    frame(kCamera, kNorth, &target);
    EXPECT_EQ(modulesAsked.size(), 4u);
    terrain->setMaterials(ter, 3);
    frame(kCamera, kNorth, &target);
    EXPECT_EQ(modulesAsked.size(), 8u);
}

}  // namespace
