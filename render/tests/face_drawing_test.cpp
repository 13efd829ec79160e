// Mesh faces drawn through a recording device (winding, vertex forms,
// textured or plain by detail) and in software into the raster sink
// (culling, clipping at the near plane, flat and smooth shades, fog).
#include "render/face_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/display_device.h"
#include "engine/game_clock.h"
#include "engine/plane.h"
#include "engine/task_trace.h"
#include "engine/warning_log.h"
#include "platform/clock.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/light_source.h"
#include "render/material.h"
#include "render/mesh_preparation.h"
#include "render/palette.h"
#include "render/raster_sink.h"
#include "render/rasteriser.h"
#include "render/render_context.h"
#include "render/render_device.h"
#include "render/render_flags.h"
#include "render/surface.h"
#include "render/tests/face_mesh.h"
#include "testkit/recording_gfx.h"
#include "testkit/temp_dir.h"

namespace face_drawing_test {

struct Flags {
    uint32_t saved = globalRenderFlags;
    explicit Flags(uint32_t flags) { globalRenderFlags = flags; }
    ~Flags() { globalRenderFlags = saved; }
};

// Virtual time that passes only where a test lets it, the game clock's
// scale exact, and the render clocks running from 0 as in a view's frame.
struct StillClock {
    StillClock() {
        platform::setVirtualClock(true);
        calibrateTsc();
    }
    ~StillClock() { platform::setVirtualClock(false); }
    RenderClocksRunning frame;
};

std::vector<MaterialRecord> materials() {
    std::vector<MaterialRecord> m(2);
    m[0].colourIndex = 4;
    m[1].flags = kMaterialTextured;
    return m;
}

// A context drawing to a device target over the two materials, its device
// recording the commands.
class FaceDrawingDevice : public ::testing::Test {
protected:
    FaceDrawingDevice() : target(64, 64, 2, kSurfaceDevice) {
        installRenderDevice(&gfx);
        target.setPalette(&palette);
        context = std::make_unique<RenderContext>(&target);
        ResourceTables r;
        r.materials = table.data();
        r.materialCount = 2;
        context->bindResources(r);
        forgetRememberedMaterial();
    }
    ~FaceDrawingDevice() override {
        forgetRememberedMaterial();
        installRenderDevice(nullptr);
    }

    testkit::RecordingGfx gfx;
    Palette palette;
    Surface target;
    std::unique_ptr<RenderContext> context;
    std::vector<MaterialRecord> table = materials();
};

TEST_F(FaceDrawingDevice, WindingFormsAndTheDetailChoice) {
    Flags flags(0);
    context->detail = 50;

    FaceMesh m({{0, 2, 0}, {1, 2, 0}, {1, 2, 1}, {0, 2, 1}});
    m.face(0x1, 0.5f, 0, {0, 1, 2});            // plain
    m.face(0x5 | 0x80, 0.5f, 0, {0, 1, 2, 3});  // reversed winding, strip
    m.face(0x1, 0.5f, 1, {0, 1, 2}, -1);        // textured, always
    m.face(0x1, 0.5f, 1, {0, 1, 2}, 60);        // textured beyond the detail
    m.face(0x1, 0.5f, 1, {0, 1, 2}, 40);        // within the detail: plain
    m.prepare(table, true);

    drawFace(*context, m.mesh, 0);
    EXPECT_EQ(gfx.count("drawPrimitive TriangleFan 0x1E2 3"), 1) << gfx.text();
    EXPECT_EQ(gfx.count("setRenderState CullMode"), 0);

    gfx.clearLines();
    drawFace(*context, m.mesh, 1);
    const std::vector<std::string>& lines = gfx.lines();
    ASSERT_GE(lines.size(), 3u);
    auto draw = std::find(lines.begin(), lines.end(), "drawPrimitive TriangleStrip 0x1E2 4");
    ASSERT_NE(draw, lines.end()) << gfx.text();
    EXPECT_EQ(*std::prev(draw, 2), "setRenderState CullMode 3") << gfx.text();
    EXPECT_EQ(*std::next(draw), "setRenderState CullMode 2");
    EXPECT_EQ(context->statistics().primitives, 2);

    gfx.clearLines();
    for (int f = 2; f <= 4; ++f) drawFace(*context, m.mesh, f);
    EXPECT_EQ(gfx.count("drawPrimitiveStrided TriangleFan"), 2) << gfx.text();
    EXPECT_EQ(gfx.count("drawPrimitive TriangleFan 0x1E2 3"), 1) << gfx.text();

    // Faces with normals under the intensity setting are lit by the device.
    Flags intensity(kRenderIntensity);
    FaceMesh lit({{0, 2, 0}, {1, 2, 0}, {1, 2, 1}});
    lit.face(0x30, 0.5f, 0, {0, 1, 2});
    MeshPreparation s;
    s.materials = table.data();
    s.materialCount = 2;
    s.keepNormals = true;
    s.deviceVertices = true;
    prepareMesh(lit.mesh, s);
    gfx.clearLines();
    drawFace(*context, lit.mesh, 0);
    EXPECT_EQ(gfx.count("drawPrimitive TriangleFan 0x112 3"), 1) << gfx.text();

    // Prepared without normals (as modules are loaded for a device), the
    // same face is drawn with the colours its intensities made.
    s.keepNormals = false;
    prepareMesh(lit.mesh, s);
    gfx.clearLines();
    drawFace(*context, lit.mesh, 0);
    EXPECT_EQ(gfx.count("drawPrimitive TriangleFan 0x1E2 3"), 1) << gfx.text();
    EXPECT_EQ(gfx.count("drawPrimitive TriangleFan 0x112"), 0) << gfx.text();
}

// The faces handed to a device run the fill clock once for the mesh, with
// what is done between their draws (here the hook before a strided draw);
// the mesh's sphere test and set-up before them only the geometry clock.
TEST_F(FaceDrawingDevice, DrawsRunTheFillClockWithinTheMeshesGeometryClock) {
    Flags flags(0);
    StillClock clock;
    gfx.onDraw = [] { platform::advanceVirtualClock(2'000'000); };
    context->preDrawHook = [](const void*) { platform::advanceVirtualClock(1'000'000); };
    context->setCamera(qvMatrix(), qvMatrix());
    FaceMesh m({{0, 2, 0}, {1, 2, 0}, {1, 2, 1}});
    m.face(0x1, 0.5f, 0, {0, 1, 2});      // plain: one draw
    m.face(0x1, 0.5f, 1, {0, 1, 2}, -1);  // textured: the hook, then one strided draw
    m.prepare(table, true);
    m.mesh.updateBounds();
    platform::advanceVirtualClock(7'000'000);  // outside any mesh
    ASSERT_EQ(m.mesh.render(0, context.get()), 1);
    ASSERT_EQ(gfx.count("drawPrimitive"), 2) << gfx.text();
    const RenderStopwatches& clocks = renderStopwatches();
    EXPECT_NEAR(clocks.fill, 5000, 1);
    EXPECT_NEAR(clocks.geometry, 5000, 1);
    EXPECT_EQ(clocks.tree, 0);
}

class FaceDrawingSoftware : public ::testing::Test {
protected:
    FaceDrawingSoftware() : target(64, 64, 1, 0) {
        target.setPalette(&palette);
        context = std::make_unique<RenderContext>(&target);
        context->setCamera(qvMatrix(), qvMatrix());
        ResourceTables r;
        r.materials = table.data();
        r.materialCount = 2;
        context->bindResources(r);
        previous = setRasterSink([](const RasterPolygon& p) {
            received.push_back(p);
            receivedVertices.emplace_back(p.vertices, p.vertices + p.count);
        });
        received.clear();
        receivedVertices.clear();
    }
    ~FaceDrawingSoftware() override { setRasterSink(previous); }

    static inline std::vector<RasterPolygon> received;
    static inline std::vector<std::vector<ScreenVertex>> receivedVertices;
    Flags flags{0};
    Palette palette;
    Surface target;
    std::unique_ptr<RenderContext> context;
    std::vector<MaterialRecord> table = materials();
    RasterSink previous = nullptr;
};

TEST_F(FaceDrawingSoftware, FlatFacesAreCulledClippedAndShadedByTheirDarkness) {
    // A triangle facing the eye at the origin, reaching behind the near plane.
    FaceMesh m({{-1, 0.5f, 0}, {1, 4, 0}, {-1, 4, 1}});
    m.face(0x1, 0.25f, 0, {0, 1, 2});
    m.face(0x1, 0.25f, 0, {0, 2, 1});  // the same, turned away
    m.prepare(table, false);
    context->setClipFlags(kClipNear);
    drawFace(*context, m.mesh, 0);
    drawFace(*context, m.mesh, 1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].flags, 0u);
    EXPECT_EQ(received[0].light, 191);  // 255 − 255 × 0.25
    EXPECT_EQ(received[0].material, &table[0]);
    ASSERT_EQ(received[0].count, 4);
    // The near cut of the edge from (−1, 0.5) to (1, 4) lies at depth 1.
    const ContextViewport& vp = context->viewport();
    const float x = -1 + 2 * (0.5f / 3.5f);
    EXPECT_NEAR(receivedVertices[0][0].x, vp.cx * x + vp.x0 + vp.cx, 4096);
    // Without the depth buffer no 1/z is handed on.
    EXPECT_EQ(receivedVertices[0][0].z, 0);
}

TEST_F(FaceDrawingSoftware, SmoothFacesCarryTheirIntensitiesAndFogCullsFarFaces) {
    FaceMesh m({{-1, 2, 0}, {1, 2, 0}, {0, 2, 1}, {-1, 50, 0}, {1, 50, 0}, {0, 50, 1}});
    m.face(0x31, 0, 0, {0, 1, 2}, 0, {0.0f, 0.5f, 1.0f});
    m.face(0x1, 0.5f, 0, {3, 4, 5});
    m.prepare(table, false);
    Flags fog(kRenderFog | kRenderZBuffer);
    context->fogStart = 10;
    context->fogEnd = 40;
    drawFace(*context, m.mesh, 0);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].flags, kRasterSmooth);
    EXPECT_EQ(receivedVertices[0][0].z, 0xFFFFFF / 2);
    drawFace(*context, m.mesh, 1);
    EXPECT_EQ(received.size(), 1u);  // beyond the fog end
    context->fogEnd = 60;
    drawFace(*context, m.mesh, 1);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1].flags, kRasterFogged);
    EXPECT_EQ(received[1].light, 0xFFFFFF / 50);
}

TEST_F(FaceDrawingSoftware, LitFlatFacesFollowTheLightsThatReachTheirMesh) {
    Flags intensity(kRenderIntensity);
    FaceMesh m({{-1, 2, 0}, {1, 2, 0}, {0, 2, 1}});
    m.face(0x0, 0.5f, 0, {0, 1, 2});  // normals, no light data: lit and flat
    m.prepare(table, false);
    m.mesh.updateBounds();
    qvPlane plane;
    plane.fromPoints(m.pool[0].position, m.pool[1].position, m.pool[2].position);
    context->ambientLevel = 0.3;

    // No light: the ambient level.
    m.mesh.render(0, context.get());
    // A point light near the mesh: smooth, each corner lit where it lies.
    LightSource point;
    point.kind = kLightPoint;
    point.position = {0, 1.5f, 0.3f};
    point.attenuation[2] = 0.1f;
    context->addLight(point);
    m.mesh.render(0, context.get());
    context->removeLight();
    // One too far to reach: the ambient level again.
    point.position = {0, 100, 0};
    context->addLight(point);
    m.mesh.render(0, context.get());
    context->removeLight();
    // A directional light: one shade from the face's normal.
    LightSource sun;
    sun.kind = kLightDirectional;
    sun.direction = {0, 1, 0};
    context->addLight(sun);
    m.mesh.render(0, context.get());
    context->removeLight();

    ASSERT_EQ(received.size(), 4u);
    const int ambientShade = static_cast<int>(255 - 255 * 0.3f);
    EXPECT_EQ(received[0].flags, 0u);
    EXPECT_EQ(received[0].light, ambientShade);
    EXPECT_EQ(received[1].flags, kRasterSmooth);
    EXPECT_EQ(received[2].flags, 0u);
    EXPECT_EQ(received[2].light, ambientShade);
    EXPECT_EQ(received[3].flags, 0u);
    const float directional = sun.directionalIntensity(plane.n, 0.3f);
    EXPECT_EQ(received[3].light, static_cast<int>(255 - 255 * directional));
    EXPECT_NE(received[3].light, ambientShade);
}

TEST_F(FaceDrawingSoftware, MeshesDrawTheirFacesInListOrderOrReversed) {
    FaceMesh m({{-1, 2, 0}, {1, 2, 0}, {0, 2, 1}});
    m.face(0x1, 0.0f, 0, {0, 1, 2});
    m.face(0x1, 1.0f, 0, {0, 1, 2});
    m.prepare(table, false);
    m.mesh.updateBounds();
    EXPECT_EQ(m.mesh.render(0, context.get()), 1);
    EXPECT_EQ(m.mesh.render(1, context.get()), 1);
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(received[0].light, 255);
    EXPECT_EQ(received[1].light, 0);
    EXPECT_EQ(received[2].light, 0);
    EXPECT_EQ(received[3].light, 255);
    EXPECT_EQ(context->statistics().faces, 4);

    setMeshesShown(false);
    EXPECT_EQ(m.mesh.render(0, context.get()), 0);
    setMeshesShown(true);
    m.mesh.flags |= kNodeHidden;
    EXPECT_EQ(m.mesh.render(0, context.get()), 0);
    m.mesh.flags &= ~kNodeHidden;
    m.mesh.centre = {0, -10, 0};  // behind the eye
    EXPECT_EQ(m.mesh.render(0, context.get()), 0);
    EXPECT_EQ(received.size(), 4u);
}

// Each polygon the rasteriser fills runs the fill clock, within the
// geometry clock of its mesh; a face turned away costs neither.
TEST_F(FaceDrawingSoftware, FilledPolygonsRunTheFillClockWithinTheMeshesGeometryClock) {
    StillClock clock;
    setRasterSink([](const RasterPolygon&) { platform::advanceVirtualClock(2'000'000); });
    FaceMesh m({{-1, 2, 0}, {1, 2, 0}, {0, 2, 1}});
    m.face(0x1, 0.5f, 0, {0, 1, 2});
    m.face(0x1, 0.5f, 0, {0, 2, 1});  // turned away
    m.face(0x1, 0.5f, 0, {1, 2, 0});
    m.prepare(table, false);
    m.mesh.updateBounds();
    platform::advanceVirtualClock(7'000'000);  // outside any mesh
    ASSERT_EQ(m.mesh.render(0, context.get()), 1);
    const RenderStopwatches& clocks = renderStopwatches();
    EXPECT_NEAR(clocks.fill, 4000, 1);
    EXPECT_NEAR(clocks.geometry, 4000, 1);
    EXPECT_EQ(clocks.tree, 0);
}

TEST(ShadowAlphaReference, FadesAcrossTheRangeWithoutDividingByZero) {
    EXPECT_EQ(shadowAlphaReference(1, 1, 100), 0u);
    EXPECT_EQ(shadowAlphaReference(100, 1, 100), 255u);
    // 255·100·(10 − 1)/(10·99) = 231.8...
    EXPECT_EQ(shadowAlphaReference(10, 1, 100), 231u);
    EXPECT_EQ(shadowAlphaReference(0, 1, 100), 0u);
    EXPECT_EQ(shadowAlphaReference(-5, 1, 100), 0u);
    EXPECT_EQ(shadowAlphaReference(10, 5, 5), 0u);
    EXPECT_EQ(shadowAlphaReference(0.5, 1, 100), 0u);  // nearer than near
    EXPECT_EQ(shadowAlphaReference(1000, 1, 100), 255u);
}

}  // namespace face_drawing_test

namespace face_drawing_test {

// A pool of three intensities holding one indexed triangle.
struct IndexedScene {
    VertexPoolNode* pool = new VertexPoolNode("pool");
    MeshNode* mesh = new MeshNode("indexed");
    VertexPoolNode owner{"owner"};

    explicit IndexedScene(int format) {
        pool->format = format;
        pool->vertexCount = 3;
        pool->vertices = std::make_unique<MeshVertex[]>(3);
        pool->colours = std::make_unique<qvVector[]>(4);
        for (int i = 0; i < 3; ++i) {
            pool->vertices[i].position = qvVector(static_cast<float>(i), 2, 0);
            pool->colours[i].x = 0.5f;
        }
        mesh->meshMode = 3;
        mesh->material = 0;
        mesh->indexList = {0, 1, 2};
        pool->pushChild(0, mesh);
        owner.pushChild(0, pool);
    }
};

TEST(IndexedMeshes, DrawThroughTheirPoolsDeviceDataOrStopTheProgram) {
    testkit::RecordingGfx gfx;
    installRenderDevice(&gfx);
    Palette palette;
    palette.setEntry(4, 200, 100, 0);
    Surface target(64, 64, 2, kSurfaceDevice);
    target.setPalette(&palette);
    RenderContext context(&target);
    std::vector<MaterialRecord> table = materials();
    ResourceTables r;
    r.materials = table.data();
    r.materialCount = 2;
    context.bindResources(r);
    forgetRememberedMaterial();

    IndexedScene scene(3);
    MeshPreparation s;
    s.materials = table.data();
    s.materialCount = 2;
    s.paletteRgb = palette.rgb();
    s.deviceVertices = true;
    prepareVertexPool(*scene.pool, true);
    prepareIndexedMesh(*scene.mesh, s);
    // Half of the material's palette colour, opaque.
    EXPECT_EQ(scene.pool->packedColours[0], 0xFF643200u);
    scene.pool->render(0, &context);
    EXPECT_EQ(gfx.count("drawIndexedPrimitiveStrided TriangleList 0x142 3 3"), 1) << gfx.text();
    EXPECT_EQ(context.statistics().faces, 1);

    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    EXPECT_EXIT(scene.mesh->render(0, &context), ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_NE(dir.read("warn.log").find("object is not indexed"), std::string::npos);
    prepareVertexPool(*scene.pool, false);
    EXPECT_EXIT(scene.pool->render(0, &context), ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_NE(dir.read("warn.log").find("__hvobj==NULL"), std::string::npos);
    installRenderDevice(nullptr);
    forgetRememberedMaterial();
}

}  // namespace face_drawing_test

namespace face_drawing_test {

TEST_F(FaceDrawingDevice, MirrorsTurnTheCulledWindingRound) {
    const bool saved = rasterMirrorParity();
    struct Case {
        bool parity, reversed;
        uint32_t mode;
    };
    const Case cases[] = {{false, false, platform::kGfxCullCw},
                          {false, true, platform::kGfxCullCcw},
                          {true, false, platform::kGfxCullCcw},
                          {true, true, platform::kGfxCullCw}};
    for (const Case& c : cases) {
        setRasterMirrorParity(c.parity);
        EXPECT_EQ(deviceCullMode(c.reversed), c.mode) << c.parity << c.reversed;
    }

    // A reversed face drawn inside a mirror keeps the clockwise order and
    // leaves the mirror's own order behind it.
    FaceMesh m({{0, 2, 0}, {1, 2, 0}, {1, 2, 1}});
    m.face(0x5, 0.5f, 0, {0, 1, 2});
    m.prepare(table, true);
    setRasterMirrorParity(true);
    drawFace(*context, m.mesh, 0);
    const std::vector<std::string>& lines = gfx.lines();
    auto draw = std::find(lines.begin(), lines.end(), "drawPrimitive TriangleFan 0x1E2 3");
    ASSERT_NE(draw, lines.end()) << gfx.text();
    EXPECT_EQ(*std::prev(draw, 2), "setRenderState CullMode 2") << gfx.text();
    EXPECT_EQ(*std::next(draw), "setRenderState CullMode 3");
    setRasterMirrorParity(saved);
}

}  // namespace face_drawing_test
