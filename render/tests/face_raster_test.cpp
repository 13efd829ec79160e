// Textured polygons at the end of software drawing: mip levels, texel
// scales, coordinates kept near zero, narrow polygons, one-texel textures
// drawn flat, and hardware mode 2's screen vertices on a recording device.
#include "render/face_raster.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "render/clip_buffer.h"
#include "render/face_drawing.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/material.h"
#include "render/mesh_preparation.h"
#include "render/palette.h"
#include "render/raster_sink.h"
#include "render/render_context.h"
#include "render/render_device.h"
#include "render/render_flags.h"
#include "render/surface.h"
#include "render/texture.h"
#include "testkit/recording_gfx.h"

namespace {

// Every row with levels has scale 1, so these rows pin how depth, the deepest level and detail
// choose the level. Fractions are cut off: 1.75 gives level 1, and with detail 0.5 the product
// 1.75 × 2.25 = 3.94 gives 3. The last row repeats the depth of the fourth, which gives 2, but its
// deepest level of 1 caps the result.
TEST(FaceRaster, MipLevelsByDepthAndDetail) {
    struct Row {
        float depth, scale;
        int deepest;
        double detail;
        int level;
    } rows[] = {
        {10, 100, 0, 0, 0},          // no levels
        {0.5f, 1, 4, 0, 0},          // A < 1
        {1, 1, 4, 0, 0},             // A = 1: no halving, B = 0
        {2, 1, 4, 0, 2},             // A = 4: two halvings to exactly 1
        {1.7320508f, 1, 4, 0, 1},    // A = 3: 3 → 0.75 in two halvings, B = 1.75
        {1.7320508f, 1, 4, 0.5, 3},  // 1.75 × (1 − 0.5 + 1.75)
        {4, 1, 4, 0, 4},             // A = 16 reaches 2^4
        {2, 1, 1, 0, 1},             // A = 4 beyond 2^1
    };
    for (const Row& r : rows) {
        // The trace shows the depth alone. Rows that share a depth, such as the two at 2, are told
        // apart by the expected level in the failure message.
        SCOPED_TRACE(r.depth);
        EXPECT_EQ(mipLevelFor(r.depth, r.scale, r.deepest, r.detail), r.level);
    }
    // Sizes 1 and 64 keep their full scale, while 128 and 256 come out one less.
    EXPECT_EQ(texelScaleFor(1), 1.0f);
    EXPECT_EQ(texelScaleFor(64), 64.0f);
    EXPECT_EQ(texelScaleFor(128), 127.0f);
    EXPECT_EQ(texelScaleFor(256), 255.0f);
}

// Draws single triangles through a RenderContext and catches the resulting polygons in a raster
// sink instead of filling pixels. Material 0 has an 8 × 8 texture and material 1 a single texel.
// The context is declared after the target, table and textures it is given, so it is destroyed
// before them.
class TexturedFaces : public ::testing::Test {
protected:
    TexturedFaces() : target(64, 64, 1, 0), texture(8, 8, 1), texel(1, 1, 1) {
        target.setPalette(&palette);
        // The value the flat-drawing test expects back as the polygon's colour index.
        texel.pixels()[0] = 7;
        // Sized once here, because the context is bound to the table's data pointer and a later
        // resize could move the records.
        table.resize(2);
        table[0].flags = kMaterialTextured;
        table[0].texture = &texture;
        table[1].flags = kMaterialTextured;
        table[1].texture = &texel;
        context = std::make_unique<RenderContext>(&target);
        context->setCamera(qvMatrix(), qvMatrix());
        ResourceTables r;
        r.materials = table.data();
        r.materialCount = 2;
        context->bindResources(r);
        // The lambda captures nothing, so it can write only to the static vectors. Those outlive a
        // test and are therefore emptied below.
        previous = setRasterSink([](const RasterPolygon& p) {
            received.push_back(p);
            // The polygon holds only a pointer to its vertices, so they are copied out during the
            // call. Tests read receivedVertices rather than following the stored pointer
            // afterwards.
            receivedVertices.emplace_back(p.vertices, p.vertices + p.count);
            // The polygon's material may be a copy that lives only for the call.
            receivedMaterials.push_back(p.material ? *p.material : MaterialRecord());
        });
        received.clear();
        receivedVertices.clear();
        receivedMaterials.clear();
    }
    ~TexturedFaces() override {
        setRasterSink(previous);
        globalRenderFlags = savedFlags;
    }

    // A triangle at depth 2 facing the eye, x from −w to w, with face coordinates.
    void triangle(int material, float w, float u0) {
        // Each call overwrites the same three pool positions, which faces added earlier also
        // index. Draw a face before adding another of a different width.
        const qvVector corners[3] = {{-w, 2, 0}, {w, 2, 0}, {0, 2, 1}};
        for (int i = 0; i < 3; ++i) pool[i].position = corners[i];
        mesh.vertexTable = pool;
        mesh.vertexTableSize = 3;
        Face f;
        f.format = 0x3;  // stored bit 0 set: no normals; own coordinates
        f.material = static_cast<int16_t>(material);
        f.threshold = -1;
        f.vertexCount = 3;
        f.uvSets = 1;
        f.firstVertex = static_cast<int>(mesh.faceVertices.size());
        for (int i = 0; i < 3; ++i) {
            FaceVertex fv;
            fv.index = i;
            fv.uvOffset = static_cast<int>(mesh.faceUVs.size());
            // The corners get u0, u0 + 0.5 and u0 + 1, so with u0 = 2.25 the coordinates span a
            // whole number boundary at 3.
            mesh.faceUVs.push_back(u0 + 0.5f * static_cast<float>(i));
            mesh.faceUVs.push_back(-1.5f);
            mesh.faceVertices.push_back(fv);
        }
        mesh.faces.push_back(f);
        MeshPreparation s;
        s.materials = table.data();
        s.materialCount = 2;
        prepareMesh(mesh, s);
    }

    static inline std::vector<RasterPolygon> received;
    static inline std::vector<std::vector<ScreenVertex>> receivedVertices;
    static inline std::vector<MaterialRecord> receivedMaterials;
    // Initialised before the constructor body and before a test sets its own flags, so the
    // destructor puts back the value from outside the test.
    uint32_t savedFlags = globalRenderFlags;
    Palette palette;
    Surface target;
    Texture texture, texel;
    std::vector<MaterialRecord> table;
    std::unique_ptr<RenderContext> context;
    MeshVertex pool[3];
    MeshNode mesh{"m"};
    RasterSink previous = nullptr;
};

// The whole number removed is the same for all three corners, which keeps the texture continuous:
// 3.25 becomes 1.25, not 0.25. In 16.16 texels of an 8-wide texture, 0.25 is 2 texels and 1.25 is
// 10. For v, −1.5 is cut toward zero to −1, leaving −0.5, or −4 texels.
TEST_F(TexturedFaces, SoftwareFacesGoToTheSinkWithTheirTextureAndCoordinatesNearZero) {
    globalRenderFlags = 0;
    triangle(0, 1, 2.25f);
    drawFace(*context, mesh, 0);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].flags, kRasterTextured);  // 32 pixels wide: perspective
    EXPECT_EQ(received[0].texture, &texture);
    EXPECT_EQ(received[0].mipLevel, 0);
    // u 2.25, 2.75, 3.25 lose their integer 2; v −1.5 loses −1.
    const int32_t texel16 = 8 * 65536;
    EXPECT_EQ(receivedVertices[0][0].u, texel16 / 4);
    EXPECT_EQ(receivedVertices[0][2].u, texel16 * 5 / 4);
    EXPECT_EQ(receivedVertices[0][0].v, -texel16 / 2);
}

TEST_F(TexturedFaces, NarrowFacesAreAffineAndOneTexelTexturesDrawFlat) {
    globalRenderFlags = 0;
    // At depth 2, x/y runs from −0.125 to 0.125, a quarter of the span of the 32-pixel triangle
    // above.
    triangle(0, 0.25f, 0);  // 8 pixels wide
    drawFace(*context, mesh, 0);
    triangle(1, 1, 0);
    drawFace(*context, mesh, 1);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].flags, kRasterTextured | kRasterNarrow);
    EXPECT_EQ(received[1].flags, 0u);
    // Only the pointer is tested here, since the record it named may be gone; its contents are
    // checked through the copy.
    ASSERT_NE(received[1].material, nullptr);
    EXPECT_EQ(receivedMaterials[1].colourIndex, 7);
    EXPECT_FALSE(receivedMaterials[1].textured());
    EXPECT_EQ(received[1].texture, nullptr);
}

// The whole triangle lies at depth 2. A fog end of 1.5 is nearer than that, so nothing reaches the
// sink; with fog from 1 to 10 the depth falls inside the range and the face is drawn with the fog
// flag. The same prepared face serves both draws, so the limits are read at draw time.
TEST_F(TexturedFaces, FogDropsFarTexturedFacesAndMarksPartlyFoggedOnes) {
    globalRenderFlags = kRenderFog;
    triangle(0, 1, 0);
    context->fogStart = 1;
    context->fogEnd = 1.5f;
    drawFace(*context, mesh, 0);
    EXPECT_TRUE(received.empty());
    context->fogEnd = 10;
    drawFace(*context, mesh, 0);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_TRUE(received[0].flags & kRasterFogged);
}

TEST_F(TexturedFaces, HardwareModeTwoSendsScreenVertices) {
    globalRenderFlags = 0;
    testkit::RecordingGfx gfx;
    gfx.keepVertices(true);
    installRenderDevice(&gfx);
    context->setHardwareMode(kDeviceScreenMode);
    context->nearPlane = 1;
    context->farPlane = 101;
    triangle(0, 1, 0);
    drawFace(*context, mesh, 0);
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(gfx.count("drawPrimitive TriangleFan 0x1C4 3"), 1) << gfx.text();
    ASSERT_EQ(gfx.keptVertices().size(), 1u);
    // Three vertices of 32 bytes, each eight four-byte values.
    ASSERT_EQ(gfx.keptVertices()[0].size(), 3 * 32u);
    float first[8];
    std::memcpy(first, gfx.keptVertices()[0].data(), sizeof first);
    // The viewport is in fixed point with 20 fraction bits, so dividing by 1048576 gives pixels.
    const ContextViewport& vp = context->viewport();
    // (−1, 2, 0): x/y = −0.5, z/y = 0.
    EXPECT_NEAR(first[0], 0.5f * vp.cx / 1048576.0f + vp.x0 / 1048576.0f, 1e-3f);
    EXPECT_NEAR(first[1], vp.cy / 1048576.0f + vp.y0 / 1048576.0f, 1e-3f);
    EXPECT_NEAR(first[2], 0.01f, 1e-6f);  // (2 − 1)/(101 − 1)
    // The reciprocal of the depth, 1/2.
    EXPECT_NEAR(first[3], 0.5f, 1e-6f);
    uint32_t colours[2];
    // The fifth and sixth values are packed colours, so their bits are copied into integers
    // instead of being converted as floats.
    std::memcpy(colours, &first[4], sizeof colours);
    EXPECT_EQ(colours[0], 0xFFFFFFFFu);
    EXPECT_EQ(colours[1], 0xFF000000u);
    installRenderDevice(nullptr);
}

}  // namespace
