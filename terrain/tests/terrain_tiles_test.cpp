// The height files: sample heights, the tiling of the three files over the
// grid, reading rows along x, normals with and without the flat-ground
// jitter, and the reports on missing, short and miscounted files.
#include "terrain/terrain_tiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/math.h"
#include "engine/warning_log.h"
#include "platform/crt.h"
#include "terrain_test_support.h"
#include "testkit/terrain_file_writer.h"

namespace {

using terrain_test::HeightFiles;

TEST(TerrainTilesTest, SamplesSpanAHundredUnitsAroundMidScale) {
    // The sample's share of full scale, less one half, times 100, around 474.9: 0 gives 424.9 and
    // 65535 gives 524.9. There is no exact middle value; 32767 lies half a sample unit, 0.00076,
    // below it.
    EXPECT_NEAR(terrainSampleHeight(0), 424.9f, 1e-4);
    EXPECT_NEAR(terrainSampleHeight(65535), 524.9f, 1e-4);
    EXPECT_NEAR(terrainSampleHeight(32767), 474.9f - 0.00076f, 1e-4);
    // 257 rows of 257 samples, two bytes each.
    EXPECT_EQ(kTerrainFileBytes, 132098u);
}

TEST(TerrainTilesTest, GridBlocksChooseTheirFiles) {
    struct Case {
        int i, j, tile;
    } cases[] = {
        {0, 0, 2},    {256, 256, 2}, {257, 257, 0}, {513, 513, 0}, {600, 600, 2},
        {300, 10, 2}, {257, 600, 2}, {771, 5, 1},   {5, 771, 1},   {771, 771, 1},
        {1, 514, 0},  {0, 514, 1},   {10, 523, 0},  {10, 524, 1},  {256, 769, 0},
        {514, 0, 1},  {514, 1, 0},   {769, 256, 0}, {770, 256, 1}, {770, 257, 2},
    };
    // Blocks are 257 wide. The two corner blocks are shared by tiles 0 and 1 along their diagonal:
    // tile 0 is taken while the offset counted from 514 is smaller than the other index. For i =
    // 10, j = 523 gives 9, less than 10, so tile 0; j = 524 gives 10, so tile 1. Index 771 on
    // either axis leads to tile 1.
    for (const Case& c : cases) EXPECT_EQ(TerrainTileSet::tileOf(c.i, c.j), c.tile) << c.i << "," << c.j;
}

TEST(TerrainTilesTest, RowsRunAlongXAndIndex771ReadsTheFirstRowOfTileOne) {
    TerrainTileSet tiles;
    for (int t = 0; t < 3; ++t) {
        // Within a tile the values reach at most 256 * 70 + 256 = 18176, less than the 20000
        // between tiles. A height therefore tells its tile, and swapped rows and columns show as
        // well: (3, 9) gives 219 but (9, 3) gives 633.
        const std::vector<uint8_t> bytes = testkit::terrainFileBytes(
            t, [](int tile, int r, int c) { return static_cast<uint16_t>(tile * 20000 + r * 70 + c); });
        ASSERT_TRUE(tiles.readTile(t, bytes.data(), bytes.size()));
    }
    auto sample = [](int tile, int r, int c) { return terrainSampleHeight(tile * 20000 + r * 70 + c); };
    EXPECT_EQ(tiles.height(257 + 3, 257 + 9), sample(0, 3, 9));
    EXPECT_EQ(tiles.height(3, 9), sample(2, 3, 9));
    // Index 771 is three whole blocks on, so it wraps to row 0, or to column 0 in the check after
    // this one.
    EXPECT_EQ(tiles.height(771, 9), sample(1, 0, 9));
    EXPECT_EQ(tiles.height(9, 771), sample(1, 9, 0));
    EXPECT_EQ(tiles.height(0, 514), sample(1, 0, 0));
    EXPECT_EQ(tiles.height(1, 514), sample(0, 1, 0));
    // Short data leaves the tile as it was.
    const std::vector<uint8_t> zeros(kTerrainFileBytes - 1, 0);
    // One byte too few is enough for readTile to refuse the data as a whole. The zeros must not
    // have replaced even the samples they would have covered.
    EXPECT_FALSE(tiles.readTile(0, zeros.data(), zeros.size()));
    EXPECT_EQ(tiles.height(260, 266), sample(0, 3, 9));
}

TEST(TerrainTilesTest, FlatGroundGetsTheGeneratorsJitterEverywhere) {
    TerrainTileSet tiles;
    const std::vector<uint8_t> flat = testkit::terrainFileBytes(0, terrain_test::flatSample);
    for (int t = 0; t < 3; ++t) tiles.readTile(t, flat.data(), flat.size());
    // The seed fixes the whole run of random numbers, and the expected values below replay it from
    // the same seed.
    platform::crtSrand(4242);
    tiles.computeNormals();

    // Every grid point draws four numbers; a sample keeps the last grid
    // point that maps onto it. Tile 0's sample (0, 0) is only grid point
    // (257, 257); tile 1's is last written by (514, 0).
    auto expected = [](int i, int j) {
        platform::crtSrand(4242);
        // Grid points are visited with j running fastest, kTerrainGridLast of them for each i, and
        // each one uses four numbers. This is how many were drawn before the point (i, j).
        const long skip = 4L * (static_cast<long>(i) * kTerrainGridLast + j);
        for (long k = 0; k < skip; ++k) platform::crtRand();
        // The numbers are taken into variables one after another, because C++ does not fix the
        // order in which function arguments are evaluated.
        const int r1 = platform::crtRand(), r2 = platform::crtRand();
        const int r3 = platform::crtRand(), r4 = platform::crtRand();
        // The difference of two draws over 32767 lies between -1 and 1, so each tilt lies between
        // -0.5 and 0.5 before the vector is normalized.
        return normalize(qvVector((r2 - r1) / 32767.0f * 0.5f, (r4 - r3) / 32767.0f * 0.5f, 1.0f));
    };
    for (auto [i, j] : {std::pair{257, 257}, std::pair{514, 0}}) {
        const TerrainSample& s = tiles.at(i, j);
        const qvVector n = expected(i, j);
        EXPECT_NEAR(s.nx, n.x, 1e-6) << i << "," << j;
        EXPECT_NEAR(s.ny, n.y, 1e-6);
        EXPECT_NEAR(s.nz, n.z, 1e-6);
    }
    int jittered = 0;
    for (int i = 0; i < 771; i += 37)
        for (int j = 0; j < 771; j += 41) jittered += tiles.at(i, j).nx != 0 || tiles.at(i, j).ny != 0;
    // Steps of 37 and 41 below 771 give 21 and 19 values, so every one of the 399 points looked at
    // must be tilted.
    EXPECT_EQ(jittered, 21 * 19);
}

TEST(TerrainTilesTest, SteepGroundNormalsStandOnTheSlopes) {
    // A sawtooth across x, steep enough for no jitter, and a gentle rise in y.
    TerrainTileSet tiles;
    // The largest sample is 6000 * 7 + 20 * 256 = 47120, which fits in 16 bits. One step up the
    // sawtooth raises the ground by about 9.16 units.
    const std::vector<uint8_t> bytes = testkit::terrainFileBytes(
        0, [](int, int r, int c) { return static_cast<uint16_t>(6000 * (r % 8) + 20 * c); });
    for (int t = 0; t < 3; ++t) tiles.readTile(t, bytes.data(), bytes.size());
    tiles.computeNormals();
    // Twice the spacing the normals are computed with, which is 3000 / 771 and not the mesh's step
    // of 3000 / 768.
    const float twoS = 2 * 3.8910506f;
    // These points are rows 3, 3 and 186 of their blocks. Their neighbours in x all lie on the
    // same rising flank, clear of the drop from the eighth row back to zero.
    for (auto [i, j] : {std::pair{260, 300}, std::pair{3, 100}, std::pair{700, 12}}) {
        const TerrainSample& s = tiles.at(i, j);
        const qvVector n(s.nx, s.ny, s.nz);
        // The vector from one neighbour to the other runs along the surface, so a right normal has
        // a dot product of zero with it.
        const qvVector alongI(twoS, 0, tiles.height(i + 1, j) - tiles.height(i - 1, j));
        const qvVector alongJ(0, twoS, tiles.height(i, j + 1) - tiles.height(i, j - 1));
        EXPECT_NEAR(length(n), 1, 1e-5);
        EXPECT_GT(n.z, 0);
        EXPECT_NEAR(dot(n, alongI), 0, 1e-4) << i << "," << j;
        EXPECT_NEAR(dot(n, alongJ), 0, 1e-4);
        // The ground rises about 18.3 over 7.78 along x, so the normal leans back to an x of about
        // -0.92.
        EXPECT_LT(n.x, -0.5f);
    }
    // At the grid's first row and column the differences are one-sided.
    // (Grid points (0, 600) and (600, 0) are the only ones on their samples.)
    const TerrainSample& rowEdge = tiles.at(0, 600);
    const qvVector n1(rowEdge.nx, rowEdge.ny, rowEdge.nz);
    // There is no grid point before 0, so the x difference is taken from 0 to 1, while the y
    // difference still spans both neighbours.
    EXPECT_NEAR(dot(n1, qvVector(twoS, 0, tiles.height(1, 600) - tiles.height(0, 600))), 0, 1e-4);
    EXPECT_NEAR(dot(n1, qvVector(0, twoS, tiles.height(0, 601) - tiles.height(0, 599))), 0, 1e-4);
    const TerrainSample& columnEdge = tiles.at(600, 0);
    const qvVector n2(columnEdge.nx, columnEdge.ny, columnEdge.nz);
    EXPECT_NEAR(dot(n2, qvVector(twoS, 0, tiles.height(601, 0) - tiles.height(599, 0))), 0, 1e-4);
    EXPECT_NEAR(dot(n2, qvVector(0, twoS, tiles.height(600, 1) - tiles.height(600, 0))), 0, 1e-4);
}

TEST(TerrainTilesTest, LoadReadsEachFileFromItsStartAndNothingPastItsSamples) {
    HeightFiles files(terrain_test::linearSample);
    // A trailing byte and a stream left in the middle change nothing.
    std::FILE* extra = std::fopen(files.list()[1].path.c_str(), "ab");
    std::fputc(0x7F, extra);
    // Closing the stream writes the extra byte out before load reads the file.
    std::fclose(extra);
    std::fseek(files.list()[0].stream, 1000, SEEK_SET);
    TerrainTileSet tiles;
    tiles.load(files.files(), kTerrainFileCount);
    EXPECT_EQ(tiles.height(0, 0), terrainSampleHeight(1000));
    // Row 2, column 1 of tile 0. This is the file whose stream was left at byte 1000, so a load
    // that read on from there would give another height.
    EXPECT_EQ(tiles.height(257 + 2, 257 + 1), terrainSampleHeight(1000 + 100 + 80));
    EXPECT_EQ(tiles.height(771, 771), terrainSampleHeight(1000));
}

// The report a fatal load leaves in the log.
std::string fatalLoad(HeightFiles& files, int count) {
    // The load runs in a child process that ends with the fatal exit code. The tiles and the open
    // streams of this process are untouched, so a test can call this again with the same files;
    // the report comes back through the log on disk.
    EXPECT_EXIT(
        {
            TerrainTileSet tiles;
            tiles.load(files.files(), count);
        },
        ::testing::ExitedWithCode(kFatalExitCode), "");
    return files.dir().read("warn.log");
}

TEST(TerrainTilesDeathTest, ShortFileIsAFatalReportNamingIt) {
    HeightFiles files(terrain_test::flatSample, {2, 1000});
    const std::string log = fatalLoad(files, kTerrainFileCount);
    EXPECT_NE(log.find("terrain2.raw is shorter than 132098 bytes"), std::string::npos) << log;
}

TEST(TerrainTilesDeathTest, WrongCountAndMissingStreamsAreFatalReports) {
    HeightFiles files(terrain_test::flatSample);
    // A wrong count and a missing stream are two separate checks, told apart by the line number in
    // their reports: 59 here and 69 below.
    std::string log = fatalLoad(files, 2);
    EXPECT_NE(log.find("Error = APPERR_INVALIDPARAMS File = tdata, Line = #59, Date = Jun 18 2001"),
              std::string::npos)
        << log;
    std::fclose(files.list()[1].stream);
    // HeightFiles closes every stream that is not null when it is destroyed, so the pointer is
    // cleared to keep this one from being closed twice.
    files.list()[1].stream = nullptr;
    log = fatalLoad(files, kTerrainFileCount);
    EXPECT_NE(log.find("Error = APPERR_INVALIDPARAMS File = tdata, Line = #69, Date = Jun 18 2001"),
              std::string::npos)
        << log;
}

}  // namespace
