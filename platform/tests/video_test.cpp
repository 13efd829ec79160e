// Memory surfaces and the presentation of memory frames in the window.
#include "platform/video.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/app.h"
#include "platform/result_codes.h"
#include "testkit/gl_driver.h"

namespace platform {
namespace {

// Checks the memory surfaces through their raw bytes, then the mode list, then the Presenter by
// reading back what it drew. The presentation tests share one path: choose an SDL video driver,
// create a window, present a surface and sample pixels from readBackBuffer. The driver is chosen
// through the environment, so that has to come before the window is created. The Presenter is told
// to keep its back buffer, because a frame that was swapped away could not be read reliably.
TEST(VideoSurface, FillAndBlitClipAndKey) {
    VideoSurface a(8, 4, PixelFormat::Rgb565);
    EXPECT_EQ(a.pitch(), 16);
    a.fill({-5, -5, 100, 100}, 0x1234);
    int pitch = 0;
    uint8_t* p = a.lock(&pitch);
    EXPECT_TRUE(a.locked());
    // Byte 14 of the last row starts pixel 7, the rightmost; its low byte comes first, so 0x1234
    // is stored as 0x34, 0x12.
    EXPECT_EQ(p[pitch * 3 + 14], 0x34);
    EXPECT_EQ(p[pitch * 3 + 15], 0x12);
    EXPECT_EQ(a.unlock(), kResultOk);
    EXPECT_EQ(a.unlock(), kErrNotLocked);

    VideoSurface b(4, 2, PixelFormat::Rgb565);
    b.fill({0, 0, 4, 2}, 0xAAAA);
    // Rectangles hold edges, not sizes: left 1 and right 2 cover column 1 alone, over both rows.
    b.fill({1, 0, 2, 2}, 0x0000);
    b.setColourKey(0x0000);
    // Placed so that one column and one row fall off the right and bottom.
    EXPECT_EQ(a.blit(5, 3, b, {0, 0, 4, 2}, true), kResultOk);
    auto px = [&](int x, int y) {
        const uint8_t* q = a.pixels() + y * a.pitch() + x * 2;
        return q[0] | (q[1] << 8);
    };
    EXPECT_EQ(px(5, 3), 0xAAAA);
    EXPECT_EQ(px(6, 3), 0x1234);  // keyed pixel left alone
    EXPECT_EQ(px(7, 3), 0xAAAA);
    EXPECT_EQ(px(4, 3), 0x1234);
    EXPECT_EQ(px(5, 2), 0x1234);

    VideoSurface c(4, 2, PixelFormat::Indexed8);
    // Surfaces of different formats are refused before any pixel is touched; blit never converts.
    EXPECT_EQ(a.blit(0, 0, c, {0, 0, 4, 2}, false), kErrInvalidPixelFormat);
    EXPECT_EQ(a.blit(0, 0, b, {0, 0, 4, 2}, false), kResultOk);
    EXPECT_EQ(px(1, 0), 0x0000);  // unkeyed copies the key colour too
    EXPECT_TRUE(!a.isLost() && a.restore() == kResultOk);
}

TEST(VideoModes, DesktopScaledModesIncludeTheUsualSizes) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto modes = displayModes();
    bool vga16 = false, vga8 = false;
    for (const auto& m : modes) {
        if (m.width == 640 && m.height == 480 && m.bitsPerPixel == 16) vga16 = true;
        // 640 × 480 fits even the 1024 × 768 that desktopMode falls back to when SDL gives no
        // desktop size.
        if (m.width == 640 && m.height == 480 && m.bitsPerPixel == 8) vga8 = true;
        EXPECT_NE(m.bitsPerPixel, 24);
    }
    EXPECT_TRUE(vga16 && vga8);
    EXPECT_GE(availableVideoMemory(), 2u << 20);
}

// The four frame formats shown in a window must give the same colours.
struct Frame {
    PixelFormat format;
    uint32_t red, green, blue, white;  // raw pixel values
};

void fillQuadrants(VideoSurface& s, const Frame& f) {
    const int w = s.width(), h = s.height();
    // The third and fourth numbers are right and bottom edges, so for 64 × 48 the quadrants meet
    // at 32, 24 without overlapping.
    s.fill({0, 0, w / 2, h / 2}, f.red);
    s.fill({w / 2, 0, w, h / 2}, f.green);
    s.fill({0, h / 2, w / 2, h}, f.blue);
    s.fill({w / 2, h / 2, w, h}, f.white);
}

void checkQuadrants(const std::vector<uint32_t>& px, int w, int h, const char* what) {
    // Stops this helper before the sampling below could index past a short or empty read-back.
    ASSERT_EQ(px.size(), static_cast<size_t>(w) * h) << what;
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * w + x]; };
    // Samples lie at quadrant centres, for 64 × 48 at 16 or 48 across and 12 or 36 down, well away
    // from the seams.
    EXPECT_EQ(at(w / 4, h / 4), 0xFF0000u) << what;
    EXPECT_EQ(at(3 * w / 4, h / 4), 0x00FF00u) << what;
    EXPECT_EQ(at(w / 4, 3 * h / 4), 0x0000FFu) << what;
    EXPECT_EQ(at(3 * w / 4, 3 * h / 4), 0xFFFFFFu) << what;
}

void presentAllFormats(bool gl) {
    setenv("SDL_VIDEODRIVER", gl ? "offscreen" : "dummy", 1);
    WindowSpec spec;
    spec.width = 64;
    spec.height = 48;
    auto window = Window::create(spec);
    ASSERT_NE(window, nullptr) << lastError();
    EXPECT_EQ(window->hasOpenGl(), gl);
    testkit::keepGlDriverLoaded();
    VideoPalette palette;
    // Five RGB triples: entry 0 is black and entries 1 to 4 are the red, green, blue and white
    // that the Indexed8 frame below refers to.
    const uint8_t rgb[] = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    palette.setEntries(0, 5, rgb);
    const Frame frames[] = {
        {PixelFormat::Indexed8, 1, 2, 3, 4},
        {PixelFormat::Rgb565, 0xF800, 0x07E0, 0x001F, 0xFFFF},
        {PixelFormat::Rgb555, 0x7C00, 0x03E0, 0x001F, 0x7FFF},
        {PixelFormat::Xrgb8888, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF},
    };
    Presenter presenter(*window);
    // Without this present would swap, and the back buffer's contents are undefined after a swap.
    presenter.setKeepBackBuffer(true);
    for (const Frame& f : frames) {
        VideoSurface s(64, 48, f.format);
        fillQuadrants(s, f);
        ASSERT_EQ(presenter.present(s, &palette), kResultOk);
        int w = 0, h = 0;
        auto px = presenter.readBackBuffer(&w, &h);
        checkQuadrants(px, w, h, gl ? "gl" : "surface");
    }
    // A 32 × 24 frame stretched over the 64 × 48 window.
    window->setLogicalClient(32, 24, ClientScaling::Stretch);
    VideoSurface small(32, 24, PixelFormat::Rgb565);
    fillQuadrants(small, frames[1]);
    ASSERT_EQ(presenter.present(small, nullptr), kResultOk);
    int w = 0, h = 0;
    auto px = presenter.readBackBuffer(&w, &h);
    EXPECT_EQ(w, 64);
    checkQuadrants(px, w, h, "stretched");
    // An 8-bit frame without its palette is refused.
    VideoSurface indexed(8, 8, PixelFormat::Indexed8);
    EXPECT_EQ(presenter.present(indexed, nullptr), kErrInvalidParams);
}

TEST(Presenter, ShowsEveryFormatThroughGl) {
    presentAllFormats(true);
}
TEST(Presenter, ShowsEveryFormatWithoutGl) {
    presentAllFormats(false);
}

TEST(Presenter, LetterboxKeepsTheAspect) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    WindowSpec spec;
    spec.width = 100;
    spec.height = 50;
    auto window = Window::create(spec);
    ASSERT_NE(window, nullptr);
    testkit::keepGlDriverLoaded();
    // A square picture in a 100 × 50 window can grow only 5 times, to 50 × 50, which leaves 50
    // columns for the bars.
    window->setLogicalClient(10, 10, ClientScaling::Letterbox);
    Presenter presenter(*window);
    presenter.setKeepBackBuffer(true);
    VideoSurface s(10, 10, PixelFormat::Xrgb8888);
    s.fill({0, 0, 10, 10}, 0xFFFFFF);
    ASSERT_EQ(presenter.present(s, nullptr), kResultOk);
    int w = 0, h = 0;
    auto px = presenter.readBackBuffer(&w, &h);
    // The width is the row stride in the lookups below, so a wrong one has to end the test here.
    ASSERT_EQ(w, 100);
    EXPECT_EQ(px[10 * w + 10], 0u);         // bar
    EXPECT_EQ(px[10 * w + 50], 0xFFFFFFu);  // picture
    EXPECT_EQ(px[10 * w + 90], 0u);
}

}  // namespace
}  // namespace platform
