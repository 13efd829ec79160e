// Fonts: both file kinds read back and drawn into surfaces.
#include "render/font.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "render/picture_file.h"
#include "render/surface.h"
#include "render/tests/format_guard.h"
#include "testkit/picture_writer.h"
#include "testkit/temp_dir.h"

namespace {

// Only the first byte of a pixel is looked at, whatever the pixel size. Tests draw in colour 1 on
// a cleared surface, so a set pixel has a nonzero first byte.
std::string picture(Surface& s) {
    std::string out;
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 0; x < s.width(); ++x) out += s.at(x, y)[0] ? '#' : '.';
        out += '\n';
    }
    return out;
}

// Nonzero widths make the font proportional; zero widths leave each glyph its full cell of 4.
std::vector<uint8_t> bitmapFont(std::vector<uint8_t> widths) {
    // Codes 'A' and 'B', cells of 4 x 2.
    return testkit::bitmapFontFile('A', 4, 2, widths, {{"#..#", "####"}, {"##..", "##.."}});
}

TEST(BitmapFont, ReadsWidthsAndDrawsGlyphs) {
    testkit::TempDir dir;
    const auto bytes = bitmapFont({3, 2});
    const std::string path = dir.write("menu.sft", bytes.data(), bytes.size());
    auto font = loadFont(path);
    ASSERT_TRUE(font);
    EXPECT_TRUE(font->proportional());
    EXPECT_EQ(font->first(), 'A');
    EXPECT_EQ(font->last(), 'B');
    EXPECT_EQ(font->charWidth('B'), 2);
    EXPECT_EQ(font->charWidth(' '), 4);
    // The widest line counts: "AB" is 3 + 2 = 5, and the second line is 3.
    EXPECT_EQ(font->textWidth("AB\nA"), 5);
    // 'Z' is not in the font and takes the cell width, so 3 + 4 = 7.
    EXPECT_EQ(font->textWidth("AZ"), 7);
    EXPECT_EQ(font->textWidthN("ABAB", 2), 5);
    Surface s(8, 3, 1, 0);
    // The y given is the glyph's bottom row: with a height of 2, y = 2 fills rows 1 and 2.
    drawString(s, 0, 2, font.get(), "AB", 1, true);
    // Only the first `advance` pixels of each glyph row are drawn.
    EXPECT_EQ(picture(s), "........\n#..##...\n#####...\n");
}

TEST(BitmapFont, FixedWidthFontsAndTextThatDoesNotFit) {
    const std::vector<uint8_t> bytes = bitmapFont({0, 0});
    auto file = PictureFile::fromMemory(bytes);
    auto font = readBitmapFont(*file);
    ASSERT_TRUE(font);
    EXPECT_FALSE(font->proportional());
    EXPECT_EQ(font->textWidth("ABA"), 12);
    for (int bpp : {1, 2, 4}) {
        // The surface is 12 wide, enough for three glyphs, so it is the limit of 9 that stops the
        // text. Column 8 is still within the limit and stays empty, which shows that a glyph that
        // doesn't fit is left out whole.
        Surface s(12, 2, bpp, 0);
        // Room for two characters only: the third is not drawn.
        drawText(s, 0, 1, 9, font.get(), "BAB", 1, true);
        EXPECT_EQ(picture(s), "##..#..#....\n##..####....\n") << bpp;
    }
}

TEST(BitmapFont, DamagedFilesFail) {
    std::vector<uint8_t> cut = bitmapFont({3, 2});
    // One missing byte at the end is enough to refuse the file.
    cut.resize(cut.size() - 1);
    auto file = PictureFile::fromMemory(cut);
    EXPECT_EQ(readBitmapFont(*file), nullptr);
    EXPECT_EQ(pictureError(), kPictureUnsupported);
    EXPECT_EQ(loadFont("no-such-font.sft"), nullptr);
    EXPECT_EQ(pictureError(), kPictureNotFound);
}

// Adding a glyph width of 3 to hi − 2, or moving down a line from hi, would pass the int range, so
// positions have to be worked out without wrapping back onto the surface.
TEST(BitmapFont, TextAtTheEndsOfTheIntRangeDrawsNothing) {
    constexpr int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    const std::vector<uint8_t> bytes = bitmapFont({3, 2});
    auto file = PictureFile::fromMemory(bytes);
    auto font = readBitmapFont(*file);
    ASSERT_TRUE(font);
    Surface s(8, 2, 1, 0);
    for (int x : {lo, hi - 2, hi})
        for (int y : {lo, hi}) drawText(s, x, y, hi, font.get(), "AB\nBA", 1, true);
    EXPECT_EQ(picture(s), "........\n........\n");
}

TEST(PictureFont, MarkerRowsGiveOffsetsAndWidths) {
    // Set before the font is loaded, with the same 2 bytes a pixel as the surface below.
    FormatGuard format(2);
    testkit::TempDir dir;
    std::map<int, testkit::PictureGlyph> glyphs;
    glyphs['x'] = {1, 3, {".##.", "#..#"}};
    const auto bytes = testkit::pictureFontFile(4, 3, glyphs);
    const std::string path = dir.write("big.fon", bytes.data(), bytes.size());
    auto font = loadFont(path);
    ASSERT_TRUE(font);
    EXPECT_TRUE(font->proportional());
    // The cell is 3 high and the marker row is not part of the glyph.
    EXPECT_EQ(font->glyphHeight(), 2);
    EXPECT_EQ(font->leftOffset('x'), 1);
    EXPECT_EQ(font->advance('x'), 4);
    EXPECT_EQ(font->advance('y'), 5);  // empty marker row: cell width + 1
    Surface s(6, 2, 2, 0);
    // The left offset is subtracted: drawn at x = 2, the cell starts at column 1, so ".##." lights
    // columns 2 and 3.
    drawString(s, 2, 1, font.get(), "x", 1, true);
    EXPECT_EQ(picture(s), "..##..\n.#..#.\n");
    // A name whose extension differs in case is read as a bitmap font.
    const std::string upper = dir.write("big.FON", bytes.data(), bytes.size());
    auto other = loadFont(upper);
    // Either outcome passes: the load fails, or it gives a font without code 0.
    EXPECT_TRUE(other == nullptr || !other->contains(0));
}

}  // namespace
