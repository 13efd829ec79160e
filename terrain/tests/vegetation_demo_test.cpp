// Bushes and trees around the camera at full settings on the sample world's
// hills: a drive round the terrain through the world's generator hook sees
// the same plants on every run, bushes and trees drawn after the ground,
// and collision nodes on at most ten trees, each within 50 of the camera.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/name_table.h"
#include "platform/clock.h"
#include "platform/crt.h"
#include "render/group_nodes.h"
#include "terrain/terrain_world.h"
#include "terrain/trees.h"
#include "terrain_test_support.h"

namespace {

qvMatrix driveCamera;

struct Frame {
    uint64_t digest = 0;
    int vertices[kVegetationLists] = {};
    int treeNodes = 0;
};

class VegetationDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setVirtualClock(true);
        files = std::make_unique<terrain_test::HeightFiles>(testkit::terrainHills,
                                                            testkit::TerrainFilesOptions{}, "ENV");
        TerrainHost host;
        host.roomCamera = [](qvMatrix& m) {
            m = driveCamera;
            return true;
        };
        host.drawTarget = [](RenderContext*) -> TerrainDrawTarget* { return &target; };
        setTerrainHost(host);
    }
    void TearDown() override {
        endGameWorld();
        setTerrainHost(TerrainHost{});
        NameTable::clear();
        platform::setVirtualClock(false);
    }
    // One run: the program's generator as it starts (the ground's normals
    // draw from it), a new world, the room entered at full settings, then a
    // drive of `frames` frames at 20 m/s round a circle of radius 600, two
    // metres above the ground.
    std::vector<Frame> drive(int frames) {
        qvGroupNode room("room_aa_000");
        NameTable::define("room_aa_000", &room);
        platform::crtSrand(1);
        startTerrainWorld(false);
        gameTerrain()->setVegetationDensity(1, 1);
        gameTerrain()->loadVegetation(&terrain_test::vegetationModule);
        std::vector<Frame> out;
        const qvVector centre(3550, -4500, 0);
        for (int f = 0; f < frames; ++f) {
            const float a = 20.0f * static_cast<float>(f) / 30.0f / 600.0f;
            qvVector at = centre + qvVector(600 * std::cos(a), 600 * std::sin(a), 0);
            at.z = gameTerrain()->terrainHeight(at.x, at.y) + 2;
            const qvVector ahead(-std::sin(a), std::cos(a), 0);
            driveCamera = qvMatrix(cross(ahead, unitZ), ahead, unitZ, at);
            target.calls.clear();
            EXPECT_EQ(terrainGeneratorHook(0, nullptr, nullptr), 1);
            platform::advanceVirtualClock(33'333'333);
            // The plants are drawn after the ground.
            bool plants = false;
            for (const std::string& call : target.calls) {
                if (call.rfind("vegetation", 0) == 0) plants = true;
                if (plants) {
                    EXPECT_NE(call.rfind("draw", 0), 0u) << f;
                }
            }

            Frame frame;
            for (int k = 0; k < kVegetationLists; ++k) {
                const VegetationList& list = *gameTerrain()->vegetationList(k);
                frame.vertices[k] = list.count();
                for (int v = 0; v < list.count(); ++v) {
                    const VegetationVertex& x = list.vertices()[v];
                    for (float c : {x.x, x.y, x.z, x.u, x.v})
                        frame.digest = frame.digest * 1000003u + static_cast<uint64_t>(std::lround(c * 100));
                }
            }
            // The collision nodes: at most ten shown, each near the camera.
            const VegetationPlacer& placer = *gameTerrain()->vegetationPlacer();
            int shown = 0;
            for (int k = 0; k < kTerrainTreeSlots; ++k) {
                auto* node = static_cast<SharpTreeNode*>(placer.treeNode(k));
                if (!node || node->hidden()) continue;
                ++shown;
                EXPECT_EQ(node->parent, &room);
                EXPECT_LT(std::fabs(node->shape.points[0].x - at.x), 50.0f) << f;
                EXPECT_LT(std::fabs(node->shape.points[0].y - at.y), 50.0f) << f;
            }
            EXPECT_EQ(shown, placer.usedTreeNodes());
            frame.treeNodes = shown;
            frame.digest = frame.digest * 31u + static_cast<uint64_t>(shown);
            out.push_back(frame);
        }
        endGameWorld();
        return out;
    }

    std::unique_ptr<terrain_test::HeightFiles> files;
    static terrain_test::RecordingTarget target;
};
terrain_test::RecordingTarget VegetationDemoTest::target;

TEST_F(VegetationDemoTest, TheSamePlantsStandAroundTheCameraOnEveryRun) {
    const int frames = 150;
    const std::vector<Frame> first = drive(frames);
    const std::vector<Frame> second = drive(frames);
    ASSERT_EQ(first.size(), second.size());
    int withBushes = 0, withTrees = 0, withNodes = 0;
    for (int f = 0; f < frames; ++f) {
        EXPECT_EQ(first[f].digest, second[f].digest) << f;
        withBushes += first[f].vertices[kBushList] > 0;
        int trees = 0;
        for (int k = kTree23List; k < kVegetationLists; ++k) trees += first[f].vertices[k];
        withTrees += trees > 0;
        withNodes += first[f].treeNodes > 0;
    }
    // The hills have valleys for bushes and heights for trees all round.
    EXPECT_GT(withBushes, frames / 2);
    EXPECT_EQ(withTrees, frames);
    EXPECT_GT(withNodes, 0);
}

}  // namespace
