// The sample world's height-file terrain read back with the game's own
// tile reader: wherever a road or a town lies in the terrain's square the
// ground is at the roads' level (whichever block reads the file there),
// wooded hills rise beside the road from Town AA to Town BB, and the
// module's own hills fall to the ground's level where they meet the
// terrain's edge.
#include "testkit/sample_terrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "terrain/terrain_tiles.h"
#include "terrain/vegetation_placer.h"
#include "testkit/sample_land.h"
#include "testkit/sample_towns.h"
#include "testkit/temp_dir.h"
#include "testkit/terrain_file_writer.h"

namespace {

constexpr float kGridStep = 3000.0f / 768;

class SampleTerrainTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static testkit::TempDir dir;
        ASSERT_TRUE(testkit::writeTerrainFiles(dir.path(), testkit::sampleTerrainSample));
        std::FILE* open[kTerrainFileCount] = {};
        TerrainFile files[kTerrainFileCount];
        for (int k = 0; k < kTerrainFileCount; ++k) {
            files[k].path =
                (std::filesystem::path(dir.path()) / ("terrain" + std::to_string(k) + ".raw")).string();
            open[k] = std::fopen(files[k].path.c_str(), "rb");
            ASSERT_NE(open[k], nullptr);
            files[k].stream = open[k];
        }
        tiles = new TerrainTileSet;
        tiles->load(files, kTerrainFileCount);
        for (std::FILE* f : open) std::fclose(f);
    }
    static void TearDownTestSuite() {
        delete tiles;
        tiles = nullptr;
    }
    // The world point of grid point (i, j), and the height the game reads
    // there.
    static double worldX(int i) { return testkit::kSampleTerrainMinX + i * kGridStep; }
    static double worldY(int j) { return testkit::kSampleTerrainMinY + j * kGridStep; }
    static TerrainTileSet* tiles;
};
TerrainTileSet* SampleTerrainTest::tiles = nullptr;

TEST_F(SampleTerrainTest, RoadsAndTownsInTheSquareLieOnFlatGroundAtTheRoadsLevel) {
    int onRoads = 0;
    for (int i = 0; i <= 768; ++i)
        for (int j = 0; j <= 768; ++j) {
            const double x = worldX(i), y = worldY(j);
            if (testkit::distanceToSampleRoad(x, y) > 12 && !testkit::nearSampleTown(x, y)) continue;
            ++onRoads;
            ASSERT_NEAR(tiles->height(i, j), testkit::kSampleTerrainRoadLevel, 0.01) << x << ", " << y;
        }
    // The roads to Town AA's and Town BB's docks and the towns themselves.
    EXPECT_GT(onRoads, 1000);
}

TEST_F(SampleTerrainTest, WoodedHillsRiseBesideTheRoadToTownBB) {
    // Beside the road (y = 0), between 100 and 600 m south of it: ground
    // high enough for the terrain's trees.
    int wooded = 0, flatForNothing = 0;
    for (int i = 0; i <= 768; ++i)
        for (int j = 0; j <= 768; ++j) {
            const double x = worldX(i), y = worldY(j);
            if (x < 250 || x > 1500 || y > -100 || y < -600) continue;
            const float h = tiles->height(i, j);
            wooded += h > kTreeFloor;
            flatForNothing += h > kBushCeiling && h <= kTreeFloor;
        }
    EXPECT_GT(wooded, 1000);
    // The roads' level lies where neither bushes nor trees grow.
    EXPECT_GT(testkit::kSampleTerrainRoadLevel, kBushCeiling);
    EXPECT_LT(testkit::kSampleTerrainRoadLevel, kTreeFloor);
    EXPECT_GT(flatForNothing, 0);
}

TEST_F(SampleTerrainTest, TheModulesLandMeetsTheTerrainAtItsEdges) {
    // Just outside the square and just inside it the ground is at the same
    // height, all round.
    for (double t = 0; t <= 1; t += 0.01) {
        const double x =
            testkit::kSampleTerrainMinX + t * (testkit::kSampleTerrainMaxX - testkit::kSampleTerrainMinX);
        const double y =
            testkit::kSampleTerrainMinY + t * (testkit::kSampleTerrainMaxY - testkit::kSampleTerrainMinY);
        for (auto [px, py, ox, oy] : {std::array<double, 4>{x, testkit::kSampleTerrainMinY, 0, -1},
                                      std::array<double, 4>{x, testkit::kSampleTerrainMaxY, 0, 1},
                                      std::array<double, 4>{testkit::kSampleTerrainMinX, y, -1, 0},
                                      std::array<double, 4>{testkit::kSampleTerrainMaxX, y, 1, 0}}) {
            const float inside = testkit::sampleLandHeight(px - ox * 0.5, py - oy * 0.5);
            const float outside = testkit::sampleLandHeight(px + ox * 0.5, py + oy * 0.5);
            EXPECT_NEAR(inside, outside, 0.5) << px << ", " << py;
        }
    }
}

}  // namespace
