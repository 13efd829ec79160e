// Mesh preparation: intensities against the fixed light direction, normals
// kept for the device, coloured and lit vertex arrays, their strided
// description and the coordinate sets of layer chains.
#include "render/mesh_preparation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "render/b3d_reader.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/material.h"
#include "render/palette.h"
#include "render/world_module.h"
#include "testkit/b3d_writer.h"

using namespace platform;

namespace {

// A mesh over a pool of four corners of the unit square (z = 0), built in
// code the way the scene reader fills it.
struct SquareMesh {
    // Declared before the mesh so that it is destroyed after it: the mesh keeps only a raw pointer
    // into this array.
    std::unique_ptr<MeshVertex[]> pool = std::make_unique<MeshVertex[]>(4);
    MeshNode mesh{"mesh"};

    SquareMesh() {
        // Corners 0, 1, 2 run counter-clockwise seen from +z, so a face over them has the plane
        // normal (0, 0, 1).
        const qvVector corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        for (int i = 0; i < 4; ++i) {
            pool[i].position = corners[i];
            // Coordinates differ at each corner and between u and v (corner 1 has 1 and 11), so a
            // swapped corner or component shows up in the expectations.
            pool[i].u = static_cast<float>(i);
            pool[i].v = 10.0f + i;
        }
        mesh.vertexTable = pool.get();
        mesh.vertexTableSize = 4;
    }

    // A face over the given corners with the per-vertex values in `light`.
    Face& face(int format, float value, int material, std::vector<int> indices,
               std::vector<qvVector> light = {}) {
        Face f;
        f.format = format;
        f.value = value;
        f.material = static_cast<int16_t>(material);
        f.vertexCount = static_cast<uint16_t>(indices.size());
        // Taken before the corners are appended, so it is the index of this face's first corner in
        // the shared list: after one face of four corners, the next starts at 4.
        f.firstVertex = static_cast<int>(mesh.faceVertices.size());
        for (size_t k = 0; k < indices.size(); ++k) {
            FaceVertex fv;
            fv.index = indices[k];
            // A light list shorter than the corner list is allowed; the corners past its end keep
            // their default colour.
            if (k < light.size()) fv.colour = light[k];
            mesh.faceVertices.push_back(fv);
        }
        mesh.faces.push_back(f);
        // The reference points into the mesh's face list, so it must not be kept across another
        // call, which grows that list.
        return mesh.faces.back();
    }
};

// Settings that build device vertex arrays over a material table.
MeshPreparation forDevice(const MaterialRecord* materials, int count, bool keepNormals = false) {
    // The table is passed by pointer, so the caller keeps it alive until the mesh is prepared. No
    // palette is set here; a test that draws untextured materials adds its own.
    MeshPreparation settings;
    settings.materials = materials;
    settings.materialCount = count;
    settings.keepNormals = keepNormals;
    settings.deviceVertices = true;
    return settings;
}

// Shift 24 gives alpha, 16 red, 8 green and 0 blue; the cast drops the bits above the chosen byte.
uint8_t byteOf(uint32_t colour, int shift) {
    return static_cast<uint8_t>(colour >> shift);
}

// Pins the fixed light to about (−0.354, 0.612, 0.707) and the scale of intensities measured
// against it. The order of the turns matters: z first and x second would give (−0.5, 0.612,
// 0.612).
TEST(MeshPreparation, LightDirectionIsTheYAxisTurnedAboutXThenZ) {
    const qvVector& l = meshLightDirection();
    // y turned π/4 about x is (0, cos, sin); then π/6 about z.
    const float c = std::cos(0.7853981f), s = std::sin(0.7853981f);
    EXPECT_NEAR(l.x, -std::sin(0.5235988f) * c, 1e-6);
    EXPECT_NEAR(l.y, std::cos(0.5235988f) * c, 1e-6);
    EXPECT_NEAR(l.z, s, 1e-6);
    // A normal along the light gives 1, one opposite gives 0, and one at right angles gives 0.5
    // and not black, so faces turned sideways keep half their brightness.
    EXPECT_NEAR(normalIntensity(l), 1.0f, 1e-6);
    EXPECT_NEAR(normalIntensity(-l), 0.0f, 1e-6);
    EXPECT_NEAR(normalIntensity(normalize(cross(l, unitX))), 0.5f, 1e-6);
}

// Runs one triangle through the combinations of format bits and normal setting. Every case has the
// face value 0.25, so that number in the results means the per-vertex values were not used.
TEST(MeshPreparation, StoredBitZeroDecidesWhetherFacesHaveNormals) {
    const qvVector l = meshLightDirection();
    struct Case {
        const char* what;
        int storedFormat;
        bool keepNormals;
        std::vector<qvVector> light;
        std::vector<float> intensities;  // empty: lit form expected
    };
    // Formats 0x31 and 0x11 differ only in bit 0x20, without which the 0.7 given to the first
    // corner is ignored. The zero vector in the shaded case stands for a missing normal, and its
    // expected intensity is that of the plane normal, +z.
    const Case cases[] = {
        {"bit 0 set: no normals, the face's intensity", 0x1, false, {}, {0.25f, 0.25f, 0.25f}},
        {"bit 0 set with stored intensities",
         0x31,
         false,
         {{0.1f, 0, 0}, {0.2f, 0, 0}, {0.9f, 0, 0}},
         {0.1f, 0.2f, 0.9f}},
        {"bit 0 set, light bits without the stored one", 0x11, false, {{0.7f, 0, 0}}, {0.25f, 0.25f, 0.25f}},
        {"normals shaded against the light",
         0x30,
         false,
         {l, -l, {0, 0, 0}},
         {1.0f, 0.0f, normalIntensity({0, 0, 1})}},
        {"normals kept for the device", 0x30, true, {l, -l, {0, 0, 0}}, {}},
        {"bit 0 set ignores the intensity setting", 0x1, true, {}, {0.25f, 0.25f, 0.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SquareMesh m;
        m.face(c.storedFormat, 0.25f, -1, {0, 1, 2}, c.light);
        MeshPreparation settings;
        settings.keepNormals = c.keepNormals;
        prepareMesh(m.mesh, settings);
        ASSERT_EQ(m.mesh.prepared.size(), 1u);
        const PreparedFace& p = m.mesh.prepared[0];
        // Preparation inverts the stored bit: 0x30 has bit 0 clear and yields the normals flag,
        // while 0x31 has it set and yields none.
        EXPECT_EQ(p.flags & kFaceNormals, (c.storedFormat & 1) ? 0 : 1);
        // The settings leave device vertices off, so only normals or intensities are produced.
        EXPECT_FALSE(p.hasVertexArray());
        // The lit form needs both normals in the face and the setting that keeps them; with either
        // one absent the face gets intensities.
        if (c.intensities.empty()) {
            ASSERT_TRUE(p.litForm);
            ASSERT_EQ(p.normals.size(), 3u);
            EXPECT_TRUE(nearlyEqual(p.normals[0], l));
            EXPECT_TRUE(nearlyEqual(p.normals[1], -l));
            // A vertex without a normal takes the face's plane normal.
            EXPECT_NEAR(std::fabs(p.normals[2].z), 1.0f, 1e-6);
        } else {
            ASSERT_FALSE(p.litForm);
            // One intensity is stored per corner even when the face has a single value, which is
            // then repeated: 0.25 becomes three entries.
            ASSERT_EQ(p.intensities.size(), c.intensities.size());
            for (size_t k = 0; k < c.intensities.size(); ++k)
                EXPECT_NEAR(p.intensities[k], c.intensities[k], 1e-6);
        }
    }
}

// The four corners average to (0.5, 0.5, 0), and each lies √0.5 ≈ 0.707 from that point.
TEST(MeshPreparation, FaceSphereIsTheCentroidAndFarthestVertex) {
    SquareMesh m;
    m.face(1, 1, -1, {0, 1, 2, 3});
    // A face without corners has nothing to average or measure; it still takes its slot in the
    // prepared list, with radius 0.
    m.face(1, 1, -1, {});
    prepareMesh(m.mesh, {});
    EXPECT_TRUE(nearlyEqual(m.mesh.prepared[0].sphere.centre, {0.5f, 0.5f, 0}));
    EXPECT_NEAR(m.mesh.prepared[0].sphere.radius, std::sqrt(0.5f), 1e-6);
    EXPECT_EQ(m.mesh.prepared[1].sphere.radius, 0.0f);
    // The face without corners must not pull the mesh's centre away from the middle of the square.
    m.mesh.updateBounds();
    EXPECT_TRUE(nearlyEqual(m.mesh.centre, {0.5f, 0.5f, 0}));
}

// Covers how a diffuse colour is built: a base colour from the material, scaled by intensity, with
// alpha handled apart. Each of the four faces takes a different base.
TEST(MeshPreparation, ColouredVerticesFromMaterialAndIntensity) {
    uint8_t palette[256 * 3] = {};
    // Entries are three bytes in the order red, green, blue, so entry 7 starts at byte 21.
    palette[3 * 7 + 0] = 255;
    palette[3 * 7 + 1] = 128;
    palette[3 * 7 + 2] = 0;
    MaterialRecord materials[3];
    materials[0].flags = kMaterialTextured;
    materials[1].colourIndex = 7;
    materials[2].flags = kMaterialTextured | kMaterialTransparent;
    // Alpha becomes 0.75 × 255 = 191.25, cut to 191, which is the 0xBF expected below.
    materials[2].transparency = 0.25f;

    SquareMesh m;
    // The face value is 0, so the white first vertex can only come from the per-vertex
    // intensities.
    m.face(0x31, 0, 0, {0, 1, 2}, {{1.0f, 0, 0}, {0.5f, 0, 0}, {0, 0, 0}});
    m.face(0x1, 0.5f, 1, {0, 1, 2});
    m.face(0x1, 1.0f, 2, {0, 1, 2});
    m.face(0x1, 1.0f, -1, {0, 1, 2});
    MeshPreparation settings = forDevice(materials, 3);
    settings.paletteRgb = palette;
    prepareMesh(m.mesh, settings);

    // Textured: white scaled by each vertex's intensity.
    const ColouredVertex* v = m.mesh.prepared[0].colouredVertices.get();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v[0].diffuse, 0xFFFFFFFFu);
    // 0.5 × 255 = 127.5 is cut down to 127 (0x7F), not rounded up to 128. Alpha stays at 255,
    // since intensity scales the colour channels alone.
    EXPECT_EQ(v[1].diffuse, 0xFF7F7F7Fu);
    EXPECT_EQ(v[2].diffuse, 0xFF000000u);
    EXPECT_EQ(v[1].specular, 0u);
    EXPECT_EQ(v[1].x, 1.0f);
    EXPECT_EQ(v[2].y, 1.0f);
    EXPECT_EQ(v[1].u, 1.0f);
    EXPECT_EQ(v[1].v, 11.0f);
    // Untextured: the palette colour times the face's intensity.
    const uint32_t d = m.mesh.prepared[1].colouredVertices[0].diffuse;
    EXPECT_EQ(byteOf(d, 24), 255);
    // Red is 255 × 0.5 = 127.5, cut to 127; green is 128 × 0.5 = 64 exactly.
    EXPECT_EQ(byteOf(d, 16), 127);
    EXPECT_EQ(byteOf(d, 8), 64);
    EXPECT_EQ(byteOf(d, 0), 0);
    // Transparent: alpha (1 − transparency) × 255.
    EXPECT_EQ(m.mesh.prepared[2].colouredVertices[0].diffuse, 0xBFFFFFFFu);
    // No material: white.
    EXPECT_EQ(m.mesh.prepared[3].colouredVertices[0].diffuse, 0xFFFFFFFFu);
}

// Intensities come from stored data and may hold anything, so they are limited before they become
// bytes; 7.0 × 255 would not fit in a channel.
TEST(MeshPreparation, IntensitiesOutsideTheUnitRangeSaturate) {
    SquareMesh m;
    // NaN fails every ordered comparison, so a limit written with the tests the other way round
    // could let it through to the integer conversion, where the result is undefined. It has to end
    // as 0.
    m.face(0x31, 0, -1, {0, 1, 2}, {{7.0f, 0, 0}, {-3.0f, 0, 0}, {NAN, 0, 0}});
    MeshPreparation settings;
    settings.deviceVertices = true;
    prepareMesh(m.mesh, settings);
    const ColouredVertex* v = m.mesh.prepared[0].colouredVertices.get();
    EXPECT_EQ(v[0].diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(v[1].diffuse, 0xFF000000u);
    EXPECT_EQ(v[2].diffuse, 0xFF000000u);
}

// Prepares two faces under the same settings: the first has normals and takes the lit form, the
// second has bit 0 set and takes the coloured one. Their streams must point into each face's own
// array.
TEST(MeshPreparation, StridedDescriptionOfBothForms) {
    MaterialRecord materials[1];
    SquareMesh m;
    m.face(0x30, 1, 0, {0, 1, 2}, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
    m.face(0x1, 1, 0, {0, 1, 2});
    prepareMesh(m.mesh, forDevice(materials, 1, true));

    const PreparedFace& lit = m.mesh.prepared[0];
    ASSERT_TRUE(lit.litForm);
    const auto* base = reinterpret_cast<const uint8_t*>(lit.litVertices.get());
    EXPECT_EQ(lit.strided.position.data, base);
    EXPECT_EQ(lit.strided.position.stride, 32u);
    // Lit vertices hold three position floats, three normal floats and two coordinates: offsets 0,
    // 12 and 24 in 32 bytes.
    EXPECT_EQ(lit.strided.normal.data, base + 12);
    // A stream the form does not have stays null, as does a coordinate set beyond those the
    // material reads.
    EXPECT_EQ(lit.strided.diffuse.data, nullptr);
    EXPECT_EQ(lit.strided.texCoords[0].data, base + 24);
    EXPECT_EQ(lit.strided.texCoords[1].data, nullptr);
    EXPECT_EQ(lit.vertexFormat, kGfxFvfXyz | kGfxFvfNormal | gfxFvfTexCount(1));
    EXPECT_EQ(lit.litVertices[2].nz, 1.0f);

    const PreparedFace& coloured = m.mesh.prepared[1];
    const auto* cbase = reinterpret_cast<const uint8_t*>(coloured.colouredVertices.get());
    // The coloured form has the same 32-byte stride, but its diffuse colour sits at offset 16
    // where the lit form has part of its normal.
    EXPECT_EQ(coloured.strided.diffuse.data, cbase + 16);
    EXPECT_EQ(coloured.strided.diffuse.stride, 32u);
    EXPECT_EQ(coloured.strided.normal.data, nullptr);
    EXPECT_EQ(coloured.vertexFormat, kGfxFvfXyz | kGfxFvfDiffuse | gfxFvfTexCount(1));
}

// The number of sets is the highest set read along a layer chain plus one, and a face must supply
// that many whether or not it stores them.
TEST(MeshPreparation, LayerChainsDecideTheCoordinateSets) {
    MaterialRecord materials[4];
    materials[0].nextLayer = 1;
    materials[1].coordSet = 2;
    materials[1].nextLayer = 2;
    materials[2].coordSet = 1;
    // The chain runs 0, 1, 2 and back to 0, so the walk has to stop by itself. It meets sets 0, 2
    // and 1, and the highest, 2, gives three from any start in the loop.
    materials[2].nextLayer = 0;  // loops back
    materials[3].coordSet = 12;
    EXPECT_EQ(layerCoordinateSets(materials, 4, 0), 3);
    EXPECT_EQ(layerCoordinateSets(materials, 4, 2), 3);
    // Set 12 would call for 13 sets; the count is capped at 8.
    EXPECT_EQ(layerCoordinateSets(materials, 4, 3), 8);
    // Without a material there is still one set.
    EXPECT_EQ(layerCoordinateSets(materials, 4, -1), 1);
    materials[0].flags = kMaterialChainEnd;
    // From material 2 (set 1) the walk reaches material 0 (set 0) and ends there, before material
    // 1 and its set 2, so the count is 1 + 1 = 2.
    EXPECT_EQ(layerCoordinateSets(materials, 4, 2), 2);

    // Face-stored coordinates with two extra sets, drawn with three sets.
    materials[0].flags = 0;
    SquareMesh m;
    m.face(0x203, 1, 0, {0, 1, 2});
    m.mesh.faces[0].uvSets = 3;
    for (int k = 0; k < 3; ++k) {
        // Each corner owns six floats, three (u, v) pairs, starting at 0, 6 and 12. Corner 1 holds
        // 100 to 105, so set 1 begins at 102 and set 2 at 104.
        m.mesh.faceVertices[k].uvOffset = static_cast<int>(m.mesh.faceUVs.size());
        for (int s = 0; s < 6; ++s) m.mesh.faceUVs.push_back(100.0f * k + s);
    }
    // And one over pool coordinates without extra sets.
    m.face(0x1, 1, 0, {0, 1, 2});
    prepareMesh(m.mesh, forDevice(materials, 4));

    const PreparedFace& p = m.mesh.prepared[0];
    // Set 0 lives in the vertex itself; only the two sets after it go into the separate table.
    ASSERT_EQ(p.extraSets, 2);
    EXPECT_EQ(p.vertexFormat & kGfxFvfTexCountMask, gfxFvfTexCount(3));
    EXPECT_EQ(p.colouredVertices[1].u, 100.0f);
    EXPECT_EQ(p.colouredVertices[1].v, 101.0f);
    const auto* set1 = static_cast<const float*>(p.strided.texCoords[1].data);
    const auto* set2 = static_cast<const float*>(p.strided.texCoords[2].data);
    // The table keeps both extra pairs of a vertex together, 2 × 8 = 16 bytes or four floats, so
    // index 4 from either set's start is vertex 1.
    EXPECT_EQ(p.strided.texCoords[1].stride, 16u);
    EXPECT_EQ(set1[4], 102.0f);      // vertex 1, set 1, u
    EXPECT_EQ(set2[4 + 1], 105.0f);  // vertex 1, set 2, v
    EXPECT_EQ(p.strided.texCoords[3].data, nullptr);

    // Sets the face lacks read its first coordinates.
    const PreparedFace& q = m.mesh.prepared[1];
    EXPECT_EQ(q.extraSets, 0);
    // The chain asks for three sets but this face has one, so the missing set reuses the pointer
    // and the stride of set 0 inside the vertices.
    EXPECT_EQ(q.strided.texCoords[2].data, q.strided.texCoords[0].data);
    EXPECT_EQ(q.strided.texCoords[2].stride, 32u);
}

// Takes the same rules through written and reread bytes, so the reader must fill the faces in the
// form that preparation expects.
TEST(MeshPreparation, ReadFacesTakeStoredOrPoolNormals) {
    using namespace testkit;
    const qvVector l = meshLightDirection();
    FaceSpec stored;
    stored.indices = {0, 1, 2};
    stored.format = 0x30;  // bit 0 clear: normals, stored in the face
    stored.normals = {{l.x, l.y, l.z}, {-l.x, -l.y, -l.z}, {0, 0, 1}};
    stored.material = -1;
    FaceSpec intensities;
    intensities.indices = {0, 1, 2};
    intensities.format = 0x31;
    intensities.intensities = {0.125f, 0.5f, 0.75f};
    intensities.material = -1;
    FaceSpec plain;
    plain.indices = {0, 1, 2};
    plain.format = 0x1;
    plain.value = 0.375f;
    plain.material = -1;
    B3dWriter w;
    B3dNode pool = b3d::vertexPool("pool", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    pool.add(b3d::mesh("m", {stored, intensities, plain}));
    w.add(std::move(pool));
    B3dScene scene;
    std::vector<uint8_t> bytes = w.bytes();
    ASSERT_EQ(readB3d(bytes.data(), bytes.size(), scene), 1);
    auto* mesh = static_cast<MeshNode*>(scene.forest.findNode("m"));
    ASSERT_NE(mesh, nullptr);
    // Default settings keep no normals, so the first face's normals are turned into intensities as
    // well.
    prepareMesh(*mesh, {});
    ASSERT_EQ(mesh->prepared.size(), 3u);
    EXPECT_NEAR(mesh->prepared[0].intensities[0], 1.0f, 1e-6);
    EXPECT_NEAR(mesh->prepared[0].intensities[1], 0.0f, 1e-6);
    EXPECT_NEAR(mesh->prepared[1].intensities[2], 0.75f, 1e-6);
    EXPECT_NEAR(mesh->prepared[2].intensities[1], 0.375f, 1e-6);
}

// The mesh sits under a pool inside a group, so preparing the module has to walk the whole tree.
// It is then prepared again with changed materials, and each run must replace the earlier colours.
TEST(MeshPreparation, ModulePreparesEveryMeshWithItsMaterials) {
    using namespace testkit;
    FaceSpec face;
    face.indices = {0, 1, 2};
    face.format = 0x1;
    face.value = 0.5f;
    face.material = 0;
    B3dWriter w;
    w.material("red");
    B3dNode outer = b3d::group("outer");
    B3dNode pool = b3d::vertexPool("pool", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    pool.add(b3d::mesh("deep", {face}));
    outer.add(std::move(pool));
    w.add(std::move(outer));
    std::vector<uint8_t> bytes = w.bytes();
    // The stream reads straight from the byte vector, which must therefore outlive it.
    std::FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
    ASSERT_NE(file, nullptr);
    qvModule module("m");
    ASSERT_EQ(module.readB3d(file), 1);
    std::fclose(file);
    ASSERT_EQ(module.materialCount(), 1);
    // Set before preparing, because material colours are written into the vertices at that point;
    // a later change has no effect until the next run.
    module.materials()[0].flags = kMaterialTextured;

    prepareModuleMeshes(module, false, true);
    auto* mesh = static_cast<MeshNode*>(module.findNode("deep"));
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->prepared.size(), 1u);
    EXPECT_EQ(mesh->prepared[0].colouredVertices[2].diffuse, 0xFF7F7F7Fu);

    // A plain material of a module without a colour table takes its colour
    // from the table the world is drawn with.
    module.materials()[0].flags = 0;
    module.materials()[0].colourIndex = 3;
    Palette world;
    world.setEntry(3, 201, 101, 51);
    prepareModuleMeshes(module, false, true);
    // With no colour table to look entry 3 up in, the base colour falls back to white, and half of
    // it is again 0x7F.
    EXPECT_EQ(mesh->prepared[0].colouredVertices[2].diffuse, 0xFF7F7F7Fu);
    prepareModuleMeshes(module, false, true, &world);
    // Half of (201, 101, 51) is 100.5, 50.5 and 25.5, cut to 100, 50 and 25, or 0x64, 0x32 and
    // 0x19.
    EXPECT_EQ(mesh->prepared[0].colouredVertices[2].diffuse, 0xFF643219u);
}

}  // namespace
