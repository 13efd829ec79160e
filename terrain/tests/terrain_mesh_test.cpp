// The terrain's mesh: vertices from grid points, the texture window that
// follows the camera, the view wedges, the two index lists split by height,
// and the device calls of drawing.
#include "terrain/terrain_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/warning_log.h"
#include "terrain_test_support.h"

namespace {

using terrain_test::HeightFiles;
using terrain_test::RecordingTarget;

// The mesh covers a square of 3000 by 3000 around kOrigin (3550, -4500), cut into 768 steps each
// way. The file streams stay owned by the HeightFiles, so that object has to be alive while load
// reads them.
std::unique_ptr<TerrainMesh> loadedMesh(const HeightFiles& files) {
    auto mesh = std::make_unique<TerrainMesh>(terrain_test::kOrigin, 3000, 3000, 768, 768);
    mesh->load(files.files(), kTerrainFileCount);
    return mesh;
}

TEST(TerrainMeshTest, VerticesStandOnTheirGridPointsWithWindowedTextureCoordinates) {
    HeightFiles files(terrain_test::linearSample);
    auto mesh = loadedMesh(files);
    // 3000 / 768 gives the step 3.90625. Half the size to either side of the origin gives the
    // borders: 3550 - 1500 = 2050 and -4500 + 1500 = -3000.
    EXPECT_FLOAT_EQ(mesh->stepX(), 3.90625f);
    EXPECT_FLOAT_EQ(mesh->minX(), 2050);
    EXPECT_FLOAT_EQ(mesh->maxY(), -3000);
    // The camera at grid (100, 200) puts the window there.
    mesh->setView(qvVector(2050 + 100 * 3.90625f, -6000 + 200 * 3.90625f, 500), qvVector(0, 1, 0), unitZ);
    EXPECT_FLOAT_EQ(mesh->windowCentreX(), 100);
    EXPECT_FLOAT_EQ(mesh->windowCentreY(), 200);
    const TerrainMeshVertex v = mesh->makeVertex(300, 260);
    EXPECT_FLOAT_EQ(v.x, 2050 + 300 * 3.90625f);
    EXPECT_FLOAT_EQ(v.y, -6000 + 260 * 3.90625f);
    EXPECT_EQ(v.z, mesh->heightAtIndex(300, 260));
    // A file spans 257 grid points, so grid point (300, 260) is row 43, column 3 of its block, and
    // its linear sample is 1000 + 2150 + 240 = 3390.
    EXPECT_EQ(v.z, terrainSampleHeight(1000 + 50 * 43 + 80 * 3));
    const TerrainSample& s = mesh->sampleAtIndex(300, 260);
    EXPECT_EQ(v.nx, s.nx);
    EXPECT_EQ(v.nz, s.nz);
    // Texture coordinates count grid steps from the window's centre, not from the grid's corner:
    // 300 - 100 = 200 and 260 - 200 = 60. The first set then scales by 1/8 and the second by 1/3.
    EXPECT_FLOAT_EQ(v.ua, 200 * 0.125f);
    EXPECT_FLOAT_EQ(v.va, 60 * 0.125f);
    EXPECT_FLOAT_EQ(v.ub, 200 * 0.33333334f);
    EXPECT_FLOAT_EQ(v.vb, 60 * 0.33333334f);
}

TEST(TerrainMeshTest, TextureWindowFollowsTheCameraInSteps) {
    HeightFiles files(terrain_test::flatSample);
    auto mesh = loadedMesh(files);
    // Turns grid coordinates into a camera position, so that the distances below can be read in
    // grid steps.
    auto at = [](float gi, float gj) { return qvVector(2050 + gi * 3.90625f, -6000 + gj * 3.90625f, 470); };
    // The flag is already raised before the first view is set. The test lowers it by hand, so each
    // later check tells only of moves made since then.
    EXPECT_TRUE(mesh->textureWindowMoved);
    mesh->setView(at(300, 300), unitY, unitZ);
    mesh->textureWindowMoved = false;
    // 20 steps away: it stays; 30: one step of 24; 50: onto the camera.
    mesh->setView(at(320, 300), unitY, unitZ);
    EXPECT_FLOAT_EQ(mesh->windowCentreX(), 300);
    EXPECT_FALSE(mesh->textureWindowMoved);
    mesh->setView(at(330, 300), unitY, unitZ);
    EXPECT_FLOAT_EQ(mesh->windowCentreX(), 324);
    EXPECT_TRUE(mesh->textureWindowMoved);
    mesh->textureWindowMoved = false;
    // The axes move on their own. The window stands at (324, 300): the camera is 6 steps away in
    // x, so x stays, and 50 away in y, so y jumps straight to 250.
    mesh->setView(at(330, 250), unitY, unitZ);
    EXPECT_FLOAT_EQ(mesh->windowCentreY(), 250);
    EXPECT_FLOAT_EQ(mesh->windowCentreX(), 324);
    EXPECT_TRUE(mesh->textureWindowMoved);
    // Whole repeats of both sets: a step of 24 shifts them by 3 and 8.
    EXPECT_FLOAT_EQ(24 * 0.125f, 3);
    EXPECT_FLOAT_EQ(24 * 0.33333334f, 8);
}

TEST(TerrainMeshTest, WedgesOfSixtyAndFortyFiveDegrees) {
    HeightFiles files(terrain_test::flatSample);
    auto mesh = loadedMesh(files);
    // Only the horizontal part of the direction shapes the wedges, so (0, 5, 1) looks along +y.
    // The cases are offsets from the camera, with tx to the side and ty ahead.
    mesh->setView(qvVector(3000, -4000, 480), qvVector(0, 5, 1), unitZ);
    // At 100 ahead the 60° edge lies at 100 * tan 60° = 173.2 to the side, hence 173 inside and
    // 180 outside. The point (180, 100) is only 180 * 0.5 - 100 * 0.866 = 3.4 from that edge, so a
    // radius of 10 reaches over it. From the 45° edge it is 80 / 1.414 = 56.6 away, which 10 does
    // not cover.
    struct Case {
        float tx, ty, r;
        bool outer, inner;
    } cases[] = {
        {0, 100, 0, true, true},      // straight ahead
        {0, -100, 0, false, false},   // behind
        {100, 100, 0, true, true},    // on the inner edge (45°)
        {100, 90, 0, true, false},    // just past it
        {173, 100, 0, true, false},   // 60° less a hair
        {180, 100, 0, false, false},  // past 60°
        {180, 100, 10, true, false},  // but its circle reaches in
        {-100, 100, 0, true, true},   // the left edge
        {0, -10, 11, true, true},     // the camera inside the circle
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mesh->inOuterWedge(c.tx, c.ty, c.r), c.outer) << c.tx << "," << c.ty;
        EXPECT_EQ(mesh->inInnerWedge(c.tx, c.ty, c.r), c.inner) << c.tx << "," << c.ty;
    }
    // Looking straight down (no horizontal direction) keeps the wedges.
    mesh->setView(qvVector(3000, -4000, 480), qvVector(0, 0, -1), unitZ);
    // The wedges still face +y from the view before: the point behind stays out and the point
    // ahead stays in.
    EXPECT_FALSE(mesh->inOuterWedge(0, -100, 0));
    EXPECT_TRUE(mesh->inOuterWedge(0, 100, 0));
    // A zero direction too.
    mesh->setView(qvVector(3000, -4000, 480), qvVector(0, 0, 0), unitZ);
    EXPECT_EQ(mesh->viewDirection().y, normalize(qvVector(0, 0, -1)).y);
}

// A vertex buffer with chosen heights.
std::vector<TerrainMeshVertex> heights(std::initializer_list<float> zs) {
    std::vector<TerrainMeshVertex> v;
    for (float z : zs) {
        v.emplace_back();
        v.back().z = z;
    }
    return v;
}

TEST(TerrainMeshTest, TrianglesSplitIntoLowerAndUpperListsAtTheirHighestVertex) {
    HeightFiles files(terrain_test::flatSample);
    auto mesh = loadedMesh(files);
    // Vertex 2 stands just under the split height and vertex 3 exactly on it. Together they show
    // that a triangle goes to the lower list only if all three heights are strictly below 459.4.
    const std::vector<TerrainMeshVertex> v = heights({440, 450, 459.39f, 459.4f, 500});
    // The order matters: beginMesh empties the lists and sets the vertex count to 0,
    // setVertexBuffer then supplies the heights, and addTriangle needs those heights to choose a
    // list.
    mesh->beginMesh();
    mesh->setVertexBuffer(v.data(), static_cast<int>(v.size()));
    mesh->addTriangle(0, 1, 2);  // all below 459.4
    mesh->addTriangle(0, 3, 1);  // one at 459.4
    mesh->addTriangle(4, 2, 0);  // one above
    // The counts are of indices, not triangles: one triangle gives 3 and two give 6.
    ASSERT_EQ(mesh->lowerCount(), 3);
    ASSERT_EQ(mesh->upperCount(), 6);
    // Drawn as (a, c, b).
    EXPECT_EQ(std::vector<uint16_t>(mesh->lowerIndices(), mesh->lowerIndices() + 3),
              (std::vector<uint16_t>{0, 2, 1}));
    // Triangles keep the order in which they were added, each with its last two corners swapped:
    // (0, 3, 1) is stored as 0, 1, 3 and (4, 2, 0) as 4, 0, 2.
    EXPECT_EQ(std::vector<uint16_t>(mesh->upperIndices(), mesh->upperIndices() + 6),
              (std::vector<uint16_t>{0, 1, 3, 4, 0, 2}));
    mesh->beginMesh();
    EXPECT_EQ(mesh->lowerCount(), 0);
    EXPECT_EQ(mesh->upperCount(), 0);
    EXPECT_EQ(mesh->vertexCount(), 0);
}

TEST(TerrainMeshTest, DrawingSetsClippingThenEachListWithItsMaterial) {
    HeightFiles files(terrain_test::flatSample);
    auto mesh = loadedMesh(files);
    // Only vertex 2, at 470, reaches the upper range. Of the three triangles below, the first and
    // third avoid it and make 6 lower indices, while the second uses it and makes 3 upper ones.
    const std::vector<TerrainMeshVertex> v = heights({440, 450, 470, 445});
    MaterialRecord lower = terrain_test::namedMaterial("ter000"),
                   middle = terrain_test::namedMaterial("ter050"),
                   upper = terrain_test::namedMaterial("ter100");
    mesh->setMaterials(&lower, &middle, &upper);
    mesh->beginMesh();
    mesh->setVertexBuffer(v.data(), 4);
    mesh->addTriangle(0, 1, 3);
    mesh->addTriangle(0, 1, 2);
    mesh->addTriangle(1, 3, 0);
    RecordingTarget target;
    target.failDraws = true;  // failures change nothing
    mesh->draw(target);
    // In a draw line the first number is the vertex count and the second the index count. Both
    // lists share the one buffer of 4 vertices. The middle material is given but no call selects
    // it.
    EXPECT_EQ(target.calls, (std::vector<std::string>{"clipping on", "material ter000", "draw 4 6",
                                                      "material ter100", "draw 4 3"}));
    // An empty list still selects its material but draws nothing.
    mesh->beginMesh();
    mesh->setVertexBuffer(v.data(), 4);
    mesh->addTriangle(0, 1, 2);
    target.calls.clear();
    mesh->draw(target);
    EXPECT_EQ(target.calls,
              (std::vector<std::string>{"clipping on", "material ter000", "material ter100", "draw 4 3"}));
    // Without materials nothing but the clipping state.
    mesh->setMaterials(nullptr, nullptr, nullptr);
    target.calls.clear();
    mesh->draw(target);
    EXPECT_EQ(target.calls, (std::vector<std::string>{"clipping on"}));
}

TEST(TerrainMeshDeathTest, FullListsAndIndicesPastTheBufferAreFatal) {
    HeightFiles files(terrain_test::flatSample);
    auto mesh = loadedMesh(files);
    const std::vector<TerrainMeshVertex> v = heights({440, 450, 445});
    mesh->beginMesh();
    mesh->setVertexBuffer(v.data(), 3);
    // Fills the lower list to its last place, three indices at a time. This comes out even only if
    // the capacity divides by 3, which the count check after the loop confirms.
    for (int k = 0; k < kTerrainIndexCapacity / 3; ++k) mesh->addTriangle(0, 1, 2);
    EXPECT_EQ(mesh->lowerCount(), kTerrainIndexCapacity);
    // The statement runs in a child process that ends there, so this process keeps its full list
    // unchanged. The log the child wrote stays in the test's folder and can be read here.
    EXPECT_EXIT(mesh->addTriangle(0, 1, 2), ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_NE(files.dir().read("warn.log").find("Error = APPERR_GENERIC File = terrain_mesh.cpp"),
              std::string::npos);
    // The list is emptied first, so that the exit below comes from the index and not from the full
    // list. With 3 vertices the valid indices are 0 to 2, and 3 is the first one past them.
    mesh->beginMesh();
    mesh->setVertexBuffer(v.data(), 3);
    EXPECT_EXIT(mesh->addTriangle(0, 3, 2), ::testing::ExitedWithCode(kFatalExitCode), "");
}

}  // namespace
