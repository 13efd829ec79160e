// The sea's vertex buffer and index lists: lazy vertices, waves on the fine
// triangles only, the winding of the lists, the texture sets and the
// tiling origin that follows the camera.
#include "marine/sea_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Drives a SeaMesh by the sequence of calls that makes up a frame and checks the vertices and
// index lists it leaves. Grid, waves, amplitude, time and view are set first, then beginMesh opens
// the frame, addVertex enters the vertices, and addTriangle fills them in and files their indices.
// The order matters, because a vertex is computed when a triangle first uses it, from the settings
// in force then. Expected heights repeat the amplitude and time that the fixture sets, so the two
// must be changed together.
const qvVector kCentre(-400, 3500, 0);

// A mesh ready for a frame. The tests change single settings afterwards, and must do so before
// triangle() computes the vertices concerned.
struct Frame {
    Frame() : mesh(kCentre, 4500, 2000) {
        mesh.allocate(mesh.grid().nx * kSeaCellSteps, mesh.grid().ny * kSeaCellSteps);
        mesh.setWaves(seaWaveScales(seaWindWaves(kSeaCreationWind)));
        mesh.setAmplitude(1.3f);
        mesh.setTime(4321);
        mesh.setView(qvVector(0, 3500, 40), qvVector(1, 0, 0));
    }
    // Emits vertices at the grid points given, in order.
    void vertices(std::vector<std::pair<uint32_t, uint32_t>> points) {
        mesh.beginMesh();
        table.clear();
        for (auto [i, j] : points) {
            LodVertex v;
            v.i = i;
            v.j = j;
            // The slot is the vertex's place in the table, the same number that triangle() takes
            // as an index.
            v.slot = static_cast<uint16_t>(table.size());
            table.push_back(v);
        }
        // Vertices go in only once the table is complete, so it no longer grows while triangle()
        // takes addresses into it.
        for (const LodVertex& v : table) mesh.addVertex(v);
    }
    // Indices must lie inside the table, since they are used unchecked to take addresses. The
    // level decides between the fine and the coarse list.
    void triangle(uint16_t a, uint16_t b, uint16_t c, uint32_t level) {
        SeaTriangle t;
        t.level = level;
        t.v[0] = &table[a];
        t.v[1] = &table[b];
        t.v[2] = &table[c];
        mesh.addTriangle(a, b, c, t);
    }
    SeaMesh mesh;
    std::vector<LodVertex> table;
};

TEST(SeaMesh, VerticesWaitUntilATriangleUsesThem) {
    Frame f;
    f.vertices({{300, 60}, {301, 60}, {301, 61}, {500, 100}});
    ASSERT_EQ(f.mesh.vertices().size(), 4u);
    // Until a triangle uses it, a vertex carries the marker in x and its grid point in y and z,
    // here 500 and 100.
    EXPECT_EQ(f.mesh.vertices()[3].x, kSeaUncomputed);
    EXPECT_EQ(f.mesh.vertices()[3].y, 500.0f);
    EXPECT_EQ(f.mesh.vertices()[3].z, 100.0f);
    f.triangle(0, 1, 2, 9);
    EXPECT_EQ(f.mesh.vertices()[3].x, kSeaUncomputed);
    EXPECT_NE(f.mesh.vertices()[0].x, kSeaUncomputed);
}

TEST(SeaMesh, FineTrianglesWaveAndCoarseOnesStayFlatInReversedWinding) {
    Frame f;
    f.vertices({{300, 60}, {301, 60}, {301, 61}, {400, 80}, {404, 80}, {404, 84}});
    // The wave level itself still counts as coarse, so fine starts one above it. Both lists swap
    // the last two corners: 0, 1, 2 is stored as 0, 2, 1.
    f.triangle(0, 1, 2, kSeaWaveLevel + 1);
    f.triangle(3, 4, 5, kSeaWaveLevel);
    EXPECT_EQ(f.mesh.fineIndices(), (std::vector<uint16_t>{0, 2, 1}));
    EXPECT_EQ(f.mesh.coarseIndices(), (std::vector<uint16_t>{3, 5, 4}));
    const SeaGrid& g = f.mesh.grid();
    for (int k = 0; k < 3; ++k) {
        const SeaVertex& wave = f.mesh.vertices()[k];
        const uint32_t i = f.table[k].i, j = f.table[k].j;
        EXPECT_FLOAT_EQ(wave.x, g.worldX(i));
        EXPECT_FLOAT_EQ(wave.y, g.worldY(j));
        EXPECT_NEAR(wave.z, seaWaveHeight(f.mesh.waves(), 1.3f, wave.x, wave.y, 4321), 1e-5);
        EXPECT_NEAR(std::hypot(wave.nx, wave.ny, wave.nz), 1.0f, 1e-5);
        const SeaVertex& flat = f.mesh.vertices()[k + 3];
        EXPECT_EQ(flat.z, 0.0f);
        EXPECT_EQ(flat.nz, 1.0f);
        // Tiling relative to the origin the camera set, the second set 1.2
        // times larger.
        EXPECT_FLOAT_EQ(flat.u0, (static_cast<float>(f.table[k + 3].i) - f.mesh.textureOriginX()) / 10);
        EXPECT_FLOAT_EQ(flat.v1, flat.v0 / 1.2f);
    }
}

// Vertices 1 and 2 belong to both triangles and vertex 3 only to the second. The first use
// computes a vertex and later uses leave it alone, so a flat triangle can keep a waving corner and
// the other way round.
TEST(SeaMesh, ASharedVertexTakesTheFormOfItsFirstTriangle) {
    for (bool fineFirst : {true, false}) {
        SCOPED_TRACE(fineFirst);
        Frame f;
        f.vertices({{300, 60}, {301, 60}, {301, 61}, {302, 61}});
        f.triangle(0, 1, 2, fineFirst ? 10 : 5);
        f.triangle(1, 3, 2, fineFirst ? 5 : 10);
        const SeaVertex& shared = f.mesh.vertices()[1];
        const SeaVertex& secondOnly = f.mesh.vertices()[3];
        if (fineFirst) {
            EXPECT_NE(shared.nz, 1.0f);  // tilted by the wave
            EXPECT_EQ(secondOnly.nz, 1.0f);
        } else {
            EXPECT_EQ(shared.nz, 1.0f);
            EXPECT_NE(secondOnly.nz, 1.0f);
        }
    }
}

TEST(SeaMesh, ReflectionOfAFlatVertexStraightBelowTheCamera) {
    Frame f;
    const SeaGrid& g = f.mesh.grid();
    // The camera stands exactly over grid point (400, 80), and is placed before the triangle that
    // computes the vertices.
    f.mesh.setView(qvVector(g.worldX(400), g.worldY(80), 50), qvVector(1, 0, 0));
    f.vertices({{400, 80}, {404, 80}, {404, 84}});
    f.triangle(0, 1, 2, 3);
    const SeaVertex& below = f.mesh.vertices()[0];
    EXPECT_NEAR(below.u2, 0.5f, 1e-5);
    EXPECT_NEAR(below.v2, 0.5f, 1e-5);
    // Looking across the sea, the map shifts away from the camera.
    EXPECT_GT(f.mesh.vertices()[1].u2, 0.5f);
}

TEST(SeaMesh, TextureOriginFollowsTheCameraInLongJumps) {
    // Built without Frame, whose setView would already have moved the origin from its starting
    // value.
    SeaMesh mesh(kCentre, 4500, 2000);
    const SeaGrid& g = mesh.grid();
    mesh.allocate(g.nx * kSeaCellSteps, g.ny * kSeaCellSteps);
    EXPECT_EQ(mesh.textureOriginX(), kSeaTextureOriginStart);
    mesh.setView(qvVector(g.worldX(100), g.worldY(50), 10), qvVector(1, 0, 0));
    EXPECT_NEAR(mesh.textureOriginX(), 100, 1e-2);
    EXPECT_NEAR(mesh.textureOriginY(), 50, 1e-2);
    // The origin stays until the camera's grid place is more than 256 times
    // the step away from it.
    const float reach = kSeaTextureOriginReach * g.stepX;
    mesh.setView(qvVector(g.worldX(100) + (reach - 2) * g.stepX, g.worldY(50), 10), qvVector(1, 0, 0));
    EXPECT_NEAR(mesh.textureOriginX(), 100, 1e-2);
    mesh.setView(qvVector(g.worldX(100) + (reach + 2) * g.stepX, g.worldY(50), 10), qvVector(1, 0, 0));
    // Past the reach the origin jumps to the camera's own grid place, not by a fixed amount.
    EXPECT_NEAR(mesh.textureOriginX(), 100 + reach + 2, 1e-1);
    // Far off the area the camera's grid place is clamped to it.
    mesh.setView(qvVector(-1e6f, 1e6f, 10), qvVector(1, 0, 0));
    EXPECT_EQ(mesh.cameraGridX(), 0.0f);
    EXPECT_EQ(mesh.cameraGridY(), static_cast<float>(g.ny * kSeaCellSteps));
}

TEST(SeaMesh, HeightAddsRipplesOnlyInACalmSea) {
    Frame f;
    const qvVector p(-300, 3400, 0);
    const float waves = seaWaveHeight(f.mesh.waves(), 1.3f, p.x, p.y, 4321);
    EXPECT_EQ(f.mesh.heightAt(p), waves);
    // At 1.3 the height is the wave alone, at 0.5 the ripples come on top. They depend on x and
    // time, not on y.
    f.mesh.setAmplitude(0.5f);
    EXPECT_NEAR(f.mesh.heightAt(p),
                seaWaveHeight(f.mesh.waves(), 0.5f, p.x, p.y, 4321) + seaRipples(p.x, 4321), 1e-6);
}

TEST(SeaMesh, TrianglesOverVerticesOutsideTheFrameAreLeftOut) {
    Frame f;
    f.vertices({{300, 60}, {301, 60}});
    f.triangle(0, 1, 1, 9);
    SeaTriangle t;
    t.level = 9;
    // Index 7 has no vertex in a frame of two, so nothing is added. The three indices counted are
    // those of the first triangle, which is kept although it repeats a corner.
    f.mesh.addTriangle(0, 1, 7, t);
    EXPECT_EQ(f.mesh.fineIndices().size(), 3u);
}

}  // namespace
