// Meshes drawn whole: the arrays of modes 1 and 2 gathered from their
// faces (forms, triangle order, coordinate sets), their draws through a
// recording device (limits, paths, statistics), and layers that animate the
// arrays of modes 1 to 3 from coordinates kept apart.
#include "render/mesh_arrays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/display_device.h"
#include "engine/plane.h"
#include "render/face_drawing.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/material.h"
#include "render/palette.h"
#include "render/render_context.h"
#include "render/render_device.h"
#include "render/render_flags.h"
#include "render/surface.h"
#include "render/tests/face_mesh.h"
#include "render/world_module.h"
#include "testkit/b3d_writer.h"
#include "testkit/recording_gfx.h"

namespace mesh_arrays_test {

using platform::GfxStridedData;

// Material 0 plain, 1 textured, 2 textured and moving, 3 a textured layer
// over set 1 under material 4, which moves set 1.
std::vector<MaterialRecord> materialTable() {
    std::vector<MaterialRecord> m(5);
    m[0].colourIndex = 4;
    m[1].flags = kMaterialTextured;
    m[2].flags = kMaterialTextured | kMaterialMove;
    m[2].moveU = 0.5f;
    m[2].moveV = -0.25f;
    m[3].flags = kMaterialTextured;
    m[3].nextLayer = 4;
    m[4].flags = kMaterialTextured | kMaterialMove;
    m[4].coordSet = 1;
    m[4].moveU = 1.5f;
    return m;
}

MeshPreparation settingsFor(const std::vector<MaterialRecord>& table, bool keepNormals = false) {
    MeshPreparation s;
    s.materials = table.data();
    s.materialCount = static_cast<int>(table.size());
    s.deviceVertices = true;
    s.keepNormals = keepNormals;
    return s;
}

// A square at depth 2 whose corners have coordinates (x, z) and a second
// set (10 + x, 10 + z), under a mesh of the mode and material.
struct Square : FaceMesh {
    Square(int mode, int material) : FaceMesh({{0, 2, 0}, {1, 2, 0}, {1, 2, 1}, {0, 2, 1}}) {
        for (int i = 0; i < 4; ++i) {
            MeshVertex& v = pool[i];
            v.u = v.position.x;
            v.v = v.position.z;
            v.extraCount = 1;
            v.extra = std::make_unique<float[]>(2);
            v.extra[0] = 10 + v.u;
            v.extra[1] = 10 + v.v;
        }
        mesh.meshMode = static_cast<int16_t>(mode);
        mesh.material = static_cast<int16_t>(material);
    }
};

qvVector positionOf(const MeshArrays& a, int i) {
    return a.litForm ? qvVector(a.litVertices[i].x, a.litVertices[i].y, a.litVertices[i].z)
                     : qvVector(a.colouredVertices[i].x, a.colouredVertices[i].y, a.colouredVertices[i].z);
}

// The (u, v) of vertex i of set s as a strided draw hands it to the device.
std::pair<float, float> pairOf(const GfxStridedData& d, int s, int i) {
    const auto* at =
        static_cast<const uint8_t*>(d.texCoords[s].data) + static_cast<size_t>(i) * d.texCoords[s].stride;
    const auto* uv = reinterpret_cast<const float*>(at);
    return {uv[0], uv[1]};
}

TEST(MeshArrays, FacesBecomeTrianglesInTheirWindingWithTheirCoordinateSets) {
    const std::vector<MaterialRecord> table = materialTable();
    Square m(2, 3);
    m.face(0x1, 0.5f, 1, {0, 1, 2, 3});         // a fan of two triangles
    m.face(0x1 | 0x80, 0.5f, 1, {0, 1, 3, 2});  // a strip of two
    m.face(0x1, 0.5f, 1, {0, 1});               // too few corners: nothing
    prepareMeshArrays(m.mesh, settingsFor(table));
    ASSERT_NE(m.mesh.arrays, nullptr);
    const MeshArrays& a = *m.mesh.arrays;
    EXPECT_EQ(a.triangles, 4);
    EXPECT_EQ(a.vertexCount, 12);
    EXPECT_FALSE(a.litForm);
    // Fan (0 1 2) (0 2 3); strip (0 1 3) (3 1 2), the odd one turned back
    // to the face's winding.
    const int corners[12] = {0, 1, 2, 0, 2, 3, 0, 1, 3, 3, 1, 2};
    for (int i = 0; i < 12; ++i) {
        const qvVector& want = m.pool[corners[i]].position;
        const qvVector got = positionOf(a, i);
        EXPECT_TRUE(got.x == want.x && got.y == want.y && got.z == want.z) << "vertex " << i;
    }
    // Every triangle faces the same way as the face's plane.
    qvPlane facePlane;
    facePlane.fromPoints(m.pool[0].position, m.pool[1].position, m.pool[2].position);
    for (int t = 0; t < 4; ++t) {
        qvPlane p;
        p.fromPoints(positionOf(a, 3 * t), positionOf(a, 3 * t + 1), positionOf(a, 3 * t + 2));
        EXPECT_GT(dot(p.n, facePlane.n), 0.99f) << "triangle " << t;
    }

    // Position and colours in the vertices, set 0 beside them, set 1 (the
    // chain's second layer reads it) in a table of pairs.
    EXPECT_EQ(a.strided.position.stride, 32u);
    EXPECT_EQ(a.strided.diffuse.stride, 32u);
    EXPECT_EQ(static_cast<const uint8_t*>(a.strided.diffuse.data) -
                  static_cast<const uint8_t*>(a.strided.position.data),
              16);
    EXPECT_EQ(static_cast<const uint8_t*>(a.strided.texCoords[0].data) -
                  static_cast<const uint8_t*>(a.strided.position.data),
              24);
    EXPECT_EQ(a.strided.texCoords[1].stride, 8u);
    EXPECT_EQ(a.vertexFormat, platform::kGfxFvfXyz | platform::kGfxFvfDiffuse | platform::gfxFvfTexCount(2));
    for (int i = 0; i < 12; ++i) {
        const MeshVertex& corner = m.pool[corners[i]];
        EXPECT_EQ(pairOf(a.strided, 0, i), std::make_pair(corner.u, corner.v));
        EXPECT_EQ(pairOf(a.strided, 1, i), std::make_pair(corner.extra[0], corner.extra[1]));
    }
    EXPECT_TRUE(a.animated);
    EXPECT_EQ(a.ownSets, 2);
}

TEST(MeshArrays, ModeOneIsLitByTheDeviceOnlyUnderTheIntensitySetting) {
    const std::vector<MaterialRecord> table = materialTable();
    struct Case {
        int mode;
        bool keepNormals;
        int storedFormat;  // 0x30: normals and per-vertex light; 0x1: neither
        bool lit;
    };
    const Case cases[] = {
        {1, true, 0x30, true},    // lit by its normals
        {1, false, 0x30, false},  // the intensity setting off: drawn as mode 2
        {2, true, 0x30, false},   // mode 2 is always coloured
        {1, true, 0x1, false},    // no normals to light
    };
    for (const Case& c : cases) {
        Square m(c.mode, 1);
        m.face(c.storedFormat, 0.5f, 1, {0, 1, 2});
        prepareMeshArrays(m.mesh, settingsFor(table, c.keepNormals));
        ASSERT_NE(m.mesh.arrays, nullptr);
        const MeshArrays& a = *m.mesh.arrays;
        EXPECT_EQ(a.litForm, c.lit) << "mode " << c.mode;
        EXPECT_EQ(a.vertexFormat,
                  c.lit ? platform::kGfxFvfLitVertex
                        : platform::kGfxFvfXyz | platform::kGfxFvfDiffuse | platform::gfxFvfTexCount(1));
        EXPECT_FALSE(a.animated);
        EXPECT_EQ(a.baseVertices, nullptr);
    }
    // Without a device, or without faces, no arrays.
    Square none(2, 1);
    none.face(0x1, 0.5f, 1, {0, 1, 2});
    MeshPreparation software = settingsFor(table);
    software.deviceVertices = false;
    prepareMeshArrays(none.mesh, software);
    EXPECT_EQ(none.mesh.arrays, nullptr);
    EXPECT_EQ(none.mesh.prepared.size(), 1u);  // for the face path
    Square empty(2, 1);
    prepareMeshArrays(empty.mesh, settingsFor(table));
    EXPECT_EQ(empty.mesh.arrays, nullptr);
}

TEST(MeshArrays, ChainsAnimateWhenAnyLayerMoves) {
    std::vector<MaterialRecord> table = materialTable();
    const int count = static_cast<int>(table.size());
    EXPECT_FALSE(materialChainAnimates(table.data(), count, 1));
    EXPECT_TRUE(materialChainAnimates(table.data(), count, 2));
    EXPECT_TRUE(materialChainAnimates(table.data(), count, 3));  // through its next layer
    EXPECT_FALSE(materialChainAnimates(table.data(), count, -1));
    EXPECT_FALSE(materialChainAnimates(table.data(), count, count));
    // A chain that ends before its moving layer does not animate; one that
    // loops back on itself ends.
    table[3].flags |= kMaterialChainEnd;
    EXPECT_FALSE(materialChainAnimates(table.data(), count, 3));
    table[1].nextLayer = 1;
    EXPECT_FALSE(materialChainAnimates(table.data(), count, 1));
}

class MeshArrayDrawing : public ::testing::Test {
protected:
    MeshArrayDrawing() : target(64, 64, 2, kSurfaceDevice) {
        installRenderDevice(&gfx);
        globalRenderFlags = 0;
        // A device that blends the layers in one pass.
        texOpBlendCurrentAlpha = 1;
        target.setPalette(&palette);
        context = std::make_unique<RenderContext>(&target);
        context->setCamera(qvMatrix(), qvMatrix());
        ResourceTables r;
        r.materials = table.data();
        r.materialCount = static_cast<int>(table.size());
        context->bindResources(r);
        forgetRememberedMaterial();
        gfx.clearLines();
    }
    ~MeshArrayDrawing() override {
        forgetRememberedMaterial();
        installRenderDevice(nullptr);
        globalRenderFlags = savedFlags;
        texOpBlendCurrentAlpha = savedBlend;
    }

    uint32_t savedFlags = globalRenderFlags;
    int savedBlend = texOpBlendCurrentAlpha;
    testkit::RecordingGfx gfx;
    Palette palette;
    Surface target;
    std::unique_ptr<RenderContext> context;
    std::vector<MaterialRecord> table = materialTable();
};

TEST_F(MeshArrayDrawing, ArraysDrawWholeUnlessUserPlanesClip) {
    Square m(2, 1);
    m.face(0x1, 0.5f, 1, {0, 1, 2, 3});
    m.face(0x1, 0.5f, 1, {0, 2, 3});
    prepareMeshArrays(m.mesh, settingsFor(table));
    m.mesh.centre = {0.5f, 2, 0.5f};
    m.mesh.radius = 1;

    EXPECT_EQ(m.mesh.render(0, context.get()), 1);
    EXPECT_EQ(gfx.count("drawPrimitiveStrided TriangleList 0x142 9"), 1) << gfx.text();
    EXPECT_EQ(gfx.count("drawPrimitive "), 0);
    EXPECT_EQ(context->statistics().faces, 3);
    EXPECT_EQ(context->statistics().meshFaces[kMeshPathArrays], 3);

    // A user plane sends the mesh down the face path, which its faces
    // still serve, clipped and projected here and handed to the device as
    // screen vertices.
    gfx.clearLines();
    qvPlane everything;
    everything.n = {0, 1, 0};
    everything.d = 0;
    context->pushUserClipPlane(everything);
    m.mesh.render(0, context.get());
    context->popUserClipPlane();
    EXPECT_EQ(gfx.count("drawPrimitiveStrided"), 0) << gfx.text();
    EXPECT_EQ(gfx.count("drawPrimitive TriangleFan 0x1C4"), 2) << gfx.text();
    EXPECT_EQ(context->hardwareMode(), kDeviceMode);
    EXPECT_EQ(context->statistics().meshFaces[kMeshPathFaces], 2);
    EXPECT_EQ(context->statistics().faces, 5);
}

TEST_F(MeshArrayDrawing, LargeMeshesDrawInWholeTrianglesWithinTheVertexLimit) {
    // 400 triangles: 1200 vertices, more than one draw may take.
    Square m(2, 1);
    for (int t = 0; t < 400; ++t) m.face(0x1, 0.5f, 1, {0, 1, 2});
    prepareMeshArrays(m.mesh, settingsFor(table));
    drawMeshArrays(*context, m.mesh);
    EXPECT_EQ(gfx.count("drawPrimitiveStrided TriangleList 0x142 1023"), 1) << gfx.text();
    EXPECT_EQ(gfx.count("drawPrimitiveStrided TriangleList 0x142 177"), 1) << gfx.text();
    ASSERT_EQ(gfx.stridedDraws().size(), 2u);
    const GfxStridedData& second = gfx.stridedDraws()[1];
    EXPECT_EQ(second.position.data, &m.mesh.arrays->colouredVertices[1023].x);
    EXPECT_EQ(second.texCoords[0].data, &m.mesh.arrays->colouredVertices[1023].u);
    EXPECT_EQ(context->statistics().meshFaces[kMeshPathArrays], 400);
}

TEST_F(MeshArrayDrawing, MovingLayersRewriteTheArraysFromTheKeptCoordinates) {
    Square m(2, 3);  // set 0 still, set 1 moving by 1.5 per second
    m.face(0x1, 0.5f, 3, {0, 1, 2});
    Square moving(2, 2);  // set 0 moving by (0.5, −0.25)
    moving.face(0x1, 0.5f, 2, {0, 1, 2});
    prepareMeshArrays(m.mesh, settingsFor(table));
    prepareMeshArrays(moving.mesh, settingsFor(table));
    for (double time : {1.0, 3.0}) {
        context->time = time;
        const size_t before = gfx.stridedDraws().size();
        drawMeshArrays(*context, m.mesh);
        drawMeshArrays(*context, moving.mesh);
        ASSERT_EQ(gfx.stridedDraws().size(), before + 2) << gfx.text();
        const GfxStridedData& layered = gfx.stridedDraws()[before];
        const GfxStridedData& single = gfx.stridedDraws()[before + 1];
        const auto t = static_cast<float>(time);
        for (int i = 0; i < 3; ++i) {
            const MeshVertex& c = m.pool[i];
            // Meshes keep the whole offset, not only its fraction, and
            // start again from the kept coordinates each frame.
            EXPECT_EQ(pairOf(layered, 0, i), std::make_pair(c.u, c.v));
            EXPECT_FLOAT_EQ(pairOf(layered, 1, i).first, c.extra[0] + 1.5f * t);
            EXPECT_FLOAT_EQ(pairOf(layered, 1, i).second, c.extra[1]);
            EXPECT_FLOAT_EQ(pairOf(single, 0, i).first, c.u + 0.5f * t);
            EXPECT_FLOAT_EQ(pairOf(single, 0, i).second, c.v - 0.25f * t);
        }
    }
}

// A pool of three vertices with a second coordinate set and one indexed
// triangle over it.
struct IndexedScene {
    VertexPoolNode* pool = new VertexPoolNode("pool");
    MeshNode* mesh = new MeshNode("indexed");
    VertexPoolNode owner{"owner"};

    explicit IndexedScene(int material) {
        pool->format = 1;
        pool->vertexCount = 3;
        pool->vertices = std::make_unique<MeshVertex[]>(3);
        pool->colours = std::make_unique<qvVector[]>(4);
        for (int i = 0; i < 3; ++i) {
            MeshVertex& v = pool->vertices[i];
            v.position = qvVector(static_cast<float>(i), 2, 0);
            v.u = static_cast<float>(i);
            v.v = 0.5f;
            v.extraCount = 1;
            v.extra = std::make_unique<float[]>(2);
            v.extra[0] = 20.0f + static_cast<float>(i);
            v.extra[1] = 30;
        }
        mesh->meshMode = 3;
        mesh->material = static_cast<int16_t>(material);
        mesh->indexList = {0, 1, 2};
        pool->pushChild(0, mesh);
        owner.pushChild(0, pool);
    }
    void prepare(const std::vector<MaterialRecord>& table) {
        prepareVertexPool(*pool, true);
        prepareIndexedMesh(*mesh, settingsFor(table));
    }
};

TEST_F(MeshArrayDrawing, IndexedMeshesAnimateTheirOwnTablesAndLeaveThePoolAlone) {
    IndexedScene still(1), moving(2), layered(3);
    still.prepare(table);
    moving.prepare(table);
    layered.prepare(table);
    // One still set: the pool's own data serves.
    EXPECT_EQ(still.mesh->arrays, nullptr);
    ASSERT_NE(moving.mesh->arrays, nullptr);
    ASSERT_NE(layered.mesh->arrays, nullptr);

    context->time = 2;
    still.pool->render(0, context.get());
    moving.pool->render(0, context.get());
    layered.pool->render(0, context.get());
    EXPECT_EQ(gfx.count("drawIndexedPrimitiveStrided TriangleList 0x142 3 3"), 2) << gfx.text();
    EXPECT_EQ(gfx.count("drawIndexedPrimitiveStrided TriangleList 0x242 3 3"), 1) << gfx.text();
    ASSERT_EQ(gfx.stridedDraws().size(), 3u);
    EXPECT_EQ(gfx.stridedDraws()[0].texCoords[0].data, &still.pool->vertices[0].u);
    for (int i = 0; i < 3; ++i) {
        const MeshVertex& v = moving.pool->vertices[i];
        EXPECT_FLOAT_EQ(pairOf(gfx.stridedDraws()[1], 0, i).first, v.u + 1.0f);
        EXPECT_FLOAT_EQ(pairOf(gfx.stridedDraws()[1], 0, i).second, v.v - 0.5f);
        // The pool's coordinates stay as read.
        EXPECT_EQ(v.u, static_cast<float>(i));
        const MeshVertex& w = layered.pool->vertices[i];
        EXPECT_EQ(pairOf(gfx.stridedDraws()[2], 0, i), std::make_pair(w.u, w.v));
        EXPECT_FLOAT_EQ(pairOf(gfx.stridedDraws()[2], 1, i).first, w.extra[0] + 3.0f);
    }
    EXPECT_EQ(context->statistics().meshFaces[kMeshPathIndexed], 3);
}

TEST(MeshArrays, ModulesGatherTheMeshesOfModesOneAndTwo) {
    using namespace testkit;
    FaceSpec face;
    face.indices = {0, 1, 2, 3};
    face.format = 0x1;
    face.value = 0.5f;
    B3dWriter w;
    w.material("red");
    B3dNode pool = b3d::vertexPool("pool", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    pool.add(b3d::meshWithMode("whole", 2, 0, {face}));
    pool.add(b3d::meshWithMode("lit", 1, 0, {face}));
    pool.add(b3d::meshWithMode("faces", 0, 0, {face}));
    w.add(std::move(pool));
    std::vector<uint8_t> bytes = w.bytes();
    std::FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
    ASSERT_NE(file, nullptr);
    qvModule module("m");
    ASSERT_EQ(module.readB3d(file), 1);
    std::fclose(file);

    prepareModuleMeshes(module, false, true);
    for (const char* name : {"whole", "lit"}) {
        auto* mesh = static_cast<MeshNode*>(module.findNode(name));
        ASSERT_NE(mesh, nullptr);
        ASSERT_NE(mesh->arrays, nullptr) << name;
        EXPECT_EQ(mesh->arrays->triangles, 2) << name;
        EXPECT_FALSE(mesh->arrays->litForm) << name;
        EXPECT_EQ(mesh->prepared.size(), 1u) << name;
    }
    auto* faces = static_cast<MeshNode*>(module.findNode("faces"));
    ASSERT_NE(faces, nullptr);
    EXPECT_EQ(faces->arrays, nullptr);
}

}  // namespace mesh_arrays_test
