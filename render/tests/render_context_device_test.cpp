// The render context drawing on the GL device, headless: a textured floor
// under a spot light in linear fog, set up through the context and the
// material state as the scene code does, compared with its golden picture
// and at probe pixels worked out by hand from the lighting and fog laws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/display_device.h"
#include "platform/app.h"
#include "platform/gfx.h"
#include "platform/gfx_texture.h"
#include "platform/result_codes.h"
#include "render/material.h"
#include "render/palette.h"
#include "render/render_context.h"
#include "render/render_flags.h"
#include "render/surface.h"
#include "render/tests/gl_target.h"
#include "render/texture.h"
#include "testkit/golden_picture.h"

namespace render_context_device_test {

constexpr int kSize = 64;
constexpr int kFogIndex = 5;
constexpr int kClearIndex = 6;

struct FloorVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

// The floor z = 0 as a grid whose rows and columns put vertices on pixel
// centres for a camera 2 above the origin looking along +y: the point
// (x, y, 0) shows at pixel (32 + 32·x/y, 32 + 64/y).
struct Floor {
    std::vector<FloorVertex> vertices;
    std::vector<uint16_t> indices;
    Floor() {
        const float xs[] = {-32, -16, -8, -4, -2, -1, 0, 1, 2, 4, 8, 16, 32};
        const float ys[] = {1, 2, 4, 8, 16, 32, 64, 96};
        const int nx = 13, ny = 8;
        for (float y : ys)
            for (float x : xs)
                // Texel centres (0.25 and 0.75) at whole and half metres.
                vertices.push_back({x, y, 0, 0, 0, 1, x * 0.5f + 0.25f, y * 0.5f + 0.25f});
        for (int j = 0; j + 1 < ny; ++j)
            for (int i = 0; i + 1 < nx; ++i) {
                // Counter-clockwise on screen: the default culling keeps it.
                const auto a = static_cast<uint16_t>(j * nx + i), b = static_cast<uint16_t>(a + 1),
                           c = static_cast<uint16_t>(a + nx), d = static_cast<uint16_t>(a + nx + 1);
                for (uint16_t k : {a, b, d, a, d, c}) indices.push_back(k);
            }
    }
};

// The scene's lights and fog, as the probes work them out.
struct Scene {
    qvVector lamp{0, 10, 5};
    float attenuation2 = 0.001f;
    float theta = 0.6f, penumbra = 0.4f;  // the device's full cone angles: theta, theta + penumbra
    double ambient = 0.2;
    double fogStart = 10, fogEnd = 40;
    double fogGrey = 100;

    // The colour at floor point (x, y) whose texel is `texel` (0..1 per
    // channel): the texel times the vertex lighting (ambient plus the spot's
    // N·L, distance and cone terms), then blended into the fog by depth y.
    uint32_t expected(float x, float y, const double texel[3]) const {
        const qvVector p{x, y, 0};
        const qvVector toLamp = lamp - p;
        const double d = length(toLamp);
        const double nl = toLamp.z / d;   // N = (0, 0, 1)
        const double rho = toLamp.z / d;  // cos of the angle to the spot's axis (0, 0, −1)
        const double inner = std::cos(theta / 2), outer = std::cos((theta + penumbra) / 2);
        const double cone = rho > inner ? 1 : rho <= outer ? 0 : (rho - outer) / (inner - outer);
        const double light = std::min(ambient + nl * cone / (1 + attenuation2 * d * d), 1.0);
        const double fog = std::clamp((fogEnd - y) / (fogEnd - fogStart), 0.0, 1.0);
        uint32_t out = 0;
        for (int c = 0; c < 3; ++c) {
            const double v = fog * texel[c] * light * 255 + (1 - fog) * fogGrey;
            out = (out << 8) | static_cast<uint32_t>(std::lround(v));
        }
        return out;
    }
};

int channel(uint32_t p, int shift) {
    return static_cast<int>((p >> shift) & 0xFF);
}

class ContextOnDevice : public GlTarget<kSize, kSize> {
protected:
    void releaseTextures() override { checker.reset(); }

    std::unique_ptr<platform::GfxTexture> checker;
};

TEST_F(ContextOnDevice, TexturedFoggedFloorUnderASpotLight) {
    globalRenderFlags = kRenderZBuffer | kRenderFog;
    const Scene scene;
    Palette palette;
    palette.setEntry(kFogIndex, 100, 100, 100);
    palette.setEntry(kClearIndex, 0, 0, 64);
    Surface target(kSize, kSize, 2, kSurfaceDevice);
    target.setPalette(&palette);

    // A 2 × 2 checker of red and white.
    checker = platform::GfxTexture::create(*device, 2, 2, platform::GfxTexelFormat::R5G6B5, 1);
    ASSERT_NE(checker, nullptr);
    const uint8_t texels[8] = {0x00, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xF8};
    ASSERT_EQ(checker->upload(0, texels, 4), platform::kResultOk);
    Texture texture("checker.txr");
    texture.setKind(kTextureKind565);
    texture.setFlags(kTextureHasSurface);
    texture.setDeviceHandle(checker->glName());
    MaterialRecord floorMaterial;
    floorMaterial.flags = kMaterialTextured;
    floorMaterial.texture = &texture;
    ResourceTables tables;
    tables.materials = &floorMaterial;
    tables.materialCount = 1;

    RenderContext context(&target);
    ASSERT_EQ(context.hardwareMode(), kDeviceMode);
    ASSERT_EQ(device->beginScene(), platform::kResultOk);
    device->clear(nullptr, 0, platform::kGfxClearZBuffer, 0, 1.0f);
    context.beginFrame(kClearIndex);
    context.nearPlane = 0.5;
    context.farPlane = 100;
    context.setCamera(translationMatrix(0, 0, -2), identityMatrix);
    setDefaultRenderStates();
    context.setAmbient(scene.ambient, -1, -1);
    context.setFog(scene.fogStart, scene.fogEnd, kFogIndex);
    LightSource spot;
    spot.kind = kLightSpot;
    spot.position = scene.lamp;
    spot.direction = {0, 0, -1};
    spot.attenuation[2] = scene.attenuation2;
    spot.theta = scene.theta;
    spot.penumbra = scene.penumbra;
    context.addLight(spot);
    context.bindResources(tables);
    context.setMaterialByIndex(0, 1, 0);

    const Floor floor;
    platform::GfxStridedData data;
    data.position = {&floor.vertices[0].x, sizeof(FloorVertex)};
    data.normal = {&floor.vertices[0].nx, sizeof(FloorVertex)};
    data.texCoords[0] = {&floor.vertices[0].u, sizeof(FloorVertex)};
    ASSERT_EQ(
        device->drawIndexedPrimitiveStrided(platform::GfxPrimitive::TriangleList, platform::kGfxFvfLitVertex,
                                            data, static_cast<int>(floor.vertices.size()),
                                            floor.indices.data(), static_cast<int>(floor.indices.size())),
        platform::kResultOk);
    context.countDraw(true, static_cast<int>(floor.indices.size() / 3));
    context.endFrame();
    ASSERT_EQ(device->endScene(), platform::kResultOk);
    EXPECT_EQ(context.lastFrame().stridedDraws[kDrawKindTextured], 1);
    EXPECT_EQ(context.lastFrame().materialSets[kDrawKindTextured], 1);

    testkit::Picture picture{kSize, kSize, device->readTarget()};
    auto at = [&](int x, int y) { return picture.pixels[static_cast<size_t>(y) * kSize + x]; };
    const double red[3] = {1, 0, 0}, white[3] = {1, 1, 1};
    struct Probe {
        const char* what;
        float x, y;  // floor point
        const double* texel;
    };
    const Probe probes[] = {
        {"outside the cone, before the fog", 0, 4, red},
        {"penumbra", 0, 8, red},
        {"penumbra, white texel", 1, 8, white},
        {"outside the cone, fog a fifth", 0, 16, red},
        {"deep in the fog", 0, 32, red},
        {"beyond the fog's end", 0, 64, red},
    };
    for (const Probe& p : probes) {
        const int px = 32 + static_cast<int>(32 * p.x / p.y), py = 32 + static_cast<int>(64 / p.y);
        const uint32_t want = scene.expected(p.x, p.y, p.texel), got = at(px, py);
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(channel(got, shift), channel(want, shift), 3)
                << p.what << " at (" << px << ", " << py << "): got 0x" << std::hex << got << ", want 0x"
                << want;
    }
    // The sky above the horizon keeps the clear colour.
    EXPECT_EQ(at(32, 10), 0x000040u);

    const testkit::GoldenResult golden = testkit::compareWithGolden(__FILE__, "fogged_floor_spot", picture);
    EXPECT_TRUE(golden.matches) << golden.message;
}

}  // namespace render_context_device_test
