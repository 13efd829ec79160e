// The kinds of surface a scene's materials make, drawn by both back ends
// from one scene file: the GL device and the software rasteriser into a
// 16-bit picture. Four panels face the eye: a smooth one lit across its
// width by a directional lamp, a textured checker, a black-keyed checker
// over a red board, and translucent glass over the same kind of board.
// Where both pictures are smooth (away from polygon edges and texel
// boundaries) the textured, keyed and translucent panels agree within a
// few levels a channel; the smooth panel is lit by each back end's own
// light model, and each is checked against its model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/matrix.h"
#include "engine/name_table.h"
#include "platform/gfx_texture.h"
#include "platform/result_codes.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/material.h"
#include "render/mesh_preparation.h"
#include "render/palette.h"
#include "render/render_context.h"
#include "render/render_flags.h"
#include "render/surface.h"
#include "render/tests/gl_target.h"
#include "render/texture.h"
#include "render/world_module.h"
#include "testkit/b3d_writer.h"
#include "testkit/golden_picture.h"
#include "testkit/picture_coverage.h"
#include "testkit/raster_scene.h"

namespace {

constexpr int kSize = 128;
constexpr int kClearIndex = 6;
const qvVector kEye{0, -4, 0};

// Materials of the scene, in file order.
enum Material { kChecker, kSmooth, kKeyed, kBoard, kGlass, kMaterials };

// The panels' places: quarters of the view, 3 m a side at 4 m from the eye.
struct Panel {
    float x0, x1, z0, z1;
};
constexpr Panel kSmoothPanel{-3.5f, -0.5f, 0.5f, 3.5f};
constexpr Panel kCheckerPanel{0.5f, 3.5f, 0.5f, 3.5f};
constexpr Panel kKeyedPanel{-3.5f, -0.5f, -3.5f, -0.5f};
constexpr Panel kGlassPanel{0.5f, 3.5f, -3.5f, -0.5f};

// The constant intensity of the unlit faces.
constexpr float kFaceValue = 0.8f;
// The lamp's direction and the normals at the smooth panel's left and
// right edges: the left faces the lamp, the right stands across its light.
constexpr float kLampDirection[3] = {0.8f, 0.6f, 0};
constexpr float kLeftNormal[3] = {-0.6f, -0.8f, 0};
constexpr float kRightNormal[3] = {0.6f, -0.8f, 0};
constexpr float kAmbient = 0.35f;

// Faces of one mesh over one pool, each a quad in a plane y = const facing
// the eye, its texture once across it.
struct Faces {
    std::vector<testkit::PoolVertex> vertices;
    std::vector<testkit::FaceSpec> faces;

    void add(const Panel& p, float y, int32_t material, bool lit, float value = kFaceValue) {
        const auto first = static_cast<int32_t>(vertices.size());
        const testkit::Vec3 corners[4] = {{p.x0, y, p.z0}, {p.x1, y, p.z0}, {p.x1, y, p.z1}, {p.x0, y, p.z1}};
        for (const testkit::Vec3& c : corners) {
            testkit::PoolVertex v;
            v.position = c;
            v.u = (c.x - p.x0) / (p.x1 - p.x0);
            v.v = (c.z - p.z0) / (p.z1 - p.z0);
            vertices.push_back(v);
        }
        testkit::FaceSpec f;
        f.indices = {first, first + 1, first + 2, first + 3};
        f.material = material;
        f.format = lit ? 0x30 : 0x1;
        f.value = value;
        // The left edge's normals turn toward the lamp, the right edge's
        // away from it, so the shade runs across the panel.
        const testkit::Vec3 left{kLeftNormal[0], kLeftNormal[1], kLeftNormal[2]};
        const testkit::Vec3 right{kRightNormal[0], kRightNormal[1], kRightNormal[2]};
        if (lit) f.normals = {left, right, right, left};
        faces.push_back(f);
    }
    testkit::B3dNode mesh(const std::string& name, int32_t mode, int32_t material) const {
        testkit::B3dNode pool = testkit::b3d::vertexPoolWithFormat(name + "-pool", 0, vertices);
        pool.add(testkit::b3d::meshWithMode(name, mode, material, faces));
        return pool;
    }
};

testkit::B3dWriter panelScene() {
    testkit::B3dWriter w;
    for (const char* m : {"checker", "smooth", "keyed", "board", "glass"}) w.material(m);
    // A mesh with a mode is drawn in its one material on the device, so
    // each material has its own.
    Faces lit, flat, boards, keyed, glass;
    lit.add(kSmoothPanel, 0, kSmooth, true);
    flat.add(kCheckerPanel, 0, kChecker, false);
    // The boards stand 1 m behind the keyed and glass panels and show
    // through them.
    boards.add(kKeyedPanel, 1, kBoard, false);
    boards.add(kGlassPanel, 1, kBoard, false);
    keyed.add(kKeyedPanel, 0, kKeyed, false);
    // Software drawing blends a translucent polygon unshaded, so the glass
    // is at full intensity on both.
    glass.add(kGlassPanel, 0, kGlass, false, 1.0f);

    testkit::LampSpec light;
    light.kind = 1;
    light.direction = {kLampDirection[0], kLampDirection[1], kLampDirection[2]};
    testkit::B3dNode lamp = testkit::b3d::lamp("lamp", light);
    lamp.add(lit.mesh("lit", 1, kSmooth));
    lamp.add(flat.mesh("flat", 2, kChecker));
    lamp.add(boards.mesh("boards", 2, kBoard));
    lamp.add(keyed.mesh("keyed", 2, kKeyed));
    lamp.add(glass.mesh("glass", 2, kGlass));
    testkit::B3dNode env = testkit::b3d::env("env", kAmbient, 8, 40, -1);
    env.add(std::move(lamp));
    testkit::B3dNode room = testkit::b3d::room("panels");
    room.add(std::move(env));
    w.add(std::move(room));
    return w;
}

// A 64 × 64 texture of squares of 32 texels, in 5-6-5: `light` and `dark`.
// Large squares keep the device's filtering of magnified texels to a thin
// seam; software drawing takes the nearest texel.
constexpr int kTexels = 64;
struct Checker {
    Texture texture{kTexels, kTexels, 2};
    std::unique_ptr<platform::GfxTexture> onDevice;

    bool make(platform::GfxDevice& device, uint16_t light, uint16_t dark) {
        if (!texture.allocatePixels()) return false;
        uint8_t* texels = texture.pixels();
        for (int y = 0; y < kTexels; ++y)
            for (int x = 0; x < kTexels; ++x) {
                const uint16_t texel = ((x / 32 + y / 32) % 2) ? dark : light;
                texels[2 * (kTexels * y + x)] = static_cast<uint8_t>(texel);
                texels[2 * (kTexels * y + x) + 1] = static_cast<uint8_t>(texel >> 8);
            }
        onDevice =
            platform::GfxTexture::create(device, kTexels, kTexels, platform::GfxTexelFormat::R5G6B5, 1);
        if (!onDevice || onDevice->upload(0, texels, 2 * kTexels) != platform::kResultOk) return false;
        texture.setKind(kTextureKind565);
        texture.setFlags(kTextureHasSurface);
        texture.setDeviceHandle(onDevice->glName());
        return true;
    }
};

class MaterialsOnBothBackEnds : public GlTarget<kSize, kSize> {
protected:
    void releaseTextures() override {
        checker.onDevice.reset();
        keyed.onDevice.reset();
    }
    ~MaterialsOnBothBackEnds() override { NameTable::clear(); }

    std::unique_ptr<qvModule> loadScene() {
        auto module = std::make_unique<qvModule>(1, 0, 0, 0, 0, 0, 0);
        auto palette = std::make_unique<Palette>();
        palette->setEntry(kSmooth, 200, 190, 160);
        palette->setEntry(kKeyed, 255, 255, 255);
        palette->setEntry(kBoard, 220, 40, 30);
        palette->setEntry(kGlass, 40, 70, 210);
        palette->setEntry(kClearIndex, 0, 0, 0);
        palette->setEntryWidth(2);
        palette->setTables555(false);
        EXPECT_TRUE(palette->buildOpacityTables(4, kMaterials));
        EXPECT_TRUE(palette->buildIntensityTables(32));
        module->addPalette(std::move(palette));
        const std::vector<uint8_t> bytes = panelScene().bytes();
        std::FILE* file = fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb");
        EXPECT_NE(file, nullptr);
        if (!file) return nullptr;
        EXPECT_EQ(module->readB3d(file), 1);
        std::fclose(file);
        EXPECT_EQ(NameTable::resolveLinks(), nullptr);
        EXPECT_EQ(module->materialCount(), kMaterials);
        MaterialRecord* m = module->materials();
        for (int i = 0; i < kMaterials; ++i) m[i].colourIndex = i;

        EXPECT_TRUE(checker.make(*device, 0xFFFF, 0x8410));
        m[kChecker].flags = kMaterialTextured;
        m[kChecker].texture = &checker.texture;
        // Texel 0 is the key: a "ttx" material's texture is keyed black,
        // as a module's loading marks it.
        EXPECT_TRUE(keyed.make(*device, 0xFFFF, 0x0000));
        m[kKeyed].flags = kMaterialTextured | kMaterialTextureAlpha;
        m[kKeyed].texture = &keyed.texture;
        keyed.texture.setFlags(kTextureHasSurface | kTextureBlackKey);
        keyed.onDevice->setBlackKey(true);
        EXPECT_EQ(keyed.onDevice->upload(0, keyed.texture.pixels(), 2 * kTexels), platform::kResultOk);
        m[kGlass].flags = kMaterialTransparent;
        // Software drawing blends through the palette's opacity tables: of
        // 4 tables it takes table int(4 × opacity), which weighs the glass
        // (table + 1)/5. An opacity of 0.6 is exact on both back ends.
        m[kGlass].transparency = 0.4f;

        prepareModuleMeshes(*module, true, true);
        return module;
    }

    void drawFrame(qvModule& module, Surface& target) {
        globalRenderFlags = kRenderZBuffer | kRenderIntensity;
        target.setPalette(module.palette(0));
        RenderContext context(&target);
        context.beginFrame(kClearIndex);
        context.nearPlane = 0.5;
        context.farPlane = 100;
        context.setCamera(translationMatrix(-kEye.x, -kEye.y, -kEye.z), identityMatrix);
        setDefaultRenderStates();
        context.setAmbient(kAmbient, -1, -1);
        context.setModule(&module);
        module.bindResources(&context);
        qvNode* room = module.findNode("panels");
        EXPECT_NE(room, nullptr);
        if (room) room->render(0, &context);
        context.endFrame();
    }

    testkit::Picture onDevice(qvModule& module) {
        Surface target(kSize, kSize, 2, kSurfaceDevice);
        EXPECT_EQ(device->beginScene(), platform::kResultOk);
        device->clear(nullptr, 0, platform::kGfxClearZBuffer, 0, 1.0f);
        drawFrame(module, target);
        EXPECT_EQ(device->endScene(), platform::kResultOk);
        return testkit::Picture{kSize, kSize, device->readTarget()};
    }

    testkit::Picture inSoftware(qvModule& module) {
        Surface target(kSize, kSize, 2, kSurfaceZBuffer);
        target.set555(false);
        target.clearZ();
        drawFrame(module, target);
        return testkit::surfacePicture(target);
    }

    Checker checker, keyed;
};

// The part of a picture a panel covers, a pixel in from its edges.
testkit::Picture cut(const testkit::Picture& p, const Panel& panel) {
    auto column = [](float x) { return static_cast<int>((kSize - 1) * 0.5f * (1 + (x - kEye.x) / -kEye.y)); };
    auto row = [](float z) { return static_cast<int>((kSize - 1) * 0.5f * (1 - (z - kEye.z) / -kEye.y)); };
    const int left = column(panel.x0) + 2, right = column(panel.x1) - 2;
    const int top = row(panel.z1) + 2, bottom = row(panel.z0) - 2;
    testkit::Picture part{right - left, bottom - top, {}};
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            part.pixels.push_back(p.pixels[static_cast<size_t>(y) * p.width + x]);
    return part;
}

int channel(uint32_t p, int shift) {
    return static_cast<int>((p >> shift) & 0xFF);
}

// The textured checker, the keyed checker over its board and the glass
// over its board agree within 16 levels a channel: 5-6-5 pixels index the
// software's shade and blend tables shifted right by one, so a dark blue
// can come out two 5-bit steps lower than on the device.
TEST_F(MaterialsOnBothBackEnds, TexturedKeyedAndTranslucentSurfacesAgreeAwayFromTheirEdges) {
    std::unique_ptr<qvModule> module = loadScene();
    ASSERT_NE(module, nullptr);
    const testkit::Picture device = onDevice(*module);
    const testkit::Picture software = inSoftware(*module);
    if (const char* keep = std::getenv("ROVAN_PANELS_PICTURE")) {
        testkit::writePpm(std::string(keep) + ".device.ppm", device);
        testkit::writePpm(std::string(keep) + ".software.ppm", software);
    }

    struct Case {
        const char* name;
        Panel panel;
    };
    for (const Case& c : {Case{"textured", kCheckerPanel}, Case{"colour-keyed", kKeyedPanel},
                          Case{"translucent", kGlassPanel}}) {
        const testkit::Picture a = cut(device, c.panel), b = cut(software, c.panel);
        const testkit::ColourComparison colours = testkit::compareColours(a, b, 16, 16);
        EXPECT_GT(colours.compared, a.width * a.height * 3 / 4) << c.name;
        EXPECT_LE(colours.differing, colours.compared / 100)
            << c.name << ": " << colours.differing << " of " << colours.compared << ", worst "
            << colours.largest;
    }

    // What the panels show, on both: the keyed checker's holes show the
    // red board; the glass mixes its blue with the board's red, and over
    // the clear colour is a darker blue.
    for (const testkit::Picture* picture : {&device, &software}) {
        const testkit::Picture keyedPart = cut(*picture, kKeyedPanel);
        int red = 0, white = 0;
        for (uint32_t p : keyedPart.pixels) {
            if (channel(p, 16) > 150 && channel(p, 8) < 80) ++red;
            if (channel(p, 16) > 150 && channel(p, 8) > 150 && channel(p, 0) > 150) ++white;
        }
        const int quarter = static_cast<int>(keyedPart.pixels.size()) / 4;
        EXPECT_GT(red, quarter) << "keyed holes";
        EXPECT_GT(white, quarter) << "keyed squares";

        const testkit::Picture glass = cut(*picture, kGlassPanel);
        const uint32_t overBoard = glass.pixels[glass.width * (glass.height / 3) + glass.width / 3];
        const uint32_t overClear = glass.pixels[glass.width * (glass.height - 2) + glass.width - 2];
        EXPECT_GT(channel(overBoard, 16), 80) << std::hex << overBoard;
        EXPECT_GT(channel(overBoard, 0), 80) << std::hex << overBoard;
        EXPECT_LT(channel(overClear, 16), 40) << std::hex << overClear;
        EXPECT_NEAR(channel(overClear, 0), 210 * 0.6, 12) << std::hex << overClear;
    }
}

// The smooth panel is lit by two different models on purpose: the device
// adds the ambient level and the cosine of the light on the normal, clamped
// a channel at a time; software drawing takes its own light model, ambient
// plus the rest times (1 − n·direction)/2, through 32 shade tables. Each
// back end's colours along the panel's middle row follow its own model.
TEST_F(MaterialsOnBothBackEnds, EachBackEndLightsTheSmoothPanelByItsOwnModel) {
    std::unique_ptr<qvModule> module = loadScene();
    ASSERT_NE(module, nullptr);
    const testkit::Picture device = onDevice(*module);
    const testkit::Picture software = inSoftware(*module);

    auto dot = [](const float(&a)[3], const float(&b)[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    const int colour[3] = {200, 190, 160};
    // The device: a vertex's colour is the material's times the light, each
    // channel clamped; the row runs linearly between the edges' colours.
    auto deviceEdge = [&](const float(&normal)[3], int c) {
        const float light = kAmbient + std::max(0.0f, -dot(normal, kLampDirection));
        return std::min(255.0f, static_cast<float>(colour[c]) * light);
    };
    // Software: an edge's intensity by the software model; the row's shade
    // runs linearly between the edges' and picks one of 32 tables.
    auto softwareEdge = [&](const float(&normal)[3]) {
        return kAmbient + (1 - kAmbient) * (1 - dot(normal, kLampDirection)) / 2;
    };

    const testkit::Picture onDevicePart = cut(device, kSmoothPanel),
                           inSoftwarePart = cut(software, kSmoothPanel);
    const int row = onDevicePart.height / 2;
    // The cut starts two pixels in from the panel's left edge column.
    const float left = (kSize - 1) * 0.5f * (1 + kSmoothPanel.x0 / -kEye.y);
    const float right = (kSize - 1) * 0.5f * (1 + kSmoothPanel.x1 / -kEye.y);
    const int firstColumn = static_cast<int>(left) + 2;
    for (float along : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f}) {
        const int x = static_cast<int>(left + along * (right - left)) - firstColumn;
        const float t = (static_cast<float>(x + firstColumn) - left) / (right - left);
        const uint32_t d = onDevicePart.pixels[static_cast<size_t>(row) * onDevicePart.width + x];
        const uint32_t s = inSoftwarePart.pixels[static_cast<size_t>(row) * inSoftwarePart.width + x];
        const float intensity =
            softwareEdge(kLeftNormal) + t * (softwareEdge(kRightNormal) - softwareEdge(kLeftNormal));
        const int table = static_cast<int>(30 * (1 - intensity) + 1);
        for (int c = 0; c < 3; ++c) {
            const int shift = 16 - 8 * c;
            const float expectedOnDevice =
                deviceEdge(kLeftNormal, c) + t * (deviceEdge(kRightNormal, c) - deviceEdge(kLeftNormal, c));
            EXPECT_NEAR(channel(d, shift), expectedOnDevice, 8) << "device at " << along << ", channel " << c;
            const float expectedInSoftware =
                static_cast<float>(colour[c]) * (1 - static_cast<float>(table) / 32);
            // A table either way (the shading is dithered) and the 5-bit step.
            EXPECT_NEAR(channel(s, shift), expectedInSoftware, 16)
                << "software at " << along << ", channel " << c;
        }
    }
}

}  // namespace
