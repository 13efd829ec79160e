// Animated texture coordinates against hand-worked values: moves (whole
// for meshes, fractional for faces), turns about the rotation point, the
// four environment mappings, the wave ripple and the bump fallback, and the
// fatal reports of missing coordinate sets.
#include "render/animated_coordinates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/display_device.h"
#include "engine/warning_log.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/material.h"
#include "render/mesh_preparation.h"
#include "render/render_context.h"
#include "render/surface.h"
#include "testkit/temp_dir.h"

namespace {

constexpr float kPi = 3.14159265f;

// Each row gives the pair before and the pair wanted after. The environment rows start from 9, 9,
// far from any wanted value, so a mapping that kept or added to the old pair instead of replacing
// it would show at once.
struct Case {
    const char* what;
    uint32_t flags;
    int envMode;
    qvVector position;
    float u, v;  // the pair before
    double time;
    bool forFace;
    float wantU, wantV;
};

// Every case gets the same move, turn and rotation point; only the flags and envMode differ. A
// case therefore also checks that settings whose flag is absent have no effect on the result.
MaterialRecord layerOf(const Case& c) {
    MaterialRecord m;
    m.flags = kMaterialTextured | c.flags;
    m.moveU = 0.5f;
    m.moveV = -0.25f;
    m.rotation = kPi / 2;
    m.rotPointU = m.rotPointV = 0.5f;
    m.envMode = c.envMode;
    return m;
}

TEST(AnimatedCoordinates, LayerAnimationsAgainstHandValues) {
    // The eye stands at the origin; a vertex below it and ahead reflects
    // R = (0, −E.y, E.z) with E = (0, −1, 1)/√2.
    const qvVector ahead(0, 1, -1);
    const float r = std::sqrt(0.5f);
    // Moves scale with time: after 3 units u gains 1.5 and v loses 0.75. The mesh row keeps both
    // whole, giving 1.75 and -0.25. The face row keeps only the fraction of 1.5, so u ends at
    // 0.75, while -0.75 has no whole part to drop. The turn takes the offset (0.5, 0) from the
    // rotation point to (0, -0.5), giving (0.5, 0).
    const Case cases[] = {
        {"mesh move", kMaterialMove, 0, {}, 0.25f, 0.5f, 3, false, 1.75f, -0.25f},
        {"face move keeps fractions", kMaterialMove, 0, {}, 0.25f, 0.5f, 3, true, 0.75f, -0.25f},
        {"quarter turn", kMaterialRotate, 0, {}, 1.0f, 0.5f, 1, true, 0.5f, 0.0f},
        {"env 0", kMaterialEnvironment, 0, ahead, 9, 9, 0, true, 0.5f, 1.0f},
        {"env 1", kMaterialEnvironment, 1, ahead, 9, 9, 0, true, 0.25f, std::acos(r) * 0.63661978f},
        {"env 2", kMaterialEnvironment, 2, ahead, 9, 9, 0, true, 0.25f, 1 - r * 0.5f},
        // Mode 3 reflects the view-space vertex, its z held to 1.
        {"env 3", kMaterialEnvironment, 3, {0.5f, 3, 2}, 9, 9, 0, true, 0.5f * 0.14285715f + 0.5f, 0.35f},
    };
    const qvMatrix identity;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LayerAnimation a = layerAnimation(layerOf(c), c.time, c.forFace, false);
        // The place holds a pointer to the identity matrix, so that matrix is declared outside the
        // loop and outlives every place. Being an identity, it also lets the env 3 row state its
        // position directly in view space.
        VertexPlace place{c.position, qvVector(), &identity};
        // animateCoordinate changes the pair in place, so it works on copies and the table row
        // stays as written.
        float u = c.u, v = c.v;
        animateCoordinate(a, place, u, v);
        EXPECT_NEAR(u, c.wantU, 1e-5f);
        EXPECT_NEAR(v, c.wantV, 1e-5f);
    }
}

TEST(AnimatedCoordinates, WaveRipplesMeshesOnlyAndLessUnderEnvironment) {
    MaterialRecord m;
    m.flags = kMaterialTextured | kMaterialWave;
    const qvMatrix identity;
    VertexPlace place{qvVector(0, 0, 0), qvVector(), &identity};
    // At time 0 the turn is 0: A = sin 0 + cos 0 = 1, B = cos 0 + sin 0 = 1.
    float u = 0, v = 0;
    // Starting from 0, 0 leaves the bare ripple in u and v: the factors A and B, both 1 here,
    // times the mesh scale of 0.01.
    animateCoordinate(layerAnimation(m, 0, false, true), place, u, v);
    EXPECT_NEAR(u, 0.01f, 1e-6f);
    EXPECT_NEAR(v, 0.01f, 1e-6f);
    // The wave flag is set on the material, yet asking for a face animation leaves the ripple off.
    EXPECT_FALSE(layerAnimation(m, 0, true, true).wave);
    // A quarter of the wave's turn later (4.5 t = π/2) the two swap signs.
    u = v = 0;
    // At t = π/9 the turn is 4.5 · π/9 = π/2. The u offset is again 0.01, while the v offset has
    // gone from 0.01 to -0.01.
    animateCoordinate(layerAnimation(m, kPi / 9, false, true), place, u, v);
    EXPECT_NEAR(u, 0.01f, 1e-5f);
    EXPECT_NEAR(v, -0.01f, 1e-5f);
    // The environment flag is added to the wave flag, not put in its place. The ripple scale then
    // drops to an eighth, from 0.01 to 0.00125.
    m.flags |= kMaterialEnvironment;
    EXPECT_FLOAT_EQ(layerAnimation(m, 0, false, true).waveScale, 0.00125f);
}

// A context with a bound material table, its eye at the origin.
struct Scene {
    // The context is built with the address of the surface, so target has to be declared, and thus
    // constructed, before it.
    Surface target{16, 16, 1, 0};
    RenderContext context{&target};
    std::vector<MaterialRecord> materials;

    // The table is moved into the member first and the body reads only the member, since the
    // parameter is empty by then. The context receives a raw pointer to these records, so the
    // vector must not grow or be replaced after this.
    explicit Scene(std::vector<MaterialRecord> table) : materials(std::move(table)) {
        context.setCamera(qvMatrix(), qvMatrix());
        ResourceTables r;
        r.materials = materials.data();
        r.materialCount = static_cast<int>(materials.size());
        context.bindResources(r);
    }
};

// A triangle whose pool vertices carry one secondary pair (or none).
struct Triangle {
    // The mesh only borrows the pool through vertexTable. Declared first, the pool is destroyed
    // last and so outlives the mesh that points into it.
    std::unique_ptr<MeshVertex[]> pool = std::make_unique<MeshVertex[]>(3);
    MeshNode mesh{"tri"};

    explicit Triangle(bool secondary) {
        const qvVector corners[3] = {{0, 2, 0}, {1, 2, 0}, {1, 2, 1}};
        for (int i = 0; i < 3; ++i) {
            pool[i].position = corners[i];
            pool[i].u = 0.1f * static_cast<float>(i);
            pool[i].v = 0.2f;
            if (secondary) {
                // One secondary pair is two floats. All three corners get the same 0.3, 0.4, while
                // the primary u differs per corner (0, 0.1, 0.2), so the two sets cannot be
                // mistaken for each other.
                pool[i].extraCount = 1;
                pool[i].extra = std::make_unique<float[]>(2);
                pool[i].extra[0] = 0.3f;
                pool[i].extra[1] = 0.4f;
            }
        }
        mesh.vertexTable = pool.get();
        mesh.vertexTableSize = 3;
        Face f;
        f.format = 1;
        f.material = 0;
        f.vertexCount = 3;
        mesh.faces.push_back(f);
        for (int i = 0; i < 3; ++i) {
            FaceVertex fv;
            fv.index = i;
            mesh.faceVertices.push_back(fv);
        }
    }
    // Fills mesh.prepared, which the strided tests index directly, so it has to run before
    // animateStridedTexCoords.
    void prepare(const std::vector<MaterialRecord>& table) {
        MeshPreparation s;
        s.materials = table.data();
        s.materialCount = static_cast<int>(table.size());
        s.deviceVertices = true;
        prepareMesh(mesh, s);
    }
};

TEST(AnimatedCoordinates, FaceLayersWriteTheirOwnSetsAndLeaveStillLayersAlone) {
    std::vector<MaterialRecord> table(2);
    table[0].flags = kMaterialTextured;  // still first layer
    table[0].nextLayer = 1;
    table[1].flags = kMaterialTextured | kMaterialMove;
    table[1].coordSet = 1;
    // After one time unit the face keeps 0.25 of the 1.25 move, which takes the secondary u from
    // 0.3 to 0.55; v stays at 0.4.
    table[1].moveU = 1.25f;  // only the quarter is kept for faces
    Scene scene(table);
    scene.context.time = 1;
    Triangle t(true);
    t.prepare(scene.materials);
    animateStridedTexCoords(scene.context, t.mesh, 0, &scene.materials[0]);
    const PreparedFace& p = t.mesh.prepared[0];
    ASSERT_EQ(p.extraSets, 1);
    // Extra coordinates lie as interleaved pairs, u at 2k and v at 2k + 1. The first layer has no
    // animation flag, so its u must still be the pool's 0.1 · k.
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(p.colouredVertices[k].u, 0.1f * static_cast<float>(k));
        EXPECT_FLOAT_EQ(p.extraCoordinates[2 * k], 0.55f);
        EXPECT_FLOAT_EQ(p.extraCoordinates[2 * k + 1], 0.4f);
    }
}

TEST(AnimatedCoordinatesDeath, MissingCoordinateSetsAreFatal) {
    std::vector<MaterialRecord> table(1);
    table[0].flags = kMaterialTextured | kMaterialMove;
    table[0].coordSet = 1;
    std::snprintf(table[0].name, sizeof table[0].name, "ripple");
    Scene scene(table);
    // The log is looked up by a bare file name, so the test works inside the temporary directory.
    // EXPECT_EXIT runs its statement in a child process: the child ends, but the log it wrote
    // stays on disk for the parent to read.
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    const auto logged = [&dir](const char* text) {
        return dir.read("warn.log").find(text) != std::string::npos;
    };

    Triangle t(false);
    t.prepare(scene.materials);
    // Arrays for set 1 but no secondary pair in the pool to animate.
    t.mesh.prepared[0].extraSets = 1;
    // Six floats make one pair for each of the three corners.
    t.mesh.prepared[0].extraCoordinates = std::make_unique<float[]>(6);
    EXPECT_EXIT(animateStridedTexCoords(scene.context, t.mesh, 0, &scene.materials[0]),
                ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_TRUE(logged("Have not secondary texture coordinate for ripple"));

    MeshCoordinateTables tables;
    tables.vertices = t.pool.get();
    tables.vertexCount = 3;
    float out[6];
    tables.sets[1] = out;
    EXPECT_EXIT(animateMeshTexCoords(scene.context, tables, &scene.materials[0]),
                ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_TRUE(logged("Texture coordinates are absent for moving texture ripple"));
    // Only ownSets changes between the two calls, and it leads to a different report, one that
    // also names the coordinate set. The wording differs enough that the earlier message left in
    // the log cannot satisfy the last check.
    tables.ownSets = 2;
    EXPECT_EXIT(animateMeshTexCoords(scene.context, tables, &scene.materials[0]),
                ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_TRUE(logged("Texture coordinates are absent for moving texture(1)(ripple)"));
}

TEST(AnimatedCoordinates, MeshLayersRippleAfterABumpLayerTheDeviceCannotDraw) {
    std::vector<MaterialRecord> table(2);
    table[0].flags = kMaterialTextured | kMaterialBumpLayer;
    table[0].nextLayer = 1;
    table[1].flags = kMaterialTextured;
    Scene scene(table);
    scene.context.time = 0;
    Triangle t(false);
    float first[6] = {};
    MeshCoordinateTables tables;
    tables.vertices = t.pool.get();
    tables.vertexCount = 3;
    tables.firstSet = first;
    // The device capability is a global, so it is saved here and put back at the end. The checks
    // in between are EXPECT, which do not leave the test early, so the restoring line is reached
    // even when one fails.
    const int saved = texOpBumpEnvMap;
    texOpBumpEnvMap = 1;
    animateMeshTexCoords(scene.context, tables, &scene.materials[0]);
    EXPECT_FLOAT_EQ(first[0], 0.0f);  // nothing animates
    // Neither material carries the wave flag. The ripple comes solely from the bump layer in front
    // being one the device cannot draw.
    texOpBumpEnvMap = 0;
    animateMeshTexCoords(scene.context, tables, &scene.materials[0]);
    // The vertex at (0, 2): A = sin 0 + cos(2.19911482·2), B = cos(0.94247778·2) + sin(1.25663704·−2).
    const float a = std::cos(2.19911482f * 2), b = std::cos(0.94247778f * 2) + std::sin(1.25663704f * -2);
    // With these values a is about -0.309 and b about -0.897, so the pair (0, 0.2) becomes roughly
    // (-0.0031, 0.1910).
    EXPECT_NEAR(first[0], 0.0f + a * 0.01f, 1e-6f);
    EXPECT_NEAR(first[1], 0.2f + b * 0.01f, 1e-6f);
    texOpBumpEnvMap = saved;
}

}  // namespace
