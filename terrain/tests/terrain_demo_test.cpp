// The terrain at work for a minute: a camera flown over the sample world's
// hills through the world's generator hook keeps every frame's mesh whole
// and within budget, and a sphere dropped through the collision hook comes
// to rest on the ground where the height query says it is.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/name_table.h"
#include "platform/clock.h"
#include "render/leaf_nodes.h"
#include "render/node_query.h"
#include "terrain/terrain_world.h"
#include "terrain_test_support.h"

namespace {

using terrain_test::HeightFiles;

qvMatrix flightCamera;

class TerrainDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setVirtualClock(true);
        files = std::make_unique<HeightFiles>(testkit::terrainHills, testkit::TerrainFilesOptions{}, "ENV");
        TerrainHost host;
        host.roomCamera = [](qvMatrix& m) {
            m = flightCamera;
            return true;
        };
        host.drawTarget = [](RenderContext*) -> TerrainDrawTarget* { return &target; };
        setTerrainHost(host);
        startTerrainWorld(false);
    }
    void TearDown() override {
        endGameWorld();
        setTerrainHost(TerrainHost{});
        NameTable::clear();
        platform::setVirtualClock(false);
    }
    std::unique_ptr<HeightFiles> files;
    static terrain_test::RecordingTarget target;
};
terrain_test::RecordingTarget TerrainDemoTest::target;

TEST_F(TerrainDemoTest, AMinutesFlightKeepsEveryFrameWholeAndInBudget) {
    MaterialRecord lower = terrain_test::namedMaterial("ter000"),
                   upper = terrain_test::namedMaterial("ter100");
    MaterialRecord* materials[3] = {&lower, nullptr, &upper};
    gameTerrain()->setMaterials(materials, 3);
    // A circuit of radius 900 round the middle at 30 m/s, 30 frames a
    // second, 20 above the ground, looking ahead and a little inwards.
    const float speed = 30, radius = 900, dt = 1.0f / 30;
    const qvVector centre(3550, -4500, 0);
    for (int frame = 0; frame < 60 * 30; ++frame) {
        const float a = speed * dt * static_cast<float>(frame) / radius;
        qvVector at = centre + qvVector(radius * std::cos(a), radius * std::sin(a), 0);
        at.z = gameTerrain()->terrainHeight(at.x, at.y) + 20;
        const qvVector ahead = normalize(qvVector(-std::sin(a + 0.2f), std::cos(a + 0.2f), 0));
        flightCamera = qvMatrix(cross(ahead, unitZ), ahead, unitZ, at);
        target.calls.clear();
        ASSERT_EQ(terrainGeneratorHook(0, nullptr, nullptr), 1);
        platform::advanceVirtualClock(33'333'333);

        const TerrainGreed& core = *gameTerrain()->core();
        ASSERT_LE(core.forest().triangleCount(), kTerrainLod.triangleBudget + 2 * kTerrainLod.maxLevel)
            << frame;
        // The whole audit every tenth frame; the mesh against the forest in all.
        if (frame % 10 == 0) {
            ASSERT_EQ(auditLodForest(core.forest(), terrain_test::terrainAudit()), "") << frame;
        }
        ASSERT_EQ(terrain_test::meshMatchesForest(core), "") << frame;
        ASSERT_GE(target.calls.size(), 4u);
    }
}

TEST_F(TerrainDemoTest, ASphereDroppedOnTheGroundRestsWhereTheHeightQuerySays) {
    CallbackNode ground("ground");
    ground.collideCallback = NameTable::find("$$CollisionOfTerrain");
    const float r = 0.5f, dt = 1.0f / 30, g = 9.81f;
    struct Drop {
        float x, y;
    } drops[] = {{3300, -4400}, {4100, -5200}, {2600, -3500}};
    for (const Drop& d : drops) {
        qvVector centre(d.x, d.y, gameTerrain()->terrainHeight(d.x, d.y) + 40);
        qvVector velocity(1.5f, -0.5f, 0);
        NodeQuery q;
        bool resting = false;
        for (int step = 0; step < 300 && !resting; ++step) {
            velocity.z -= g * dt;
            q = NodeQuery();
            q.radius = r;
            q.start = centre;
            q.end = centre + velocity * dt;
            if (ground.collide(kQuerySolid, q) == kCollideHit) {
                centre = q.hitPoint + q.hitNormal * r;
                resting = true;
            } else {
                centre = q.end;
            }
        }
        ASSERT_TRUE(resting) << d.x << "," << d.y;
        EXPECT_NEAR(q.hitPoint.z, gameTerrain()->terrainHeight(q.hitPoint.x, q.hitPoint.y), 0.02f);
        // Resting on the local plane: its centre one radius from the ground.
        const float below = centre.z - gameTerrain()->terrainHeight(centre.x, centre.y);
        EXPECT_NEAR(below * q.hitNormal.z, r, 0.05f) << d.x << "," << d.y;
    }
}

}  // namespace
