// The still picture of a screen the 3-D device draws: its memory buffer is
// not what is shown, so the picture is read back from the frame presented
// and packed into the screen's 16-bit layout (5-6-5 or 5-5-5); a
// recording's preview samples the same. On Mesa's software driver through
// SDL's offscreen driver.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "engine/display_device.h"
#include "game/app/game_state.h"
#include "game/app/still_picture.h"
#include "game/links/saved_game_hooks.h"
#include "game/saves/save_picture.h"
#include "platform/app.h"
#include "platform/gfx.h"
#include "platform/result_codes.h"
#include "render/surface.h"
#include "render/texture.h"
#include "testkit/gl_driver.h"

namespace still_picture_device_test {

constexpr int kWidth = 64, kHeight = 48;

TEST(StillPictureOnDevice, IsTheFramePresentedInTheScreensLayout) {
    std::unique_ptr<platform::Window> window = testkit::offscreenGlWindow(kWidth, kHeight);
    ASSERT_NE(window, nullptr) << platform::lastError();
    if (!window->hasOpenGl()) GTEST_SKIP() << "no GL context here";
    std::unique_ptr<platform::GfxDevice> device = platform::GfxDevice::create(*window, kWidth, kHeight, 16);
    ASSERT_NE(device, nullptr);
    platform::GfxDevice* saved = d3dDevice;
    d3dDevice = device.get();
    setDisplayWindow(window.get());
    setKeepPresentedFrame(true);
    resetGameState();
    {
        Surface screen(kWidth, kHeight, 2, kSurfaceDevice);
        ASSERT_FALSE(screen.hasPixels());
        // An orange block (F0 80 40) on black; its 16-bit forms worked out
        // by hand.
        const struct {
            bool is555;
            uint16_t orange;
        } layouts[] = {{false, 0xF408}, {true, 0x7A08}};
        for (const auto& layout : layouts) {
            screen.set555(layout.is555);
            device->fillRect({0, 0, kWidth, kHeight}, 0xFF000000);
            device->fillRect({5, 7, 9, 10}, 0xFFF08040);
            ASSERT_EQ(device->present(), platform::kResultOk);
            captureStillPictureFrom(screen);
            ASSERT_TRUE(hasStillPicture());
            const Texture& picture = *stillPictureState().picture;
            ASSERT_EQ(picture.width(), kWidth);
            ASSERT_EQ(picture.height(), kHeight);
            const auto* px = reinterpret_cast<const uint16_t*>(picture.pixels());
            auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * kWidth + x]; };
            // Rows from the top, as the screen counts them.
            EXPECT_EQ(at(5, 7), layout.orange) << layout.is555;
            EXPECT_EQ(at(8, 9), layout.orange) << layout.is555;
            EXPECT_EQ(at(9, 9), 0) << layout.is555;
            EXPECT_EQ(at(5, 10), 0) << layout.is555;
            EXPECT_EQ(at(0, 0), 0) << layout.is555;
            // The picture says which layout it holds, or the device would
            // read 5-6-5 pixels as 5-5-5 and show the paused scene in
            // garish colours.
            EXPECT_EQ(picture.kind(), layout.is555 ? kTextureKind555 : kTextureKind565) << layout.is555;
        }
    }
    resetGameState();
    setKeepPresentedFrame(false);
    releaseVideo();
    setDisplayWindow(nullptr);
    d3dDevice = saved;
}

// A recording's preview samples the screen on its third frame: on the 3-D
// device the frame it holds, read back into the screen's 16-bit layout (a
// device surface has no memory of its own to sample).
TEST(StillPictureOnDevice, ARecordingsPreviewSamplesTheFrameTheDeviceHolds) {
    std::unique_ptr<platform::Window> window = testkit::offscreenGlWindow(kWidth, kHeight);
    ASSERT_NE(window, nullptr) << platform::lastError();
    if (!window->hasOpenGl()) GTEST_SKIP() << "no GL context here";
    std::unique_ptr<platform::GfxDevice> device = platform::GfxDevice::create(*window, kWidth, kHeight, 16);
    ASSERT_NE(device, nullptr);
    platform::GfxDevice* saved = d3dDevice;
    d3dDevice = device.get();
    setDisplayWindow(window.get());
    setKeepPresentedFrame(true);
    {
        Surface screen(kWidth, kHeight, 2, kSurfaceDevice);
        ASSERT_FALSE(screen.hasPixels());
        screen.set555(false);
        device->fillRect({0, 0, kWidth, kHeight}, 0xFF000000);
        device->fillRect({0, 0, kWidth / 2, kHeight}, 0xFFF08040);
        ASSERT_EQ(device->present(), platform::kResultOk);
        PreviewSource source;
        ASSERT_TRUE(screenPreviewSource(screen, source));
        ASSERT_NE(source.pixels, nullptr);
        EXPECT_EQ(source.width, kWidth);
        EXPECT_EQ(source.height, kHeight);
        EXPECT_EQ(source.format, 2);  // 5-6-5
        auto at = [&](int x, int y) {
            const uint8_t* p = source.pixels + static_cast<size_t>(y) * source.pitch + 2 * x;
            return static_cast<uint16_t>(p[0] | p[1] << 8);
        };
        EXPECT_EQ(at(3, 20), 0xF408);
        EXPECT_EQ(at(kWidth - 3, 20), 0);
    }
    setKeepPresentedFrame(false);
    releaseVideo();
    setDisplayWindow(nullptr);
    d3dDevice = saved;
}

}  // namespace still_picture_device_test
