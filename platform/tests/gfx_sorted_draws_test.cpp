// Opaque draws that test and write depth, held back by the GL device and
// drawn together by state: fewer GL draws, the same picture. Expected
// pixels are worked out here by hand.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/app.h"
#include "platform/gfx.h"
#include "platform/gfx_texture.h"
#include "platform/result_codes.h"
#include "platform/tests/gfx_test_scene.h"

namespace platform {
// Named: the test files of a folder may be compiled as one.
namespace sorted_draws_test {

using namespace gfx_test;

constexpr int kSize = 64;

// Two triangles covering pixels [i0, i1) × [j0, j1) of a plane at depth z
// facing the camera (before any world transform), with normal n.
std::vector<LitVertex> square(float i0, float j0, float i1, float j1, float z, GfxVec3 n = {0, 0, -1}) {
    auto at = [&](float i, float j) {
        return LitVertex{z * (i - 0.5f - 32) / 32, z * (32 - (j - 0.5f)) / 32, z, n.x, n.y, n.z, 0.5f, 0.5f};
    };
    const LitVertex a = at(i0, j0), b = at(i1, j0), c = at(i1, j1), d = at(i0, j1);
    return {a, b, c, a, c, d};
}

class GfxSortedDraws : public ::testing::Test {
protected:
    void SetUp() override {
        openTarget(kSize, window, device);
        if (HasFatalFailure()) return;
        ASSERT_EQ(device->clear(nullptr, 0, kGfxClearTarget | kGfxClearZBuffer, 0xFF000000, 1.0f), kResultOk);
        device->setRenderState(GfxRenderState::CullMode, kGfxCullNone);
        device->setTransform(GfxTransform::Projection, perspective(1, 100));
    }
    void TearDown() override {
        device.reset();
        window.reset();
    }
    uint32_t at(const std::vector<uint32_t>& picture, int x, int y) { return picture[y * kSize + x]; }
    uint32_t draw(const std::vector<LitVertex>& v) {
        return device->drawPrimitive(GfxPrimitive::TriangleList, kGfxFvfLitVertex, v.data(),
                                     static_cast<int>(v.size()));
    }
    // A 2 × 2 texture of one 5-6-5 colour.
    std::unique_ptr<GfxTexture> texture(uint16_t texel) {
        auto t = GfxTexture::create(*device, 2, 2, GfxTexelFormat::R5G6B5, 1);
        EXPECT_NE(t, nullptr);
        if (t) upload(*t, texel);
        return t;
    }
    static void upload(GfxTexture& t, uint16_t texel) {
        uint8_t bytes[8];
        for (int k = 0; k < 4; ++k) {
            bytes[2 * k] = static_cast<uint8_t>(texel);
            bytes[2 * k + 1] = static_cast<uint8_t>(texel >> 8);
        }
        EXPECT_EQ(t.upload(0, bytes, 4), kResultOk);
    }

    std::unique_ptr<Window> window;
    std::unique_ptr<GfxDevice> device;
};

constexpr uint16_t kRed565 = 0xF800, kGreen565 = 0x07E0, kBlue565 = 0x001F;

// Four squares, each with its own world transform, alternating between two
// textures: two GL draws, every square where its transform puts it and in
// its own texture's colour.
TEST_F(GfxSortedDraws, OpaqueDrawsJoinByStateAcrossTexturesAndTransforms) {
    device->setRenderState(GfxRenderState::Lighting, 0);
    auto red = texture(kRed565);
    auto green = texture(kGreen565);
    ASSERT_TRUE(red && green);
    // The square covers pixels [0, 8)²; a world shift of 2.5 at depth 10
    // moves it 8 pixels.
    const std::vector<LitVertex> base = square(0, 0, 8, 8, 10);
    const uint64_t before = device->drawCalls();
    for (int k = 0; k < 4; ++k) {
        device->setTexture(0, (k % 2 ? green : red)->glName());
        device->setTransform(GfxTransform::World, translation(2.5f * static_cast<float>(k), -2.5f, 0));
        ASSERT_EQ(draw(base), kResultOk);
    }
    const auto p = device->readTarget();
    EXPECT_EQ(device->drawCalls(), before + 2);
    const uint32_t expected[4] = {0xFF0000, 0x00FF00, 0xFF0000, 0x00FF00};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(at(p, 8 * k + 4, 12), expected[k]) << k;
        EXPECT_EQ(at(p, 8 * k + 4, 4), 0u) << k;  // not where it lay before its transform
    }
}

// Normals go with the world transform as its inverse transpose: a plane
// stretched along x tilts its normal towards z. The light comes from
// (0.6, 0, −0.8); the normal (−0.6, 0, −0.8) stretched twice along x gives
// (−0.3, 0, −0.8) before normalising, lit by (0.6·(−0.3) + 0.8·0.8) / |n|
// = 0.46 / √0.73 (the normal taken by the stretch itself gets none, the
// normal left as it was 0.28).
TEST_F(GfxSortedDraws, WorldTransformTakesNormalsByItsInverseTranspose) {
    GfxMaterial white;
    white.diffuse = {1, 1, 1, 1};
    device->setMaterial(white);
    GfxLight light;
    light.direction = {-0.6f, 0, 0.8f};
    device->setLight(0, light);
    device->lightEnable(0, true);
    device->setTextureStageState(0, GfxStageState::ColourOp, kGfxOpSelectArg2);
    device->setTextureStageState(0, GfxStageState::AlphaOp, kGfxOpSelectArg2);
    GfxMatrix stretch;
    stretch.m[0][0] = 2;
    device->setTransform(GfxTransform::World, stretch);
    ASSERT_EQ(draw(square(16, 16, 48, 48, 10, {-0.6f, 0, -0.8f})), kResultOk);
    const uint32_t got = at(device->readTarget(), 32, 32);
    const int expected = static_cast<int>(std::lround(0.46 / std::sqrt(0.73) * 255));
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), expected, 2) << std::hex << got;
}

// A blended draw between opaque ones sees the opaque draws before it under
// it, and the opaque draws after it do not reach it.
TEST_F(GfxSortedDraws, BlendedDrawKeepsItsPlaceAmongTheOpaqueOnes) {
    device->setRenderState(GfxRenderState::Lighting, 0);
    auto red = texture(kRed565);
    auto blue = texture(kBlue565);
    ASSERT_TRUE(red && blue);
    device->setTexture(0, red->glName());
    ASSERT_EQ(draw(square(0, 0, 32, 32, 10)), kResultOk);
    // Half of a blue square over it, nearer, without depth writes.
    device->setRenderState(GfxRenderState::ZWriteEnable, 0);
    device->setRenderState(GfxRenderState::AlphaBlendEnable, 1);
    device->setRenderState(GfxRenderState::SrcBlend, kGfxBlendSrcAlpha);
    device->setRenderState(GfxRenderState::DestBlend, kGfxBlendInvSrcAlpha);
    device->setTextureStageState(0, GfxStageState::AlphaOp, kGfxOpSelectArg2);
    device->setTexture(0, blue->glName());
    const ScreenVertex half[4] = {{-0.5f, -0.5f, 0.1f, 1, 0x80FFFFFF, 0, 0.5f, 0.5f},
                                  {63.5f, -0.5f, 0.1f, 1, 0x80FFFFFF, 0, 0.5f, 0.5f},
                                  {63.5f, 63.5f, 0.1f, 1, 0x80FFFFFF, 0, 0.5f, 0.5f},
                                  {-0.5f, 63.5f, 0.1f, 1, 0x80FFFFFF, 0, 0.5f, 0.5f}};
    ASSERT_EQ(device->drawPrimitive(GfxPrimitive::TriangleFan, kGfxFvfScreenVertex, half, 4), kResultOk);
    // An opaque red square after it, farther than the blue one.
    device->setRenderState(GfxRenderState::ZWriteEnable, 1);
    device->setRenderState(GfxRenderState::AlphaBlendEnable, 0);
    device->setTextureStageState(0, GfxStageState::AlphaOp, kGfxOpSelectArg1);
    device->setTexture(0, red->glName());
    ASSERT_EQ(draw(square(32, 32, 64, 64, 10)), kResultOk);
    const auto p = device->readTarget();
    const uint32_t blended = at(p, 16, 16);  // 0x80/255 of blue over red
    EXPECT_NEAR(static_cast<int>(blended >> 16), 127, 2);
    EXPECT_NEAR(static_cast<int>(blended & 0xFF), 128, 2);
    EXPECT_EQ(at(p, 48, 48), 0xFF0000u);             // drawn after the blend, over it
    EXPECT_EQ(at(p, 48, 16) & 0xFF0000, 0x000000u);  // the blend over the cleared black
}

// A texture changed after a draw that is still held back: the draw shows
// the texture as it was.
TEST_F(GfxSortedDraws, TextureChangedAfterADrawLeavesThatDrawAsItWas) {
    device->setRenderState(GfxRenderState::Lighting, 0);
    auto t = texture(kRed565);
    ASSERT_TRUE(t);
    device->setTexture(0, t->glName());
    ASSERT_EQ(draw(square(0, 0, 32, 64, 10)), kResultOk);
    upload(*t, kGreen565);
    ASSERT_EQ(draw(square(32, 0, 64, 64, 10)), kResultOk);
    const auto p = device->readTarget();
    EXPECT_EQ(at(p, 16, 32), 0xFF0000u);
    EXPECT_EQ(at(p, 48, 32), 0x00FF00u);
}

// Groups that differ from one another only in material or in a light each
// draw with their own, and a draw after them has the device's state again:
// here blending, which none of the groups had.
TEST_F(GfxSortedDraws, EachGroupDrawsWithItsOwnStateAndTheDeviceStateComesBack) {
    auto material = [](float r, float g, float b) {
        GfxMaterial m;
        m.diffuse = {r, g, b, 1};
        return m;
    };
    GfxLight white;
    GfxLight blue;
    blue.diffuse = {0, 0, 1, 1};
    device->setLight(0, white);
    device->lightEnable(0, true);
    device->setTextureStageState(0, GfxStageState::ColourOp, kGfxOpSelectArg2);
    device->setTextureStageState(0, GfxStageState::AlphaOp, kGfxOpSelectArg2);
    const uint64_t before = device->drawCalls();
    device->setMaterial(material(1, 0, 0));
    ASSERT_EQ(draw(square(0, 0, 16, 32, 10)), kResultOk);
    device->setMaterial(material(0, 1, 0));
    ASSERT_EQ(draw(square(16, 0, 32, 32, 10)), kResultOk);
    device->setMaterial(material(1, 0, 0));
    ASSERT_EQ(draw(square(32, 0, 48, 32, 10)), kResultOk);
    device->setMaterial(material(1, 1, 1));
    device->setLight(0, blue);
    ASSERT_EQ(draw(square(48, 0, 64, 32, 10)), kResultOk);
    // Half of the factor's yellow over the black below the squares.
    device->setRenderState(GfxRenderState::Lighting, 0);
    device->setRenderState(GfxRenderState::AlphaBlendEnable, 1);
    device->setRenderState(GfxRenderState::SrcBlend, kGfxBlendSrcAlpha);
    device->setRenderState(GfxRenderState::DestBlend, kGfxBlendInvSrcAlpha);
    device->setRenderState(GfxRenderState::TextureFactor, 0x80FFFF00);
    device->setTextureStageState(0, GfxStageState::ColourOp, kGfxOpSelectArg1);
    device->setTextureStageState(0, GfxStageState::ColourArg1, kGfxArgFactor);
    device->setTextureStageState(0, GfxStageState::AlphaOp, kGfxOpSelectArg1);
    device->setTextureStageState(0, GfxStageState::AlphaArg1, kGfxArgFactor);
    ASSERT_EQ(draw(square(0, 32, 64, 64, 10)), kResultOk);
    const auto p = device->readTarget();
    EXPECT_EQ(device->drawCalls(), before + 4);  // three groups, then the blended draw
    EXPECT_EQ(at(p, 8, 16), 0xFF0000u);
    EXPECT_EQ(at(p, 24, 16), 0x00FF00u);
    EXPECT_EQ(at(p, 40, 16), 0xFF0000u);
    EXPECT_EQ(at(p, 56, 16), 0x0000FFu);
    const uint32_t half = at(p, 32, 48);
    EXPECT_NEAR(static_cast<int>(half >> 16), 128, 2) << std::hex << half;
    EXPECT_NEAR(static_cast<int>((half >> 8) & 0xFF), 128, 2) << std::hex << half;
    EXPECT_EQ(half & 0xFF, 0u) << std::hex << half;
}

// States that change nothing in the picture (clipping, perspective,
// normalising, dithering) neither end the pending draws nor part the
// held-back ones.
TEST_F(GfxSortedDraws, StatesThatChangeNothingKeepDrawsTogether) {
    device->setRenderState(GfxRenderState::Lighting, 0);
    auto red = texture(kRed565);
    ASSERT_TRUE(red);
    device->setTexture(0, red->glName());
    const GfxRenderState idle[] = {GfxRenderState::Clipping, GfxRenderState::TexturePerspective,
                                   GfxRenderState::NormalizeNormals, GfxRenderState::DitherEnable};
    const uint64_t before = device->drawCalls();
    for (int k = 0; k < 8; ++k) {
        device->setRenderState(idle[k % 4], static_cast<uint32_t>(k % 2));
        ASSERT_EQ(draw(square(8.0f * static_cast<float>(k), 0, 8.0f * static_cast<float>(k + 1), 8, 10)),
                  kResultOk);
    }
    const auto p = device->readTarget();
    EXPECT_EQ(device->drawCalls(), before + 1);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(at(p, 8 * k + 4, 4), 0xFF0000u) << k;
}

// A stage without a texture samples nothing: untextured draws that differ
// in its addressing or filters are drawn together, and the filter last
// asked comes with the texture set after them (here linear, which blends
// the red and the green texel halfway across).
TEST_F(GfxSortedDraws, AddressingAndFiltersWaitForATexture) {
    device->setRenderState(GfxRenderState::Lighting, 0);
    const uint64_t before = device->drawCalls();
    const uint32_t filters[] = {kGfxFilterLinear, kGfxFilterPoint, kGfxFilterLinear};
    for (int k = 0; k < 3; ++k) {
        device->setTextureStageState(0, GfxStageState::MagFilter, filters[k]);
        device->setTextureStageState(0, GfxStageState::AddressU,
                                     k % 2 ? kGfxAddressClamp : kGfxAddressWrap);
        ASSERT_EQ(draw(square(8.0f * static_cast<float>(k), 56, 8.0f * static_cast<float>(k + 1), 64, 10)),
                  kResultOk);
    }
    device->setTextureStageState(0, GfxStageState::AddressU, kGfxAddressClamp);
    // Red texels on the left, green on the right, stretched over 64 pixels.
    auto t = GfxTexture::create(*device, 2, 2, GfxTexelFormat::R5G6B5, 1);
    ASSERT_TRUE(t);
    const uint8_t texels[8] = {0x00, 0xF8, 0xE0, 0x07, 0x00, 0xF8, 0xE0, 0x07};
    ASSERT_EQ(t->upload(0, texels, 4), kResultOk);
    device->setTexture(0, t->glName());
    std::vector<LitVertex> wide = square(0, 0, 64, 32, 10);
    for (LitVertex& v : wide) v.u = v.x < 0 ? 0.0f : 1.0f;
    ASSERT_EQ(draw(wide), kResultOk);
    const auto p = device->readTarget();
    EXPECT_EQ(device->drawCalls(), before + 2);  // the untextured squares, then the textured one
    const uint32_t middle = at(p, 32, 16);
    EXPECT_NEAR(static_cast<int>(middle >> 16), 128, 24) << std::hex << middle;
    EXPECT_NEAR(static_cast<int>((middle >> 8) & 0xFF), 128, 24) << std::hex << middle;
    EXPECT_EQ(at(p, 2, 16), 0xFF0000u);   // clamped at the edges
    EXPECT_EQ(at(p, 61, 16), 0x00FF00u);
}

// Frame after frame of groups too big to stay together in the streaming
// buffers for long: they are copied in after what the buffers hold, or
// into fresh storage when that is full, or one by one when all of them
// together would not fit; each frame shows every group in its own colour.
TEST_F(GfxSortedDraws, GroupsOfEverySizeReachTheirPlaceInTheStreamingBuffers) {
    device->setRenderState(GfxRenderState::Lighting, 0);
    auto red = texture(kRed565);
    auto green = texture(kGreen565);
    auto blue = texture(kBlue565);
    ASSERT_TRUE(red && green && blue);
    GfxTexture* textures[3] = {red.get(), green.get(), blue.get()};
    const uint32_t colours[3] = {0xFF0000, 0x00FF00, 0x0000FF};
    // Squares repeated over themselves: 6 vertices each.
    auto repeated = [](std::vector<LitVertex> one, int times) {
        std::vector<LitVertex> all;
        for (int k = 0; k < times; ++k) all.insert(all.end(), one.begin(), one.end());
        return all;
    };
    for (int frame = 0; frame < 6; ++frame) {
        SCOPED_TRACE(frame);
        // 3 × 20 004 vertices of 32 bytes (1.9 MB) a frame, and in frame 4
        // 3 × 60 000 (5.8 MB), more than the vertex buffer holds.
        const int times = frame == 4 ? 10000 : 3334;
        ASSERT_EQ(device->clear(nullptr, 0, kGfxClearTarget | kGfxClearZBuffer, 0xFF000000, 1.0f), kResultOk);
        for (int k = 0; k < 3; ++k) {
            device->setTexture(0, textures[(k + frame) % 3]->glName());
            const float left = 16.0f * static_cast<float>(k);
            ASSERT_EQ(draw(repeated(square(left, 0, left + 16, 16, 10), times)), kResultOk);
        }
        const auto p = device->readTarget();
        for (int k = 0; k < 3; ++k) EXPECT_EQ(at(p, 16 * k + 8, 8), colours[(k + frame) % 3]) << k;
        EXPECT_EQ(at(p, 56, 8), 0u);
    }
}

}  // namespace sorted_draws_test
}  // namespace platform
