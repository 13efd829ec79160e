// The 3-D device over GL: enumeration, target, clears, scenes and present.
#include "platform/gfx.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/app.h"
#include "platform/result_codes.h"
#include "testkit/gl_driver.h"

namespace platform {
namespace {

// The driver variable is set before the window is made because SDL picks its video driver from the
// environment when video starts. A failed creation comes back as null, so each caller asserts on
// the window before using it.
std::unique_ptr<Window> glWindow(int w, int h) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    WindowSpec spec;
    spec.width = w;
    spec.height = h;
    auto window = Window::create(spec);
    testkit::keepGlDriverLoaded();
    return window;
}

TEST(Gfx, EnumeratesOneHardwareDeviceAndSixteenBitFormats) {
    auto window = glWindow(32, 32);
    ASSERT_NE(window, nullptr) << lastError();
    auto devices = gfxEnumerateDevices(*window);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_TRUE(devices[0].hardwareRasterization);
    EXPECT_FALSE(devices[0].texOpBumpEnvMap);
    EXPECT_GE(devices[0].maxSimultaneousTextures, 2);
    auto f16 = gfxTextureFormats(16);
    // Each flag gathers over the whole list, so neither the order of the formats nor extra ones
    // matter. The 555 check also wants an alpha mask of 0, so a format with the same colour masks
    // and a one-bit alpha would not count.
    bool has565 = false, has555 = false, has4444 = false;
    for (const auto& f : f16) {
        EXPECT_FALSE(f.bumpDuDv);
        has565 |= f.red == 0xF800 && f.green == 0x7E0 && f.blue == 0x1F;
        has555 |= f.red == 0x7C00 && f.green == 0x3E0 && f.blue == 0x1F && f.alpha == 0;
        has4444 |= f.red == 0xF00 && f.green == 0xF0 && f.blue == 0xF && f.alpha == 0xF000;
    }
    EXPECT_TRUE(has565 && has555 && has4444);
    EXPECT_TRUE(gfxTextureFormats(8).empty());
}

// The display's name as a person reads it on the graphics page: the
// renderer without its bracketed details.
TEST(Gfx, TheDeviceDescriptionNamesTheRendererWithoutItsDetails) {
    // A bracket is cut when a space stands before it: "Intel(R)" and "(unnamed)" stay whole, while
    // " (details only)" leaves nothing and falls back to "device", as the empty and null names do.
    const struct {
        const char* renderer;
        const char* description;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", "OpenGL llvmpipe"},
        {"softpipe", "OpenGL softpipe"},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "OpenGL Mesa Intel(R) UHD Graphics 620"},
        {"NVIDIA GeForce GTX 1080/PCIe/SSE2", "OpenGL NVIDIA GeForce GTX 1080/PCIe/SSE2"},
        {"(unnamed)", "OpenGL (unnamed)"},
        {" (details only)", "OpenGL device"},
        {"", "OpenGL device"},
        {nullptr, "OpenGL device"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gfxDeviceDescription(c.renderer), c.description) << (c.renderer ? c.renderer : "(null)");
}

// With SDL's dummy driver a window still opens but carries no GL, so the list of devices is empty
// and creation reports kErrUnsupported through its out parameter besides returning null.
TEST(Gfx, NoDeviceWithoutGl) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto window = Window::create(WindowSpec{});
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(gfxEnumerateDevices(*window).empty());
    uint32_t result = 0;
    EXPECT_EQ(GfxDevice::create(*window, 64, 64, 16, &result), nullptr);
    EXPECT_EQ(result, kErrUnsupported);
}

TEST(Gfx, ClearScenesAndPresent) {
    auto window = glWindow(64, 32);
    ASSERT_NE(window, nullptr);
    uint32_t result = 1;
    // The target is half the window's size each way, which the stretched present at the end relies
    // on.
    auto dev = GfxDevice::create(*window, 32, 16, 16, &result);
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(result, kResultOk);
    // Scenes neither nest nor end twice. The refused second begin leaves the first scene open, as
    // the endScene that succeeds further down shows.
    EXPECT_EQ(dev->endScene(), kErrSceneNotInScene);
    EXPECT_EQ(dev->beginScene(), kResultOk);
    EXPECT_EQ(dev->beginScene(), kErrSceneInScene);
    // A null rectangle list with a count of 0 clears the whole target. The colour's alpha byte is
    // not seen again: 0xFF102030 reads back as 0x102030.
    EXPECT_EQ(dev->clear(nullptr, 0, kGfxClearTarget | kGfxClearZBuffer, 0xFF102030, 1.0f), kResultOk);
    PixelRect r{0, 0, 8, 4};
    EXPECT_EQ(dev->clear(&r, 1, kGfxClearTarget, 0xFFFF0000, 1.0f), kResultOk);
    EXPECT_EQ(dev->fillRect({30, 14, 99, 99}, 0x00FF00), kResultOk);
    EXPECT_EQ(dev->endScene(), kResultOk);
    auto t = dev->readTarget();
    ASSERT_EQ(t.size(), 32u * 16u);
    EXPECT_EQ(t[0], 0xFF0000u);  // top-left rectangle
    // Pixels are indexed y * 32 + x from the top row. (7, 3) is the last pixel inside the red
    // rectangle and (7, 4), one row below, still has the clear colour.
    EXPECT_EQ(t[3 * 32 + 7], 0xFF0000u);
    EXPECT_EQ(t[4 * 32 + 7], 0x102030u);
    EXPECT_EQ(t[15 * 32 + 31], 0x00FF00u);  // fill cut at the target's edge

    // A keyed memory picture copied in.
    VideoSurface pic(4, 2, PixelFormat::Xrgb8888);
    pic.fill({0, 0, 4, 2}, 0x0000FF);
    // Black over column 1 of the blue picture, matching the colour key 0 set next, so that column
    // must let the target show through.
    pic.fill({1, 0, 2, 2}, 0x000000);
    pic.setColourKey(0);
    EXPECT_EQ(dev->blitFrom(10, 5, pic, {0, 0, 4, 2}, true, nullptr), kResultOk);
    // Key pixels keep the target's without reading it back.
    const uint64_t readBacks = dev->readBacks();
    EXPECT_EQ(dev->blitFrom(10, 8, pic, {0, 0, 4, 2}, true, nullptr), kResultOk);
    EXPECT_EQ(dev->readBacks(), readBacks);
    t = dev->readTarget();
    EXPECT_EQ(dev->readBacks(), readBacks + 1);
    // The copy at (10, 8) gives blue at (10, 8) and (13, 9) and leaves the clear colour at (11,
    // 9). The copy at (10, 5) is then checked the same way.
    EXPECT_EQ(t[8 * 32 + 10], 0x0000FFu);
    EXPECT_EQ(t[9 * 32 + 11], 0x102030u);
    EXPECT_EQ(t[9 * 32 + 13], 0x0000FFu);
    EXPECT_EQ(t[5 * 32 + 10], 0x0000FFu);
    EXPECT_EQ(t[5 * 32 + 11], 0x102030u);
    EXPECT_EQ(t[6 * 32 + 13], 0x0000FFu);

    // Presented stretched over the 64 × 32 window.
    window->setLogicalClient(32, 16, ClientScaling::Stretch);
    // Asked for before present, because GL leaves the back buffer's contents undefined after a
    // swap and the reader below needs them.
    dev->setKeepBackBuffer(true);
    EXPECT_EQ(dev->present(), kResultOk);
    Presenter reader(*window);
    int w = 0, h = 0;
    auto px = reader.readBackBuffer(&w, &h);
    ASSERT_EQ(w, 64);
    EXPECT_EQ(px[0], 0xFF0000u);
    EXPECT_EQ(px[31 * 64 + 63], 0x00FF00u);
    // Each target pixel covers 2 × 2 window pixels, so window pixel (21, 10) shows target pixel
    // (10, 5), the blue corner of the first copy. In the same way (63, 31) shows the green pixel
    // (31, 15).
    EXPECT_EQ(px[10 * 64 + 21], 0x0000FFu);
}

// A zero width and a 12-bit depth buffer are refused with different codes. A depth of 0 is allowed
// and gives a device without a depth buffer, on which clearing depth is then an error. A viewport
// may not reach past the target: 17 columns do not fit in 16.
TEST(Gfx, RefusesImpossibleTargets) {
    auto window = glWindow(16, 16);
    ASSERT_NE(window, nullptr);
    uint32_t result = 0;
    EXPECT_EQ(GfxDevice::create(*window, 0, 16, 16, &result), nullptr);
    EXPECT_EQ(result, kErrInvalidParams);
    EXPECT_EQ(GfxDevice::create(*window, 16, 16, 12, &result), nullptr);
    EXPECT_EQ(result, kErrInvalidPixelFormat);
    auto dev = GfxDevice::create(*window, 16, 16, 0, &result);
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(dev->clear(nullptr, 0, kGfxClearZBuffer, 0, 1.0f), kErrInvalidParams);
    EXPECT_EQ(dev->setViewport(0, 0, 17, 16, 0, 1), kErrInvalidParams);
}

}  // namespace
}  // namespace platform
