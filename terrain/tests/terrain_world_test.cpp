// How a game world binds its terrain: the height files from the world's
// folder, the hooks in the name table, the materials and first camera of
// the terrain's module, the generator hook's views and the collision hook.
#include "terrain/terrain_world.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "engine/name_table.h"
#include "engine/warning_log.h"
#include "platform/clock.h"
#include "render/collision_shape.h"
#include "render/leaf_nodes.h"
#include "render/node_query.h"
#include "render/render_context.h"
#include "terrain_test_support.h"

namespace {

using terrain_test::HeightFiles;
using terrain_test::RecordingTarget;

// What the world's host answers, set by each test.
struct HostState {
    // The roomCamera hook copies this matrix out, so a test sets it before the call that reads the
    // camera.
    qvMatrix camera;
    RenderContext* mainContext = nullptr;
    RecordingTarget target;
};
// The hooks in recordingHost capture nothing and reach the running test's HostState through this
// pointer. They dereference it unchecked, so they may run only between SetUp, which sets it, and
// TearDown, which clears it.
HostState* state = nullptr;

TerrainHost recordingHost() {
    TerrainHost host;
    host.roomCamera = [](qvMatrix& m) {
        m = state->camera;
        return true;
    };
    // With mainContext still null, no real context counts as the main view. A test that wants a
    // step must name its context first.
    host.isMainView = [](RenderContext* c) { return c == state->mainContext; };
    // Every context draws into the same target, so a test that compares two views has to clear the
    // recorded calls between them.
    host.drawTarget = [](RenderContext*) -> TerrainDrawTarget* { return &state->target; };
    return host;
}

class TerrainWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setVirtualClock(true);
        state = &host;
        setTerrainHost(recordingHost());
    }
    void TearDown() override {
        // The world ends while the host and the name table are still in place. The host is
        // replaced before `state` becomes null, so no recording hook is left installed that could
        // follow a null pointer.
        endGameWorld();
        setTerrainHost(TerrainHost{});
        NameTable::clear();
        state = nullptr;
        platform::setVirtualClock(false);
    }
    // A camera at p looking along `forward` (horizontal), z up.
    static qvMatrix cameraAt(const qvVector& p, const qvVector& forward) {
        // The rows are right, forward, up and position, the layout terrainCameraOf reads. Looking
        // along (1, 0, 0) gives a right axis of (0, -1, 0). A vertical `forward` would make the
        // cross product zero, hence the horizontal rule.
        const qvVector f = normalize(forward);
        return qvMatrix(cross(f, unitZ), f, unitZ, p);
    }
    HostState host;
};

TEST_F(TerrainWorldTest, StartReadsTheWorldsFolderAndDefinesTheHooks) {
    // The files must be there before startTerrainWorld reads them. The single-play world looks in
    // ENV, the network world in MTR.
    HeightFiles files(testkit::terrainHills, {}, "ENV");
    startTerrainWorld(false);
    Terrain* first = gameTerrain();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->networkWorld());
    EXPECT_EQ(first->origin().x, 3550);
    EXPECT_EQ(first->origin().y, -4500);
    EXPECT_EQ(first->sizeX(), 3000);
    EXPECT_EQ(NameTable::find("$$GeneratorOfTerrain"), reinterpret_cast<void*>(&terrainGeneratorHook));
    EXPECT_EQ(NameTable::find("$$CollisionOfTerrain"), reinterpret_cast<void*>(&terrainCollisionHook));
    // A tolerance of 0 asks for the very same number: the terrain must answer with its mesh's
    // height, not a rounded one.
    EXPECT_NEAR(first->terrainHeight(3000, -4000), first->core()->mesh().heightAt(3000, -4000), 0);
    // A new world replaces it; leaving the world deletes it.
    startTerrainWorld(false);
    // `first` must not be used from here on, as its terrain has been replaced; the current one is
    // asked for again.
    ASSERT_NE(gameTerrain(), nullptr);
    endGameWorld();
    EXPECT_EQ(gameTerrain(), nullptr);
    // Ending a world when none is running must do nothing, and TearDown relies on this too, since
    // it ends the world once more.
    endGameWorld();
}

TEST_F(TerrainWorldTest, TheNetworkWorldReadsItsOwnFolder) {
    HeightFiles files(testkit::terrainHills, {}, "MTR");
    startTerrainWorld(true);
    ASSERT_NE(gameTerrain(), nullptr);
    EXPECT_TRUE(gameTerrain()->networkWorld());
}

TEST_F(TerrainWorldTest, MissingAndShortFilesAreFatalReportsNamingThem) {
    HeightFiles files(testkit::terrainHills, {}, "ENV");
    std::remove(files.dir().file("ENV/terrain1.raw").c_str());
    // EXPECT_EXIT runs the start in a child process, so the fatal exit doesn't end the test
    // program. The report reaches the parent only through warn.log on disk, which is why the
    // message is checked there.
    EXPECT_EXIT(startTerrainWorld(false), ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_NE(files.dir().read("warn.log").find("(ENV\\terrain1.raw not found)"), std::string::npos)
        << files.dir().read("warn.log");

    // File 2 is cut to 132097 bytes, one short of the 132098 the report names, so the check is
    // tested right at its limit.
    HeightFiles cut(testkit::terrainHills, {2, 132097}, "ENV");
    EXPECT_EXIT(startTerrainWorld(false), ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_NE(cut.dir().read("warn.log").find("ENV\\terrain2.raw is shorter than 132098 bytes"),
              std::string::npos)
        << cut.dir().read("warn.log");
}

TEST_F(TerrainWorldTest, TheTerrainsModuleGivesMaterialsAndTheFirstCamera) {
    HeightFiles files(testkit::terrainHills, {}, "ENV");
    startTerrainWorld(false);
    MaterialRecord ter000 = terrain_test::namedMaterial("ter000"),
                   ter050 = terrain_test::namedMaterial("ter050"),
                   ter100 = terrain_test::namedMaterial("ter100");
    // Both sets start at the opposite of what is expected at the end (1 for the lower, 0 for the
    // upper), so the later checks fail if the load leaves them alone.
    ter000.coordSet = 0;
    ter100.coordSet = 1;
    // The load finds the materials by these names, so they have to be defined before the module
    // arrives.
    NameTable::define("ter000", &ter000);
    NameTable::define("ter050", &ter050);
    NameTable::define("ter100", &ter100);
    host.camera = cameraAt(qvVector(3000, -4000, 490), qvVector(1, 0, 0));

    // A module other than the terrain's must change nothing, so the lower material is still unset
    // after it.
    onTerrainModuleLoaded("bb");
    EXPECT_EQ(gameTerrain()->core()->mesh().lowerMaterial(), nullptr);
    onTerrainModuleLoaded("aa");
    const TerrainMesh& mesh = gameTerrain()->core()->mesh();
    EXPECT_EQ(mesh.lowerMaterial(), &ter000);
    EXPECT_EQ(mesh.middleMaterial(), &ter050);
    EXPECT_EQ(mesh.upperMaterial(), &ter100);
    EXPECT_EQ(ter000.coordSet, 1);
    EXPECT_EQ(ter100.coordSet, 0);
    EXPECT_EQ(mesh.viewPosition().x, 3000);
    EXPECT_NEAR(length(mesh.viewDirection() - unitX), 0, 1e-6);
    EXPECT_EQ(auditLodForest(gameTerrain()->core()->forest(), terrain_test::terrainAudit(true)), "");
    // The camera moves between the loads, so a position of 3100 shows that "tr" takes the camera
    // afresh. `mesh` stays valid because the terrain is still the same one.
    host.camera = cameraAt(qvVector(3100, -4100, 490), qvVector(0, 1, 0));
    onTerrainModuleLoaded("tr");
    EXPECT_EQ(mesh.viewPosition().x, 3100);
}

TEST_F(TerrainWorldTest, GeneratorHookStepsInTheMainViewAndDrawsInEvery) {
    HeightFiles files(testkit::terrainHills, {}, "ENV");
    startTerrainWorld(false);
    MaterialRecord lower = terrain_test::namedMaterial("ter000"),
                   upper = terrain_test::namedMaterial("ter100");
    // The middle material may be null; the lower and the upper may not.
    MaterialRecord* materials[3] = {&lower, nullptr, &upper};
    gameTerrain()->setMaterials(materials, 3);
    RenderContext mainView(nullptr), mirror(nullptr);
    host.mainContext = &mainView;
    host.camera = cameraAt(qvVector(3000, -4000, 490), qvVector(0, 1, 0));

    EXPECT_EQ(terrainGeneratorHook(0, host.mainContext, nullptr), 1);
    const TerrainGreed* core = gameTerrain()->core();
    EXPECT_EQ(core->mesh().viewPosition().y, -4000);
    // The core's time after the first main view is the mark against which the mirror and the next
    // main view are measured.
    const uint32_t stepped = core->currentTime();
    ASSERT_GE(host.target.calls.size(), 3u);
    EXPECT_EQ(host.target.calls[0], "clipping on");
    EXPECT_EQ(host.target.calls[1], "material ter000");
    EXPECT_EQ(terrain_test::meshMatchesForest(*core), "");

    // A mirror redraws the same mesh without a step.
    platform::advanceVirtualClock(40'000'000);
    host.target.calls.clear();
    EXPECT_EQ(terrainGeneratorHook(0, &mirror, nullptr), 1);
    // The clock has moved on by 40 ms, yet the core's time stands still: drawing a mirror must not
    // use up time that belongs to the main view.
    EXPECT_EQ(core->currentTime(), stepped);
    EXPECT_EQ(host.target.calls.front(), "clipping on");
    EXPECT_EQ(terrainGeneratorHook(0, host.mainContext, nullptr), 1);
    // The 40,000,000 ns advanced above arrive as 40 ms in one step, with nothing lost to the
    // mirror's draw in between.
    EXPECT_EQ(core->currentTime(), stepped + 40);
}

TEST_F(TerrainWorldTest, TheCameraIsTakenIntoTheFrameOfTheNodeThatDrawsTheTerrain) {
    // A world that places the terrain's node under a space moved by
    // (-2450, 2900, -460): a camera over (100, -600) of the world stands
    // over (2550, -3500) of the terrain, 460 higher.
    HeightFiles files(testkit::terrainHills, {}, "ENV");
    startTerrainWorld(false);
    RenderContext context(nullptr);
    host.mainContext = &context;
    context.pushMatrix(qvMatrix(unitX, unitY, unitZ, qvVector(-2450, 2900, -460)), 0);
    host.camera = cameraAt(qvVector(100, -600, 5), qvVector(1, 0, 0));
    // The hook undoes the pushed matrix on the camera: 100 + 2450 = 2550, -600 - 2900 = -3500 and
    // 5 + 460 = 465. The direction stays (1, 0, 0), because the matrix only moves and doesn't
    // turn.
    EXPECT_EQ(terrainGeneratorHook(0, &context, nullptr), 1);
    const qvVector& at = gameTerrain()->lastViewPosition();
    EXPECT_FLOAT_EQ(at.x, 2550);
    EXPECT_FLOAT_EQ(at.y, -3500);
    EXPECT_FLOAT_EQ(at.z, 465);
    EXPECT_NEAR(gameTerrain()->lastViewDirection().x, 1, 1e-5);
    EXPECT_EQ(gameTerrain()->core()->mesh().viewPosition().y, -3500);
    context.popMatrix();
}

TEST_F(TerrainWorldTest, CollisionHookAnswersWithTheTerrainsRecords) {
    HeightFiles files(testkit::terrainHills, {}, "ENV");
    startTerrainWorld(false);
    // Through a scene node bound by name, as a module's node is.
    CallbackNode node("ground");
    node.collideCallback = NameTable::find("$$CollisionOfTerrain");
    const float ground = gameTerrain()->terrainHeight(3200, -4300);
    NodeQuery q;
    q.radius = 0.3f;
    // The segment runs straight down from 20 above the ground to 20 below it, so it must cross the
    // surface.
    q.start = qvVector(3200, -4300, ground + 20);
    q.end = qvVector(3200, -4300, ground - 20);
    ASSERT_EQ(node.collide(kQuerySolid, q), kCollideHit);
    ASSERT_NE(q.hitTag, nullptr);
    EXPECT_EQ(q.hitTag->code, 1);
    EXPECT_EQ(q.hitTag->value, 10);
    EXPECT_EQ(q.hitTag->wordCount, 0);
    EXPECT_EQ(q.hitTag->words, nullptr);
    ASSERT_NE(q.hitShape, nullptr);
    EXPECT_EQ(q.hitShape->kind, skTerrain);
    // The height is compared at the hit's own x and y, so the check holds even if the hit isn't
    // exactly on the vertical line.
    EXPECT_NEAR(q.hitPoint.z, gameTerrain()->terrainHeight(q.hitPoint.x, q.hitPoint.y), 1e-2);
    EXPECT_GT(q.hitNormal.z, 0.5f);

    // The query's frame is taken into the node's: 100 up there is ground here.
    NodeQuery moved;
    moved.radius = 0.3f;
    // The matrix lowers the segment by 100, from ground + 110 and ground + 90 to ground + 10 and
    // ground - 10, which straddles the surface. Without the matrix it would pass wholly above.
    moved.matrix = translationMatrix(0, 0, -100);
    moved.start = qvVector(3200, -4300, ground + 110);
    moved.end = qvVector(3200, -4300, ground + 90);
    EXPECT_EQ(terrainCollisionHook(kQuerySolid, moved, &node), kCollideHit);

    // This segment climbs from 20 to 25 above the starting ground while moving 60 along x and
    // meets nothing. A miss must leave hitTag null.
    NodeQuery miss;
    miss.start = qvVector(3200, -4300, ground + 20);
    miss.end = qvVector(3260, -4300, ground + 25);
    EXPECT_EQ(node.collide(kQuerySolid, miss), 0);
    EXPECT_EQ(miss.hitTag, nullptr);

    endGameWorld();
    // The node keeps its callback after the world has gone, so the hook must cope without a
    // terrain and answer 0.
    EXPECT_EQ(node.collide(kQuerySolid, q), 0);
}

TEST(TerrainCameraTest, CameraMatrixGivesPositionForwardAxisAndUp) {
    // A turn about z leaves the up axis at (0, 0, 1) but moves the forward axis off the world's
    // axes, so a mix-up of rows would show.
    qvMatrix m = rotationZ(0.5f);
    m.row[3] = qvVector(1, 2, 3);
    qvVector p, d, u;
    terrainCameraOf(m, p, d, u);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.z, 3);
    EXPECT_NEAR(length(d - m.row[1]), 0, 1e-6);
    EXPECT_EQ(u.z, 1);
}

}  // namespace
