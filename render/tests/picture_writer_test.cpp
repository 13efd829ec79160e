// Screenshot writers: TGA and BMP bytes, and photo names.
#include "render/picture_writer.h"

#include <gtest/gtest.h>

#include "render/palette.h"
#include "render/picture_reader.h"
#include "render/surface.h"
#include "render/tests/format_guard.h"
#include "render/tests/gl_target.h"
#include "testkit/temp_dir.h"

namespace {

TEST(ScreenshotTga, EightBitSurfacesCarryTheirPalette) {
    Palette palette;
    palette.setEntry(2, 10, 20, 30);
    Surface s(2, 1, 1, 0);
    s.setPalette(&palette);
    s.at(1, 0)[0] = 2;
    const std::vector<uint8_t> b = tgaBytes(s);
    // The header takes 18 bytes, the palette 256 entries of 3 bytes (768), and the two pixels one
    // index byte each.
    ASSERT_EQ(b.size(), 18u + 768u + 2u);
    EXPECT_EQ(b[1], 1);
    EXPECT_EQ(b[2], 1);
    EXPECT_EQ(b[5] | (b[6] << 8), 256);
    EXPECT_EQ(b[16], 8);
    EXPECT_EQ(b[17], 32);
    // Entry 2 starts 2 × 3 = 6 bytes into the palette, so its red value, stored last, is at offset
    // 8.
    EXPECT_EQ(b[18 + 6], 30);  // blue first
    EXPECT_EQ(b[18 + 8], 10);
    EXPECT_EQ(b[18 + 768 + 1], 2);
}

TEST(ScreenshotTga, SixteenBitDisplaysOf565AreWrittenAs555) {
    // Read as 565, 0x0820 is red 1, green 1, blue 0. In 555 the red bit moves down to 0x0400, and
    // green 1 loses its lowest bit and becomes 0.
    uint16_t pixels[2] = {0xffff, 0x0820};
    Surface display(2, 1, 2, reinterpret_cast<uint8_t*>(pixels), 4, kSurfaceDisplay);
    display.set555(false);
    std::vector<uint8_t> b = tgaBytes(display);
    ASSERT_EQ(b.size(), 22u);
    EXPECT_EQ(b[1], 0);
    EXPECT_EQ(b[2], 2);
    EXPECT_EQ(b[18] | (b[19] << 8), 0x7fff);
    EXPECT_EQ(b[20] | (b[21] << 8), 0x0400);  // red 1 kept, the lowest green bit dropped
    // Without kSurfaceDisplay the pixels are written as they stand, even in 565, so 0xffff keeps
    // its top bit.
    Surface memory(2, 1, 2, 0);
    memory.set555(false);
    memory.fillRect({0, 0, 1, 0}, 0xffff, true);
    b = tgaBytes(memory);
    EXPECT_EQ(b[18] | (b[19] << 8), 0xffff);
}

TEST(ScreenshotTga, ReadsBackAsATexture) {
    FormatGuard format(2);
    Surface s(3, 2, 2, 0);
    // The right and bottom of the rectangle are inclusive, so columns 1 and 2 are filled and
    // column 0 stays 0. A mirrored row would fail the checks below.
    s.fillRect({1, 0, 2, 1}, 0x1234, true);
    const std::vector<uint8_t> b = tgaBytes(s);
    auto file = PictureFile::fromMemory(b);
    auto t = readTexture(*file, "shot", 0);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->pixel(2, 1), 0x1234u);
    EXPECT_EQ(t->pixel(0, 1), 0u);
}

// A screen the 3-D device draws has nothing in memory: its screenshot is
// the device's picture, not an empty file of the right size.
using DeviceScreenshot = GlTarget<16, 12>;
TEST_F(DeviceScreenshot, IsTheDevicesPicture) {
    if (!window->hasOpenGl()) GTEST_SKIP() << "no GL context here";
    device->fillRect({0, 0, kWidth, kHeight}, 0xFF000000);
    device->fillRect({5, 7, 9, 10}, 0xFFF08040);
    Surface screen(kWidth, kHeight, 2, kSurfaceDevice);
    ASSERT_FALSE(screen.hasPixels());
    const std::vector<uint8_t> tga = tgaBytes(screen);
    constexpr size_t kHeader = 18;
    ASSERT_EQ(tga.size(), kHeader + 3u * kWidth * kHeight);
    EXPECT_EQ(tga[2], 2);    // true colour
    EXPECT_EQ(tga[16], 24);  // bits per pixel
    auto pixel = [&](int x, int y) {
        // Rows run from the top without padding: pixel (5, 7) is at 18 + 3 × (7 × 16 + 5) = 369.
        const size_t at = kHeader + 3u * (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x));
        return (uint32_t{tga[at + 2]} << 16) | (uint32_t{tga[at + 1]} << 8) | tga[at];
    };
    EXPECT_EQ(pixel(5, 7), 0xF08040u);
    EXPECT_EQ(pixel(8, 9), 0xF08040u);
    EXPECT_EQ(pixel(0, 0), 0u);
}

TEST(ScreenBmp, RowsAreBottomUpAndPadded) {
    Surface s(2, 2, 4, 0);
    s.fillRect({0, 0, 0, 0}, 0x00112233, true);
    const std::vector<uint8_t> b = bmpBytes(s);
    // Two pixels of 3 bytes make 6, padded to a multiple of four: 8 bytes a row after 54 of
    // headers.
    ASSERT_EQ(b.size(), 54u + 2 * 8);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[2] | (b[3] << 8), 70);
    EXPECT_EQ(b[10], 54);
    EXPECT_EQ(b[28], 24);
    // The top row comes last: its first pixel is blue 0x33, green 0x22, red 0x11.
    EXPECT_EQ(b[54 + 8], 0x33);
    EXPECT_EQ(b[54 + 8 + 2], 0x11);
    EXPECT_EQ(b[54 + 6], 0);  // padding
}

TEST(PhotoNames, TheNextFreeNumberIsTaken) {
    testkit::TempDir dir;
    dir.write("photo0000.tga", "x");
    dir.write("photo0001.tga", "x");
    int counter = 0;
    // The counter is read and written: the search starts at its value and leaves it at the number
    // found, not the one after.
    EXPECT_EQ(nextPhotoName(dir.path() + "/", counter), dir.path() + "/photo0002.tga");
    EXPECT_EQ(counter, 2);
    counter = 9999;
    // No photo9999.tga exists in the directory, yet a counter of 9999 gives an empty name, which
    // callers must be ready for.
    EXPECT_EQ(nextPhotoName(dir.path() + "/", counter), "");
}

}  // namespace
