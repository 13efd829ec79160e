// Surfaces: golden pixels of the 2-D primitives at 8, 16 and 32 bits.
#include "render/surface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/display_device.h"
#include "platform/app.h"
#include "platform/gfx.h"
#include "render/mask.h"
#include "render/palette.h"
#include "render/span.h"
#include "render/tests/format_guard.h"
#include "render/texture.h"
#include "testkit/gl_driver.h"
#include "testkit/picture_writer.h"

namespace surface_test {

// The surface's pixels as text rows, one character per pixel: '.' for 0,
// else the hex digit of the low four bits.
std::string picture(Surface& s) {
    std::string out;
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 0; x < s.width(); ++x) {
            const uint8_t* p = s.at(x, y);
            uint32_t v = p[0];
            if (s.bytesPerPixel() == 2) v = p[0] | (p[1] << 8);
            if (s.bytesPerPixel() == 4) v = p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
            out += v == 0 ? '.' : "0123456789abcdef"[v & 0xf];
        }
        out += '\n';
    }
    return out;
}

TEST(Surface, OpaqueFillIncludesItsEdgesAtEveryDepth) {
    for (int bpp : {1, 2, 4}) {
        Surface s(5, 4, bpp, 0);
        s.fillRect({1, 1, 3, 2}, 7, true);
        s.fillRect({-3, 3, 1, 9}, 9, true);
        s.fillRect({4, 0, 2, 3}, 5, true);  // empty: right before left
        EXPECT_EQ(picture(s), ".....\n.777.\n.777.\n99...\n") << bpp;
    }
}

TEST(Surface, PaletteColoursBecomePixelsOfTheSurfaceFormat) {
    FormatGuard format(2, false);
    Palette palette;
    palette.setEntry(3, 255, 0, 0);
    Surface s16(2, 1, 2, 0);
    Surface s32(2, 1, 4, 0);
    s16.fillRect({0, 0, 0, 0}, 3, false);
    EXPECT_EQ(s16.at(0, 0)[1], 0);  // no palette: nothing drawn
    s16.setPalette(&palette);
    s32.setPalette(&palette);
    s16.clear(3, false);
    s32.clear(3, false);
    EXPECT_EQ(s16.at(1, 0)[0] | (s16.at(1, 0)[1] << 8), 0xf800);
    EXPECT_EQ(s32.at(1, 0)[2], 255);
    s16.clear(-1, false);  // a negative index draws nothing
    EXPECT_EQ(s16.at(1, 0)[1], 0xf8);
}

TEST(Surface, TranslucentFillThroughTheOpacityTable) {
    FormatGuard format(1);
    Palette palette;
    palette.setGreyRamp();
    palette.setBasicColours();
    ASSERT_TRUE(palette.buildOpacityTables(1, 5));
    Surface s(3, 1, 1, 0);
    s.setPalette(&palette);
    s.clear(0, false);
    s.setDrawMode(kDrawTranslucent);
    s.setAlpha(0.5f);
    s.fillRect({0, 0, 1, 0}, 4, false);  // white over black: grey
    EXPECT_EQ(palette.rgb()[s.at(0, 0)[0] * 3], 128);
    s.setAlpha(0.0f);
    s.fillRect({2, 0, 2, 0}, 4, false);
    EXPECT_EQ(s.at(2, 0)[0], 0);
    s.setAlpha(1.0f);
    s.fillRect({2, 0, 2, 0}, 4, false);
    EXPECT_EQ(s.at(2, 0)[0], 4);
    s.setAlpha(0.5f);
    s.fillRect({2, 0, 2, 0}, 200, false);  // no row in the table: opaque
    EXPECT_EQ(s.at(2, 0)[0], 200);
}

TEST(Surface, TranslucentRunsAtSixteenAndThirtyTwoBits) {
    const uint16_t white = 0xffff, black = 0;
    uint16_t row[2] = {black, black};
    const uint16_t src[2] = {white, white};
    blendRun16(row, src, 2, 16, false);
    EXPECT_EQ(row[0], 0x7bef);  // each channel at 16/32 of full, rounded down
    // Pixels that differ only in the lowest blue bit blend alike (5-6-5 tables).
    Palette p;
    EXPECT_EQ(p.index16(0x1234) == p.index16(0x1235), !p.tables555());
    uint32_t px[2] = {0x00ffffff, 0x00000000};
    blendFillSpan32(px, 2, 0x00ffffff, 255);
    EXPECT_EQ(px[0], 0x00fefefeu);
    EXPECT_EQ(px[1], 0x00fefefeu);
    uint16_t odd[3] = {};
    fillSpan16(odd, 7, 3);
    EXPECT_EQ(odd[2], 7);
}

TEST(Surface, LinesAreClippedToTheSurface) {
    Surface s(5, 5, 1, 0);
    s.drawLine(-2, -2, 7, 7, 1, true);
    s.drawLine(4, 0, 0, 4, 2, true);
    s.drawLine(-5, 1, -1, 4, 3, true);  // wholly outside
    s.hLine(4, 9, 3, 4, true);
    s.vLine(9, 0, 4, 5, true);
    EXPECT_EQ(picture(s), "1...2\n.1.2.\n..2..\n.2.1.\n2..44\n");
}

TEST(Surface, BlitsAreClippedOnBothSides) {
    for (int bpp : {1, 2, 4}) {
        Surface s(4, 3, bpp, 0);
        Texture t(3, 2, bpp);
        for (int i = 0; i < 6; ++i) t.pixels()[i * bpp] = static_cast<uint8_t>(i + 1);
        s.blitImage(-1, 2, t);
        blitRectClipped(s, t, {-1, 0, 1, 0}, 2, 0);
        EXPECT_EQ(picture(s), "...1\n....\n23..\n") << bpp;
    }
}

// A 16-bit picture of the other layout than the surface's is converted on
// its way (a 5-6-5 menu picture on a 5-5-5 window picture kept its grey
// only on the 3-D device); one of the same layout is copied as it is.
TEST(Surface, SixteenBitPicturesOfTheOtherLayoutAreConverted) {
    struct Case {
        bool surface555;
        int kind;
        uint16_t in, out;
    };
    const Case cases[] = {
        {true, kTextureKind565, 0x2104, 0x1084},   // grey 0x21
        {true, kTextureKind565, 0xFFFF, 0x7FFF},   // white
        {false, kTextureKind555, 0x1084, 0x2104},  // grey back
        {false, kTextureKind555, 0x03E0, 0x07E0},  // full green stays full
        {true, kTextureKind555, 0x1084, 0x1084},  {false, kTextureKind565, 0x2104, 0x2104},
    };
    for (const Case& c : cases) {
        Surface s(2, 1, 2, 0);
        s.set555(c.surface555);
        Texture t(2, 1, 2);
        t.setKind(c.kind);
        for (int i = 0; i < 2; ++i) {
            t.pixels()[i * 2] = static_cast<uint8_t>(c.in);
            t.pixels()[i * 2 + 1] = static_cast<uint8_t>(c.in >> 8);
        }
        s.blitImage(0, 0, t);
        for (int x = 0; x < 2; ++x) {
            const uint8_t* p = s.at(x, 0);
            EXPECT_EQ(p[0] | (p[1] << 8), c.out) << c.surface555 << " " << c.kind << " " << c.in;
        }
    }
}

// Positions and rectangles at the ends of the int range: nothing outside
// the surface is touched and the arithmetic never overflows.
TEST(Surface, ExtremePositionsAndRectanglesStayOnTheSurface) {
    constexpr int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    FormatGuard format(2);
    const auto maskBytes = testkit::maskFile("MS16", 2, 1, {0, 2, 0x81});
    Mask m;
    m.setHeader(kMaskKind16, 2, 1);
    m.setData(maskBytes.data() + kMaskHeaderBytes, maskBytes.size() - kMaskHeaderBytes, true);
    for (int bpp : {1, 2, 4}) {
        Surface s(4, 3, bpp, 0);
        Texture t(3, 2, bpp);
        for (int i = 0; i < 6; ++i) t.pixels()[i * bpp] = static_cast<uint8_t>(i + 1);
        for (int x : {lo, lo + 1, -1, hi - 1, hi}) {
            for (int y : {lo, hi}) {
                s.blitImage(x, y, t);
                s.blitImage(y, x, t);
                blitRectClipped(s, t, {0, 0, hi, hi}, x, y);
                s.blitMask(x, y, m, 0);
                s.setPixelAlpha(x, y, m);
                const int other = y == lo ? hi : lo;
                s.drawLine(x, y, x, other, 1, true);
                s.drawLine(y, x, other, x, 1, true);
            }
        }
        blitRectClipped(s, t, {lo, lo, hi, hi}, hi, hi);
        EXPECT_EQ(picture(s), "....\n....\n....\n") << bpp;
        // A source rectangle reaching left and up moves the picture along.
        blitRectClipped(s, t, {lo, lo, hi, hi}, lo, lo);
        EXPECT_EQ(picture(s), "123.\n456.\n....\n") << bpp;
        s.drawLine(lo, lo, hi, hi, 7, true);
        s.drawLine(lo + 4, hi, hi, 3 - hi, 8, true);
        EXPECT_EQ(picture(s), "7238\n478.\n.87.\n") << bpp;
        s.fillRect({lo, lo, hi, hi}, 9, true);
        EXPECT_EQ(picture(s), "9999\n9999\n9999\n") << bpp;
        // A sub-surface too wide to describe is empty; tiling over the
        // whole range neither overflows nor walks the range tile by tile.
        Surface wide(s, {lo, lo, hi, hi}, 0);
        wide.clear(1, true);
        Surface far(s, {lo + 2, 1, 1, 1}, 0);
        far.clear(2, true);
        s.tileTexture({lo, lo, hi, hi}, t);
        EXPECT_EQ(picture(s), "9999\n9999\n9999\n") << bpp;
        s.clear(0, true);
        s.tileTexture({-(hi / 2), -(hi / 2), 3, 2}, t);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 4; ++x) EXPECT_NE(s.at(x, y)[0], 0) << bpp;
        }
    }
}

TEST(Surface, KeyedAndTranslucentBlits) {
    FormatGuard format(1);
    Palette palette;
    palette.setGreyRamp();
    ASSERT_TRUE(palette.buildOpacityTables(1, 256));
    Surface s(3, 1, 1, 0);
    s.setPalette(&palette);
    s.clear(9, true);
    Texture t(3, 1, 1);
    t.pixels()[0] = 0;
    t.pixels()[1] = 3;
    t.pixels()[2] = 201;
    s.setDrawMode(kDrawKeyed);
    s.setAlpha(0.0f);
    s.blitImage(0, 0, t);
    EXPECT_EQ(picture(s), "939\n");
    s.setDrawMode(kDrawOpaque);
    s.clear(0, true);
    s.setDrawMode(kDrawTranslucent);
    s.setAlpha(0.5f);
    s.blitImage(0, 0, t);
    EXPECT_EQ(s.at(2, 0)[0], 101);  // 201 over 0 at half
}

TEST(Surface, MasksDrawTheirOpaqueRuns) {
    FormatGuard format(2);
    const auto bytes = testkit::maskFile("MS16", 3, 2, {0, 6, 0, 7, 0, 8});
    Mask m;
    m.setHeader(kMaskKind16, 3, 2);
    m.setData(bytes.data() + kMaskHeaderBytes, bytes.size() - kMaskHeaderBytes, true);
    Surface s(3, 3, 2, 0);
    s.blitMask(1, 1, m, 0);
    EXPECT_EQ(picture(s), "...\n..6\n.7.\n");
    Surface z(3, 3, 2, kSurfaceZBuffer);
    z.clearZ();
    *z.zAt(2, 1) = 500;
    z.blitMask(0, 0, m, 100);  // (2, 1) lies behind
    EXPECT_EQ(picture(z), ".6.\n7..\n...\n");
    z.blitMask(1, 1, m, 500);  // an equal depth passes
    EXPECT_EQ(picture(z), ".6.\n7.6\n.7.\n");
    Surface eight(3, 3, 1, 0);
    eight.blitMask(0, 0, m, 0);  // a 16-bit mask does not fit an 8-bit surface
    EXPECT_EQ(picture(eight), "...\n...\n...\n");
}

// A mask's pixels are in the display's layout: on a surface of the other
// layout they arrive converted (the dark blue 28, 36, 52 stays blue), on one
// of the same layout as they are.
TEST(Surface, MaskPixelsOfTheDisplaysLayoutAreConvertedToTheSurfaces) {
    FormatGuard format(2, false);  // a 5-6-5 display
    const uint16_t blue565 = pack565(28, 36, 52), blue555 = pack555(28, 36, 52);
    const auto bytes = testkit::maskFile("MS16", 2, 1, {blue565, 0});
    Mask m;
    m.setHeader(kMaskKind16, 2, 1);
    m.setData(bytes.data() + kMaskHeaderBytes, bytes.size() - kMaskHeaderBytes, true);
    for (bool surface555 : {true, false}) {
        Surface s(2, 1, 2, 0);
        s.set555(surface555);
        s.blitMask(0, 0, m, 0);
        const uint8_t* p = s.at(0, 0);
        EXPECT_EQ(p[0] | (p[1] << 8), surface555 ? blue555 : blue565) << surface555;
        EXPECT_EQ(s.at(1, 0)[0] | s.at(1, 0)[1], 0);
    }
}

TEST(Surface, SubSurfacesKeepTheirRectangleAndClip) {
    Palette a, b;
    Surface root(6, 4, 1, 0);
    Surface sub(root, {-2, 1, 2, 2}, 0);
    EXPECT_EQ(sub.width(), 5);
    EXPECT_EQ(sub.getRect().left, -2);
    EXPECT_EQ(sub.clipLeft(), 2);
    sub.clear(1, true);
    EXPECT_EQ(picture(root), "......\n111...\n111...\n......\n");
    sub.drawLine(0, 0, 4, 0, 2, true);
    EXPECT_EQ(picture(root), "......\n222...\n111...\n......\n");
    Surface inner(sub, {3, 1, 9, 1}, 0);
    EXPECT_EQ(inner.width(), 2);
    inner.clear(3, true);
    EXPECT_EQ(picture(root), "......\n222...\n133...\n......\n");
    root.setPalette(&a);
    EXPECT_EQ(inner.setPalette(&b), &a);
    EXPECT_EQ(root.palette(), &b);
    int x = 5, y = 5;
    inner.toLocal(x, y);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 3);
    Surface outside(root, {7, 0, 9, 2}, 0);
    EXPECT_EQ(outside.width(), 0);
    outside.clear(1, true);
}

TEST(Surface, TilesAreCentredInTheRectangle) {
    Surface s(7, 1, 1, 0);
    Texture t(2, 1, 1);
    t.pixels()[0] = 1;
    t.pixels()[1] = 2;
    s.tileTexture({1, 0, 5, 0}, t);
    EXPECT_EQ(picture(s), ".12121.\n");
}

TEST(Surface, TexturesCanBeDrawnInto) {
    Texture t(2, 2, 1);
    t.pixels()[0] = 5;
    std::unique_ptr<Surface> s = Surface::fromTexture(t);
    EXPECT_EQ(s->at(0, 0)[0], 5);
    s->clear(6, true);
    EXPECT_EQ(t.pixel(1, 1), 6u);
}

}  // namespace surface_test

namespace surface_test {

TEST(Surface, SeveralBuffersArePresentedInTurn) {
    const struct {
        uint32_t flags;
        std::vector<int> indices;
    } cases[] = {
        {0, {0, 0, 0}},
        {kSurfaceBuffers, {0, 1, 2, 0, 1, 2, 0}},
        {kSurfaceBuffers | kSurfaceDisplay, {0, 1, 2, 0}},
        // Each frame's left eye, then its right eye, then the next frame.
        {kSurfaceBuffers | kSurfaceSixBuffers, {0, 3, 1, 4, 2, 5, 0, 3}},
    };
    for (const auto& c : cases) {
        Surface s(4, 2, 2, c.flags);
        EXPECT_EQ(s.bufferCount(), c.flags & kSurfaceSixBuffers ? 6 : c.flags & kSurfaceBuffers ? 3 : 1);
        std::vector<int> seen;
        for (size_t i = 0; i < c.indices.size(); ++i) {
            seen.push_back(s.bufferIndex());
            EXPECT_EQ(s.present(), 1);
        }
        EXPECT_EQ(seen, c.indices) << std::hex << c.flags;
    }
}

TEST(Surface, DrawingGoesToTheCurrentBuffer) {
    Surface s(3, 2, 1, kSurfaceBuffers | kSurfaceSixBuffers);
    ASSERT_EQ(s.bufferCount(), 6);
    const SurfaceRect rect{0, 0, 2, 1};
    for (int frame = 0; frame < 6; ++frame) {
        s.fillRect(rect, frame + 1, true);
        s.present();
    }
    // Presents went 0, 3, 1, 4, 2, 5: buffer k holds the colour drawn k-th.
    const int order[6] = {0, 3, 1, 4, 2, 5};
    for (int k = 0; k < 6; ++k) {
        const uint8_t* pixels = s.buffer(order[k]);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(pixels), 6), std::string(6, char(k + 1))) << k;
    }
    EXPECT_EQ(s.buffer(6), nullptr);

    // A sub-surface draws into its parent's current buffer once restored.
    Surface triple(3, 2, 1, kSurfaceBuffers);
    Surface sub(triple, SurfaceRect{1, 1, 2, 1}, 0);
    triple.present();
    sub.restoreLost();
    sub.fillRect(SurfaceRect{0, 0, 0, 0}, 9, true);
    EXPECT_EQ(triple.buffer(1)[4], 9);
    EXPECT_EQ(triple.buffer(0)[4], 0);
    EXPECT_EQ(sub.bufferCount(), 1);
}

}  // namespace surface_test

namespace surface_test {

// The window's frame shows the buffer that was current at each present; a
// surface smaller than the display is not shown at all.
TEST(Surface, PresentShowsTheCurrentBufferInTheWindow) {
    std::unique_ptr<platform::Window> window = testkit::offscreenGlWindow(8, 4);
    ASSERT_NE(window, nullptr) << platform::lastError();
    setDisplayWindow(window.get());
    setKeepPresentedFrame(true);
    setWindowMode(8, 4, 4, 0x100, 1, 1);
    initDisplay(0);
    auto shown = [] {
        int w = 0, h = 0;
        const std::vector<uint32_t> px = readPresentedFrame(&w, &h);
        return px.empty() ? 0xDEADu : px[static_cast<size_t>(w) + 1] & 0xFFFFFFu;
    };
    {
        Surface s(8, 4, 4, kSurfaceBuffers);
        const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
        for (uint32_t colour : colours) {
            s.fillRect(SurfaceRect{0, 0, 7, 3}, static_cast<int>(colour), true);
            s.present();
            EXPECT_EQ(shown(), colour);
        }
        // The fourth present went to buffer 0 again.
        EXPECT_EQ(s.buffer(0)[4 * 9], 0xFF);
        EXPECT_EQ(s.buffer(1)[4 * 9 + 1], 0xFF);
        Surface small(4, 2, 4, 0);
        small.fillRect(SurfaceRect{0, 0, 3, 1}, 0x00FF00, true);
        small.present();
        EXPECT_EQ(shown(), 0xFFFFFFu);
    }
    releaseVideo();
    setDisplayWindow(nullptr);
}

// Device surfaces: translucent fills and lines blend over what the device's
// target holds, like the same drawing on a memory surface.
TEST(Surface, DeviceSurfacesDrawTranslucentFillsAndLines) {
    std::unique_ptr<platform::Window> window = testkit::offscreenGlWindow(32, 32);
    ASSERT_NE(window, nullptr) << platform::lastError();
    auto device = platform::GfxDevice::create(*window, 32, 32, 0);
    ASSERT_NE(device, nullptr);
    platform::GfxDevice* saved = d3dDevice;
    d3dDevice = device.get();
    {
        Palette palette;
        palette.setEntry(1, 0, 0, 255);
        palette.setEntry(2, 255, 0, 0);
        Surface root(32, 32, 2, kSurfaceDevice);
        root.setPalette(&palette);
        Surface view(root, SurfaceRect{4, 4, 27, 27}, 0);
        root.clear(1, false);
        view.setDrawMode(kDrawTranslucent);
        view.setAlpha(0.5f);
        view.fillRect(SurfaceRect{0, 0, 2, 2}, 2, false);  // right and bottom edges open
        view.hLine(10, 0, 3, 2, false);                    // both ends drawn
        view.vLine(12, 12, 13, 2, false);
        view.setAlpha(0.0f);
        view.fillRect(SurfaceRect{20, 0, 22, 2}, 2, false);  // alpha 0: nothing
        view.setDrawMode(kDrawOpaque);
        view.drawLine(0, 20, 3, 23, 2, false);
        view.drawLine(-2000000000, 5, 2000000000, 5, 2, false);  // clipped, not walked
        const std::vector<uint32_t> t = device->readTarget();
        auto px = [&](int x, int y) { return t[static_cast<size_t>(y) * 32 + x]; };
        auto half = [](uint32_t p) {
            return ((p >> 16) & 0xFF) >= 0x7E && ((p >> 16) & 0xFF) <= 0x81 && (p & 0xFF) >= 0x7E &&
                   (p & 0xFF) <= 0x81;
        };
        EXPECT_TRUE(half(px(4, 4))) << std::hex << px(4, 4);
        EXPECT_TRUE(half(px(5, 5)));
        EXPECT_EQ(px(6, 6), 0x0000FFu);
        EXPECT_TRUE(half(px(4, 14)) && half(px(7, 14)));
        EXPECT_EQ(px(8, 14), 0x0000FFu);
        EXPECT_TRUE(half(px(16, 16)) && half(px(16, 17)));
        EXPECT_EQ(px(16, 18), 0x0000FFu);
        EXPECT_EQ(px(24, 4), 0x0000FFu);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(px(4 + i, 24 + i), 0xFF0000u) << i;
        EXPECT_EQ(px(5, 24), 0x0000FFu);
        EXPECT_EQ(px(4, 9), 0xFF0000u);
        EXPECT_EQ(px(27, 9), 0xFF0000u);
        EXPECT_EQ(px(28, 9), 0x0000FFu);  // beyond the view
    }
    d3dDevice = saved;
}

}  // namespace surface_test
