// The display device: probes, set-up failures, presentation in kinds 0, 1
// and 2 with 8-, 16- and 32-bit frames, the back-buffer operations.
#include "engine/display_device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/warning_log.h"
#include "platform/app.h"
#include "testkit/gl_driver.h"
#include "testkit/temp_dir.h"

namespace {

// Tests call open() first, then set a mode and a display. The device keeps its state in globals,
// so open() sets the wanted values afresh and TearDown() releases what a test leaves.
class DisplayDeviceTest : public ::testing::Test {
protected:
    void open(const char* driver, int w = 320, int h = 240) {
        // SDL reads this variable when its video part starts, so it must be set before the window
        // is created. The last argument replaces a value already there.
        setenv("SDL_VIDEODRIVER", driver, 1);
        platform::WindowSpec spec;
        spec.width = w;
        spec.height = h;
        window = platform::Window::create(spec);
        ASSERT_NE(window, nullptr) << platform::lastError();
        if (window->hasOpenGl()) testkit::keepGlDriverLoaded();
        setDisplayWindow(window.get());
        // Asked for before anything is presented, because expectQuadrants() reads the frame back
        // afterwards.
        setKeepPresentedFrame(true);
        // Direct3DSetUpFailures changes both of these, so each opening starts again from the first
        // device and a 16-bit z-buffer.
        wantedDeviceIndex = 0;
        wantedZDepth = 16;
    }
    // The order matters: the video is released while its window still exists, then the device
    // forgets the window, and last the window is destroyed. The device holds a plain pointer,
    // which would otherwise dangle.
    void TearDown() override {
        releaseVideo();
        setDisplayWindow(nullptr);
        window.reset();
    }
    std::string log() const { return dir.read("warn.log"); }

    // Declared before the window, so it is destroyed after it. Each test has its own fixture and
    // so its own folder and log.
    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    std::unique_ptr<platform::Window> window;
};

// Raw red, green, blue and white of each depth, and the 8-bit palette.
struct Depth {
    // The colours are pixel values as they lie in memory. For one byte they are palette indices, 1
    // to 4, which is why the tests set kPalette before they draw.
    int bytes;
    uint32_t red, green, blue, white;
};
const uint8_t kPalette[] = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};

// Writes the low byte first, so 0x7C00 in two bytes becomes 00 7C. Going byte by byte, it needs no
// alignment.
void writePixel(uint8_t* p, int bytes, uint32_t v) {
    for (int b = 0; b < bytes; ++b) p[b] = static_cast<uint8_t>(v >> (8 * b));
}

// Red and green above, blue and white below. With four different colours, a picture that is
// mirrored, upside down or has its colours swapped does not pass. The pitch is in bytes and may be
// larger than a row of pixels.
void paintQuadrants(uint8_t* pixels, int pitch, int w, int h, const Depth& d) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool right = x >= w / 2, bottom = y >= h / 2;
            const uint32_t v = bottom ? (right ? d.white : d.blue) : (right ? d.green : d.red);
            writePixel(pixels + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * d.bytes, d.bytes,
                       v);
        }
}

// Samples the middle of each quadrant, at 16,12 for the first one of a 64 by 48 frame, away from
// the borders between them. The size comes from the frame read back, so the same check serves
// stretched frames.
void expectQuadrants(const char* what) {
    int w = 0, h = 0;
    std::vector<uint32_t> px = readPresentedFrame(&w, &h);
    // Both assertions must hold before at() is used, as it indexes the pixels without a check.
    ASSERT_EQ(px.size(), static_cast<size_t>(w) * h) << what;
    ASSERT_GT(w, 0) << what;
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * w + x]; };
    EXPECT_EQ(at(w / 4, h / 4), 0xFF0000u) << what;
    EXPECT_EQ(at(3 * w / 4, h / 4), 0x00FF00u) << what;
    EXPECT_EQ(at(w / 4, 3 * h / 4), 0x0000FFu) << what;
    EXPECT_EQ(at(3 * w / 4, 3 * h / 4), 0xFFFFFFu) << what;
}

// Opens no window. The third argument counts bytes per pixel, not bits: 1, 2 and 4 are accepted
// and 3 is not. The reason starts at -1, so the 0 must have been written by the failing probe.
TEST_F(DisplayDeviceTest, ProbesWithoutDirectDraw) {
    int reason = -1;
    EXPECT_EQ(createDirectDraw(640, 480, 3, 0, &reason, nullptr, nullptr), 0);
    EXPECT_EQ(reason, 0);
    for (int bpp : {1, 2, 4}) EXPECT_EQ(createDirectDraw(640, 480, bpp, 0, &reason, nullptr, nullptr), 1);
    // The same size and depth passed with flags 0, so here the flags make the probe fail.
    EXPECT_EQ(createDirectDraw(640, 480, 2, 0x3F00, &reason, nullptr, nullptr), 0);
    int w, h, bpp;
    uint32_t flags;
    fallbackDisplayMode(&w, &h, &bpp, &flags);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(bpp, 2);
    EXPECT_EQ(flags, 0x3E00u);
}

// One column more than an offered mode is enough to refuse the windowed probe, with reason 3. Full
// screen refuses three bytes per pixel but takes one, and reports the palette format for it.
TEST_F(DisplayDeviceTest, WindowedProbeNeedsAnOfferedModeAndFullscreenDepthsMatch) {
    open("dummy");
    int reason = 0;
    EXPECT_EQ(createDirectDraw(640, 480, 2, 0x200, &reason, nullptr, nullptr), 1);
    EXPECT_EQ(createDirectDraw(641, 480, 2, 0x200, &reason, nullptr, nullptr), 0);
    EXPECT_EQ(reason, 3);
    EXPECT_EQ(createDirectDraw(640, 480, 3, 0x600, &reason, nullptr, nullptr), 0);
    int format = -1;
    EXPECT_EQ(findDisplayModeFormat(&format, 640, 480, 1, 0x600, &reason, nullptr, nullptr), 1);
    EXPECT_EQ(format, kPixelFormatPalette8);
    // No 3-D device without GL: the probe fails and says why.
    EXPECT_EQ(createDirectDraw(640, 480, 2, 0x9A00, &reason, nullptr, nullptr), 0);
    EXPECT_EQ(reason, 3);
    EXPECT_NE(log().find("can not find device"), std::string::npos);
}

// Starts from a set-up that works and then changes the depth, the z-buffer or the device, so each
// failure has a known cause. The success with zres 0 also shows that a failed probe does not spoil
// the next one.
TEST_F(DisplayDeviceTest, Direct3DSetUpFailures) {
    open("offscreen");
    int reason = 0;
    uint32_t tex = 0, local = 0;
    EXPECT_EQ(createDirectDraw(320, 240, 2, 0xDA00, &reason, &tex, &local), 1);
    EXPECT_GE(tex, 0x200000u);
    EXPECT_GT(local, 0u);
    // 32-bit displays have no 5-6-5 and 4-4-4-4 textures.
    EXPECT_EQ(createDirectDraw(320, 240, 4, 0x9A00, &reason, &tex, &local), 0);
    EXPECT_EQ(reason, 3);
    EXPECT_NE(log().find("can not find 565 or 4444 texture format"), std::string::npos);
    // zres 32 chooses no depth, so the z-buffer cannot be made.
    wantedZDepth = 32;
    EXPECT_EQ(createDirectDraw(320, 240, 2, 0xDA00, &reason, &tex, &local), 0);
    EXPECT_NE(log().find("can not create zbuffer"), std::string::npos);
    // zres 0 takes the deepest depth offered.
    wantedZDepth = 0;
    EXPECT_EQ(createDirectDraw(320, 240, 2, 0xDA00, &reason, &tex, &local), 1);
    // numdev 2 asks for a second device that is not there.
    wantedDeviceIndex = 1;
    EXPECT_EQ(createDirectDraw(320, 240, 2, 0x9A00, &reason, &tex, &local), 0);
}

// Kind 0 takes a frame from plain memory and has no back buffer, so acquireBackBuffer() gives
// null. Its 16-bit pixels are 5-5-5, with red at 0x7C00, where the tests of kinds 1 and 2 use
// 0xF800.
TEST_F(DisplayDeviceTest, KindZeroShowsMemoryFramesThroughTheWindowPalette) {
    open("offscreen", 64, 48);
    const Depth depths[] = {
        {1, 1, 2, 3, 4}, {2, 0x7C00, 0x03E0, 0x001F, 0x7FFF}, {4, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}};
    for (const Depth& d : depths) {
        setWindowMode(64, 48, d.bytes, 0x100, 1, 1);
        initDisplay(0);
        EXPECT_EQ(presentationKind(), 0);
        setPalette(kPalette, 0, 5);
        // Rows are packed without padding, so the pitch is 64 times the pixel size: 128 bytes and
        // 6144 in all at 16 bits.
        std::vector<uint8_t> frame(64 * 48 * d.bytes);
        paintQuadrants(frame.data(), 64 * d.bytes, 64, 48, d);
        drawDib(frame.data());
        expectQuadrants("kind 0");
        EXPECT_EQ(acquireBackBuffer(), nullptr);
    }
}

// A 64 by 48 frame with factors of 2 fills the 128 by 96 window, and the frame read back has the
// stretched size.
TEST_F(DisplayDeviceTest, KindZeroStretchesByTheStretchFactors) {
    open("offscreen", 128, 96);
    const Depth d{2, 0x7C00, 0x03E0, 0x001F, 0x7FFF};
    setWindowMode(64, 48, 2, 0x100, 2, 2);
    initDisplay(0);
    std::vector<uint8_t> frame(64 * 48 * 2);
    // The pitch of 128 is in bytes, 64 pixels of two bytes each, and not the stretched width.
    paintQuadrants(frame.data(), 128, 64, 48, d);
    drawDib(frame.data());
    int w = 0, h = 0;
    readPresentedFrame(&w, &h);
    EXPECT_EQ(w, 128);
    expectQuadrants("kind 0 stretched");
}

// Bit 0x400 of the flags decides between kind 2 and kind 1, and 0x2600 presents by flipping where
// 0x600 copies. Every way of presenting is run with every depth.
TEST_F(DisplayDeviceTest, KindsOneAndTwoPresentTheLockedBackBuffer) {
    open("offscreen", 320, 240);
    const Depth depths[] = {
        {1, 1, 2, 3, 4}, {2, 0xF800, 0x07E0, 0x001F, 0xFFFF}, {4, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}};
    for (uint32_t flags : {0x200u, 0x600u, 0x2600u}) {
        for (const Depth& d : depths) {
            setWindowMode(320, 240, d.bytes, 0x100, 1, 1);
            initDisplay(flags);
            ASSERT_EQ(presentationKind(), (flags & 0x400) ? 2 : 1);
            EXPECT_EQ(displayPixelFormat(), d.bytes == 1 ? 1 : d.bytes == 2 ? 2 : 6);
            setPalette(kPalette, 0, 5);
            // The pointer is to locked memory, whose rows are backBufferPitch() bytes apart; that
            // may differ from 320 times the pixel size, so the painting must use it.
            uint8_t* p = acquireBackBuffer();
            ASSERT_NE(p, nullptr);
            paintQuadrants(p, backBufferPitch(), 320, 240, d);
            presentFrame();
            expectQuadrants(flags == 0x200 ? "kind 1" : flags == 0x600 ? "kind 2 blit" : "kind 2 flip");
            // Locked again for the next frame's software drawing.
            EXPECT_EQ(lockedBackBuffer(), p);
            // Drops the display before the next round, so each pair of flags and depth is set up
            // from nothing.
            releaseDisplay();
        }
    }
}

// With the 3-D device active the back buffer is not handed out for software drawing, so the
// quadrants are filled through fillBackBufferRect() instead.
TEST_F(DisplayDeviceTest, Direct3DFramesArePresentedFromTheDeviceTarget) {
    open("offscreen", 320, 240);
    setWindowMode(320, 240, 2, 0x100, 1, 1);
    initDisplay(0xFE00 & ~0x8000u);
    ASSERT_NE(d3dDevice, nullptr);
    EXPECT_EQ(direct3DActive(), 1);
    EXPECT_EQ(presentationKind(), 2);
    // Other format bits may be set as well, so the value is masked before it is compared.
    EXPECT_EQ(textureFormat() & (kTextureFormat565 | kTextureFormat4444),
              kTextureFormat565 | kTextureFormat4444);
    EXPECT_TRUE(pixelFormat565.valid && pixelFormat4444.valid);
    EXPECT_FALSE(pixelFormatDuDv88.valid);
    EXPECT_EQ(acquireBackBuffer(), nullptr);
    EXPECT_EQ(multiTexture, 1);
    fillBackBufferRect(0, 0, 160, 120, 0xF800);
    // The 999 here and below reaches past the 320 by 240 display and is cut at its edge. The
    // colours are 5-6-5 values.
    fillBackBufferRect(160, 0, 999, 120, 0x07E0);
    fillBackBufferRect(0, 120, 160, 240, 0x001F);
    fillBackBufferRect(160, 120, 320, 999, 0xFFFF);
    presentFrame();
    expectQuadrants("3-D");
    EXPECT_STRNE(displayDeviceName, "");
}

// A window picture's 16-bit pixels are always 5-5-5, whatever display came
// before; a DirectDraw display's layout is its primary's (5-6-5 here), and
// probing a mode answers it.
TEST_F(DisplayDeviceTest, SixteenBitLayoutFollowsThePrimary) {
    // The order of the cases is part of the test: window pictures come between full-screen
    // displays, so a layout remembered from the display before would show as a wrong format.
    // Format 2 is 5-6-5 and format 3 is 5-5-5.
    open("offscreen", 320, 240);
    struct Case {
        uint32_t flags;
        int kind, is565, format;
    };
    const Case cases[] = {
        {0xFE00 & ~0x8000u, 2, 1, 2},  // the 3-D device, full screen
        {0x0000, 0, 0, 3},             // a window picture after it
        {0x0600, 2, 1, 2},             // full screen without the device
        {0x0000, 0, 0, 3},
        {0x0200, 1, 1, 2},  // a window without the device
    };
    for (const Case& c : cases) {
        setWindowMode(320, 240, 2, 0x100, 1, 1);
        releaseDisplay();
        initDisplay(c.flags);
        SCOPED_TRACE(c.flags);
        ASSERT_EQ(presentationKind(), c.kind);
        EXPECT_EQ(displayIs565(), c.is565);
        EXPECT_EQ(displayPixelFormat(), c.format);
        // Starts at 0, which none of the cases expects, so the probe must have written its answer.
        // Kind 0 is left out, as its layout does not come from a primary.
        int format = 0, reason = 0;
        uint32_t tex = 0, local = 0;
        if (c.kind != 0) {
            EXPECT_EQ(findDisplayModeFormat(&format, 320, 240, 2, 0x200, &reason, &tex, &local), 1);
            EXPECT_EQ(format, c.format);
        }
    }
}

TEST_F(DisplayDeviceTest, BackBufferFillsBlitsAndOffscreenBands) {
    open("dummy", 640, 480);
    setWindowMode(640, 480, 2, 0x100, 1, 1);
    initDisplay(0x200);
    ASSERT_NE(backSurface, nullptr);
    // Columns 630 to 639 are filled. The low byte of 0x1234 comes first in memory, so column 639
    // starts with 0x34, while column 629 is still 0.
    fillBackBufferRect(630, 0, 700, 2, 0x1234);  // cut at the display's width
    uint8_t* p = acquireBackBuffer();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[639 * 2], 0x34);
    EXPECT_EQ(p[629 * 2], 0x00);

    // 1000 pixels a row on a 640-wide display: two bands of 10 lines.
    chooseTextureFormat(2, -1);
    // Each pixel holds its column plus its row, so a value read back tells where it came from.
    std::vector<uint8_t> picture(1000 * 10 * 2);
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 1000; ++i)
            writePixel(&picture[(j * 1000 + i) * 2], 2, static_cast<uint32_t>(i + j));
    auto off = createOffscreenSurface(1000, 10, picture.data());
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(off->width(), 640);
    EXPECT_EQ(off->height(), 20);
    auto at = [&](int x, int y) {
        const uint8_t* q = off->pixels() + y * off->pitch() + x * 2;
        return q[0] | (q[1] << 8);
    };
    EXPECT_EQ(at(639, 9), 639 + 9);
    EXPECT_EQ(at(0, 10), 640);
    EXPECT_EQ(at(359, 19), 999 + 9);
    // A width of 0 is refused with null and a warning in the log.
    EXPECT_EQ(createOffscreenSurface(0, 10, picture.data()), nullptr);
    EXPECT_NE(log().find("inv par"), std::string::npos);

    // Copies four pixels of one line from 0,10 in the surface, the start of the second band, to
    // 5,100 on the back buffer. The first of them holds 640, whose low byte is 0x80.
    blitToBackBuffer(0, 10, 5, 100, 4, 1, off.get());
    // Asked for again after the blit instead of relying on the earlier pointer.
    p = acquireBackBuffer();
    EXPECT_EQ(p[100 * backBufferPitch() + 5 * 2], 640 & 0xFF);
}

// A million failures stand for a flip that never works; that presentFrame() returns and warns
// shows that it gives up after a number of tries.
TEST_F(DisplayDeviceTest, AFlipThatKeepsFailingEndsWithAWarning) {
    open("dummy", 640, 480);
    setWindowMode(640, 480, 2, 0x100, 1, 1);
    initDisplay(0x2600);
    failNextFlips(1000000);
    presentFrame();
    EXPECT_NE(log().find("flip fail"), std::string::npos);
    failNextFlips(3);
    presentFrame();  // three failures, then the flip goes through
    // The count of failures to come is not part of the fixture, so it is cleared for the tests
    // that follow.
    failNextFlips(0);
}

// The back surface must follow the new size, so pointers to the old one are not to be kept across
// setDisplayMode(). With -1 for the last two arguments the display stays kind 2; flags of 0 then
// switch to kind 0, which has no DirectDraw object.
TEST_F(DisplayDeviceTest, ModeChangesMakeTheBackBufferAgain) {
    open("dummy", 800, 600);
    setWindowMode(800, 600, 2, 0x100, 1, 1);
    initDisplay(0x600);
    ASSERT_NE(backSurface, nullptr);
    EXPECT_EQ(backSurface->width(), 800);
    setDisplayMode(1024, 768, -1, -1);
    EXPECT_EQ(presentationKind(), 2);
    EXPECT_EQ(displayWidth(), 1024);
    ASSERT_NE(backSurface, nullptr);
    EXPECT_EQ(backSurface->width(), 1024);
    EXPECT_EQ(backSurface->height(), 768);
    setDisplayMode(640, 480, 2, 0);
    EXPECT_EQ(presentationKind(), 0);
    EXPECT_EQ(ddraw7, nullptr);
}

// Has no fixture, as it needs a device without a window. EXPECT_EXIT runs the block in a child
// process, so the fatal exit and the changed globals do not reach the other tests.
TEST(DisplayDeviceDeathTest, SetUpFailureIsFatal) {
    // The folder belongs to this process: the ended one never removes it.
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    EXPECT_EXIT(
        {
            setDisplayWindow(nullptr);
            setWindowMode(640, 480, 2, 0x100, 1, 1);
            initDisplay(0x200);
        },
        ::testing::ExitedWithCode(kFatalExitCode), "");
}

}  // namespace
