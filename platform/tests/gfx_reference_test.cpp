// The GL device's reference drawing on Mesa's software GL: a frame's
// triangles captured as they are drawn come back, from one device buffer per
// texture, as the same picture, and leave the device's state as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/app.h"
#include "platform/gfx.h"
#include "platform/gfx_reference.h"
#include "platform/gfx_texture.h"
#include "platform/result_codes.h"
#include "platform/tests/gfx_test_scene.h"

namespace platform {
namespace gfx_reference_test {

using namespace gfx_test;

constexpr int kSize = 64;

// A square of side 4 round the origin facing the camera, as a strip.
const LitVertex kSquare[4] = {{-2, -2, 0, 0, 0, -1, 0, 1},
                              {-2, 2, 0, 0, 0, -1, 0, 0},
                              {2, -2, 0, 0, 0, -1, 1, 1},
                              {2, 2, 0, 0, 0, -1, 1, 0}};

class GfxReferenceDraw : public ::testing::Test {
protected:
    void SetUp() override {
        openTarget(kSize, window, device);
        if (HasFatalFailure()) return;
        device->setTransform(GfxTransform::Projection, perspective(1, 100));
        GfxLight light;
        light.direction = {0.6f, 0, 0.8f};
        device->setLight(0, light);
        device->lightEnable(0, true);
        GfxMaterial white;
        white.diffuse = {1, 1, 1, 1};
        device->setMaterial(white);
        red = texture(0xF800);
        green = texture(0x07E0);
        ASSERT_TRUE(red && green);
    }
    void TearDown() override {
        red.reset();
        green.reset();
        device.reset();
        window.reset();
    }
    void clear() {
        ASSERT_EQ(device->clear(nullptr, 0, kGfxClearTarget | kGfxClearZBuffer, 0xFF000000, 1.0f), kResultOk);
    }
    std::unique_ptr<GfxTexture> texture(uint16_t texel) {
        auto t = GfxTexture::create(*device, 2, 2, GfxTexelFormat::R5G6B5, 1);
        if (!t) return t;
        const uint8_t bytes[8] = {static_cast<uint8_t>(texel), static_cast<uint8_t>(texel >> 8),
                                  static_cast<uint8_t>(texel), static_cast<uint8_t>(texel >> 8),
                                  static_cast<uint8_t>(texel), static_cast<uint8_t>(texel >> 8),
                                  static_cast<uint8_t>(texel), static_cast<uint8_t>(texel >> 8)};
        EXPECT_EQ(t->upload(0, bytes, 4), kResultOk);
        return t;
    }
    void square(const GfxTexture& t, float x, float y, float z) {
        device->setTexture(0, t.glName());
        device->setTransform(GfxTransform::World, translation(x, y, z));
        ASSERT_EQ(device->drawPrimitive(GfxPrimitive::TriangleStrip, kGfxFvfLitVertex, kSquare, 4),
                  kResultOk);
    }
    // Three lit squares in two textures, each moved by its world transform,
    // the nearer red one over part of the green; and a pre-transformed
    // rectangle in the red texture.
    void scene() {
        square(*red, -4, 4, 10);
        square(*green, 2, 0, 12);
        square(*red, 3, -1, 9);
        const ScreenVertex rect[4] = {{2, 50, 0.1f, 1, 0xFFFFFFFF, 0, 0, 0},
                                      {14, 50, 0.1f, 1, 0xFFFFFFFF, 0, 1, 0},
                                      {14, 60, 0.1f, 1, 0xFFFFFFFF, 0, 1, 1},
                                      {2, 60, 0.1f, 1, 0xFFFFFFFF, 0, 0, 1}};
        ASSERT_EQ(device->drawPrimitive(GfxPrimitive::TriangleFan, kGfxFvfScreenVertex, rect, 4), kResultOk);
    }

    std::unique_ptr<Window> window;
    std::unique_ptr<GfxDevice> device;
    std::unique_ptr<GfxTexture> red, green;
};

TEST_F(GfxReferenceDraw, ACapturedFrameDrawsTheSamePictureFromOneBufferPerTexture) {
    clear();
    device->beginCapture();
    scene();
    const std::unique_ptr<GfxReference> reference = device->endCapture();
    ASSERT_NE(reference, nullptr);
    const std::vector<uint32_t> drawn = device->readTarget();
    int lit = 0;
    for (uint32_t p : drawn) lit += p != 0;
    ASSERT_GT(lit, kSize * kSize / 10) << "the scene shows";

    // Red lit, green lit, red pre-transformed: three buffers, one GL draw
    // each, eight triangles.
    EXPECT_EQ(reference->buffers(), 3);
    EXPECT_EQ(reference->triangles(), 8);
    clear();
    const uint64_t before = device->drawCalls();
    ASSERT_EQ(device->drawReference(*reference), kResultOk);
    EXPECT_EQ(device->drawCalls() - before, 3u);
    EXPECT_EQ(device->readTarget(), drawn);
}

TEST_F(GfxReferenceDraw, DrawingTheReferenceLeavesTheDeviceStateAsItWas) {
    device->beginCapture();
    scene();
    const std::unique_ptr<GfxReference> reference = device->endCapture();
    ASSERT_NE(reference, nullptr);
    // After the scene the device holds the red texture, a world transform
    // and lighting: a square drawn now looks the same with the reference
    // drawn before it or not.
    clear();
    ASSERT_EQ(device->drawPrimitive(GfxPrimitive::TriangleStrip, kGfxFvfLitVertex, kSquare, 4), kResultOk);
    const std::vector<uint32_t> alone = device->readTarget();
    clear();
    ASSERT_EQ(device->drawReference(*reference), kResultOk);
    clear();
    ASSERT_EQ(device->drawPrimitive(GfxPrimitive::TriangleStrip, kGfxFvfLitVertex, kSquare, 4), kResultOk);
    EXPECT_EQ(device->readTarget(), alone);
    // Draws after the capture ended are not kept.
    const std::unique_ptr<GfxReference> none = device->endCapture();
    EXPECT_EQ(none, nullptr);
}

}  // namespace gfx_reference_test
}  // namespace platform
