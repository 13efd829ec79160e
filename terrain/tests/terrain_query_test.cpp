// The terrain's ground queries: heights over the finest triangulation, the
// normals under a point, the sphere-against-ground segment test and the
// vegetation area.
#include "terrain/terrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "terrain_test_support.h"

namespace {

using terrain_test::HeightFiles;

// World units per grid step: 3000 / 768.
constexpr float kStep = 3.90625f;
// The low corner of the square: 3550 - 1500 and -4500 - 1500.
constexpr float kMinX = 2050, kMinY = -6000;

// The linear files' ground inside one 257-wide block, at grid coordinates
// (u, v): a plane in the position within the block.
float linearGround(float u, float v) {
    // The samples start again at every 257th grid point, so the position is first brought into its
    // block: u = 300 gives 300 - 257 = 43.
    const float bu = u - 257 * std::floor(u / 257);
    const float bv = v - 257 * std::floor(v / 257);
    // The height of one sample unit: 100 units spread over 65535 values. A grid step along x adds
    // 50 sample units, or about 0.076 in height, and one along y adds 80, or about 0.122.
    const float k = 1.5259022e-05f * 100;
    // The first sample of a block is 1000, which stands at (0.01526 - 0.5) * 100 + 474.9, about
    // 426.43.
    return (1000 * 1.5259022e-05f - 0.5f) * 100 + 474.9f + 50 * k * bu + 80 * k * bv;
}

// The files and the terrain are built once and shared by the whole suite, so a test of this class
// may only query the terrain and not change it. Tests that need other ground, or that release a
// terrain, build their own.
class TerrainQueryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        files = new HeightFiles(terrain_test::linearSample);
        // Ownership passes from the unique_ptr to the static pointer, and TearDownTestSuite has to
        // delete it.
        terrain = terrain_test::worldTerrain(*files).release();
    }
    static void TearDownTestSuite() {
        // The terrain goes before the files it was built from, the reverse of the order of
        // building.
        delete terrain;
        delete files;
    }
    static float worldX(float u) { return kMinX + u * kStep; }
    static float worldY(float v) { return kMinY + v * kStep; }
    static HeightFiles* files;
    static Terrain* terrain;
};
HeightFiles* TerrainQueryTest::files = nullptr;
Terrain* TerrainQueryTest::terrain = nullptr;

TEST_F(TerrainQueryTest, LinearFilesGiveThePlaneInsideEveryBlock) {
    // Cells that lie wholly inside a block, in all nine blocks.
    int checked = 0;
    // Neither step is a multiple of the cell's 4 grid steps, so the points land at changing places
    // within the cells and on both sides of the diagonals.
    for (float u = 8.3f; u < 768; u += 13.7f) {
        for (float v = 8.9f; v < 768; v += 11.3f) {
            const float bu = u - 257 * std::floor(u / 257), bv = v - 257 * std::floor(v / 257);
            // Block borders do not fall on cell borders: the cell from 256 to 260 has one corner
            // in the first block and the next in the second, where the samples start again. Its
            // ground is not on either plane, so points within 4 steps or so of a block's border
            // are left out.
            if (bu < 4 || bu > 252 || bv < 4 || bv > 252) continue;
            ASSERT_NEAR(terrain->terrainHeight(worldX(u), worldY(v)), linearGround(u, v), 2e-3)
                << u << "," << v;
            ++checked;
        }
    }
    // Guards against a loop that passes because it skipped nearly every point.
    EXPECT_GT(checked, 2000);
    // Two neighbouring cells with opposite diagonals. In the cell from (8, 16) to (12, 20), point
    // (10, 18) has equal offsets 2 and 2 and lies on the diagonal. In the cell from (12, 16) to
    // (16, 20), the offsets of (13, 19) are 1 and 3; they add up to 4, which puts it on the
    // falling diagonal.
    struct Case {
        float u, v;
        const char* what;
    } cases[] = {
        {10, 18, "diagonal from (i0, j0) to (i1, j1), on it"},
        {9, 19, "that cell, above its diagonal"},
        {11, 17, "that cell, below its diagonal"},
        {13, 19, "diagonal from (i1, j0) to (i0, j1), on it"},
        {12.5f, 17.5f, "that cell, below its diagonal"},
        {14.5f, 19.5f, "that cell, above its diagonal"},
        {13.3f, 16, "on a grid line in y (fv = 0)"},
        {16, 21.7f, "on a grid line in x (fu = 0)"},
        {16, 20, "on a grid point"},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(terrain->terrainHeight(worldX(c.u), worldY(c.v)), linearGround(c.u, c.v), 2e-3) << c.what;
}

TEST_F(TerrainQueryTest, OnAndOutsideTheBorderTheGroundIs450) {
    // Comparisons with NaN are false, so a plain test for being outside would let it through to
    // the grid lookup. It has to end up with the outside answer instead.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x, y;
    } outside[] = {{2050, -4500}, {5050, -4500}, {3000, -6000}, {3000, -3000},
                   {1000, -4500}, {3000, 100},   {nan, -4500},  {3000, nan}};
    // The border itself counts as outside, on all four sides, and the answer there is exactly 450.
    for (const Case& c : outside) EXPECT_EQ(terrain->terrainHeight(c.x, c.y), 450.0f) << c.x << "," << c.y;
    const float inside = terrain->terrainHeight(2050.01f, -4500);
    EXPECT_NE(inside, 450.0f);
    EXPECT_NEAR(inside, linearGround(0.01f / kStep, 1500 / kStep), 1e-2);
    // Outside the square the normal points straight up.
    EXPECT_EQ(terrain->normalAt(2050, -4500).z, 1.0f);
    EXPECT_EQ(terrain->normalAt(6000, -4500).x, 0.0f);
}

TEST_F(TerrainQueryTest, NormalsBlendTheCellsCorners) {
    const TerrainMesh& mesh = terrain->core()->mesh();
    const TerrainSample& s = mesh.sampleAtIndex(40, 80);
    // 40 and 80 are multiples of 4, so this point is a cell corner and the blend gives that
    // corner's sample its full weight.
    const qvVector corner = terrain->normalAt(worldX(40), worldY(80));
    EXPECT_FLOAT_EQ(corner.x, s.nx);
    EXPECT_FLOAT_EQ(corner.y, s.ny);
    EXPECT_FLOAT_EQ(corner.z, s.nz);
    qvVector mean;
    // The point (42, 82) is the middle of the cell, where each of the four corners weighs a
    // quarter. The blend is compared with the plain mean, which is not brought back to length 1.
    for (auto [i, j] : {std::pair{40, 80}, std::pair{44, 80}, std::pair{40, 84}, std::pair{44, 84}}) {
        const TerrainSample& c = mesh.sampleAtIndex(i, j);
        mean += qvVector(c.nx, c.ny, c.nz) * 0.25f;
    }
    const qvVector middle = terrain->normalAt(worldX(42), worldY(82));
    EXPECT_NEAR(middle.x, mean.x, 1e-6);
    EXPECT_NEAR(middle.y, mean.y, 1e-6);
    EXPECT_NEAR(middle.z, mean.z, 1e-6);
}

TEST_F(TerrainQueryTest, GroundIsContinuousAcrossDiagonalsAndCells) {
    // Over rolling hills, not a plane: the height never jumps.
    HeightFiles hills(testkit::terrainHills);
    auto t = terrain_test::worldTerrain(hills);
    for (float u = 1.0f; u < 767; u += 0.37f) {
        const float v = 3 + 0.9f * u;
        if (v >= 767) break;
        const float h = t->terrainHeight(worldX(u), worldY(v));
        // The second point is about 0.0022 units away, so a difference of 0.02 would need a slope
        // of about 9. The limit therefore catches a jump between triangles without tripping over
        // the hills themselves.
        ASSERT_NEAR(t->terrainHeight(worldX(u) + 0.002f, worldY(v) + 0.001f), h, 0.02f) << u << "," << v;
    }
}

TEST_F(TerrainQueryTest, SegmentTestFindsWhereASphereMeetsTheGround) {
    // Offsets of 0.3 and 0.6 within a cell keep the point off the grid lines and the diagonal.
    const float x0 = worldX(100.3f), y0 = worldY(120.6f);
    const qvVector g(x0, y0, terrain->terrainHeight(x0, y0));
    // The plane's normal: the ground rises along x and y.
    const float k = 1.5259022e-05f * 100 / kStep;
    // Dividing by kStep turned the rise per grid step into a slope per world unit, about 0.0195
    // along x and 0.0313 along y. The normal leans against the rise, hence the minus signs.
    const qvVector n = normalize(qvVector(-50 * k, -80 * k, 1));
    const float r = 0.5f;
    auto onGround = [&](const qvVector& p) {
        return std::fabs(p.z - terrain->terrainHeight(p.x, p.y)) < 2e-3;
    };
    qvVector hit, normal;

    // Resting on the ground at the start.
    ASSERT_EQ(terrain->intersectSegment(g + n * r, g + n * r + qvVector(0, 0, 3), r, hit, normal), 1);
    // The hit is the point where the sphere touches the ground, not its centre: the centre starts
    // at g + n * r and the hit is g. Touching at the start counts even though the path leads
    // upwards.
    EXPECT_NEAR(length(hit - g), 0, 2e-3);
    EXPECT_NEAR(length(normal - n), 0, 1e-3);
    // Falling through it, four pieces of 5.
    ASSERT_EQ(terrain->intersectSegment(g + qvVector(0, 0, 10), g - qvVector(0, 0, 10), r, hit, normal), 1);
    EXPECT_TRUE(onGround(hit));
    // Stepping back along the normal by r gives the sphere's centre, which must stand r above the
    // plane.
    EXPECT_NEAR(dot(hit + n * r - g, n), r, 2e-3);
    // The fall is vertical, so the centre keeps the x of the path, while the hit lies r * n.x to
    // the side of it.
    EXPECT_NEAR(hit.x + r * n.x, x0, 2e-3);
    // Starting under the ground: no contact.
    EXPECT_EQ(terrain->intersectSegment(g - qvVector(0, 0, 1), g + qvVector(0, 0, 3), r, hit, normal), 0);
    // Shorter than a piece: tested as one.
    ASSERT_EQ(terrain->intersectSegment(g + qvVector(0, 0, 3), g - qvVector(0, 0, 1), r, hit, normal), 1);
    EXPECT_TRUE(onGround(hit));
    // Passing high above it.
    EXPECT_EQ(terrain->intersectSegment(g + qvVector(0, 0, 10), g + qvVector(4, 30, 10), r, hit, normal), 0);
    // A long slanted fall meets it in a later piece, its centre on the path.
    const qvVector from = g + qvVector(-40, -25, 30), to = g + qvVector(8, 5, -6);
    // The path is about 67 long and the sphere touches after some 55 of it, so several pieces
    // without contact have to be passed first.
    ASSERT_EQ(terrain->intersectSegment(from, to, r, hit, normal), 1);
    EXPECT_TRUE(onGround(hit));
    const qvVector centre = hit + normal * r;
    const qvVector path = normalize(to - from);
    // With path of length 1, the length of the cross product is the distance of the centre from
    // the line of travel.
    EXPECT_NEAR(length(cross(centre - from, path)), 0, 2e-2);
    EXPECT_GT(length(centre - from), 25);
    // A point that does not move, resting.
    EXPECT_EQ(terrain->intersectSegment(g + n * 0.2f, g + n * 0.2f, r, hit, normal), 1);
    // Outside the square the ground is the 450 plane.
    ASSERT_EQ(terrain->intersectSegment(qvVector(1000, 0, 455), qvVector(1000, 0, 440), r, hit, normal), 1);
    // The fall from 455 to 440 crosses the flat outside ground, whose normal is straight up.
    EXPECT_NEAR(hit.z, 450, 1e-3);
    EXPECT_NEAR(normal.z, 1, 1e-6);
}

TEST_F(TerrainQueryTest, VegetationAreaLeavesAStripAlongTheHighSides) {
    // The strip is 60 wide: 5050 - 60 = 4990 and -3000 - 60 = -3060, both still inside. The low
    // sides have no strip, and their border counts as inside, unlike in terrainHeight.
    struct Case {
        float x, y;
        int inside;
    } cases[] = {{2050, -6000, 1},    {4990, -3060, 1},    {4990.5f, -3500, 0},
                 {3000, -3059.5f, 0}, {2049.9f, -5000, 0}, {3000, -6000.1f, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(terrain->insideVegetationArea(qvVector(c.x, c.y, 0)), c.inside) << c.x << "," << c.y;
}

TEST(TerrainReleaseTest, AReleasedTerrainAnswersAsOutsideAndDrawsNothing) {
    HeightFiles files(terrain_test::flatSample);
    auto t = terrain_test::worldTerrain(files);
    // The flat files put the ground near 474.9, so an answer of 450 after the release can only be
    // the outside one.
    EXPECT_NE(t->terrainHeight(3000, -4000), 450.0f);
    // Releasing drops the core but leaves the Terrain object usable: queries, setView and update
    // may still be called on it.
    t->release();
    EXPECT_EQ(t->core(), nullptr);
    EXPECT_EQ(t->terrainHeight(3000, -4000), 450.0f);
    terrain_test::RecordingTarget target;
    t->setView(qvVector(3000, -4000, 480), unitY, unitZ);
    t->update(&target, true);
    EXPECT_TRUE(target.calls.empty());
}

}  // namespace
