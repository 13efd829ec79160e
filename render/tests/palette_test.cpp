// Palettes: nearest colours, blending, table building and colour-table files.
#include "render/palette.h"

#include <gtest/gtest.h>

#include "render/picture_reader.h"
#include "render/tests/format_guard.h"
#include "testkit/picture_writer.h"

namespace {

TEST(Palette, NearestColourPrefersTheLowestIndexOnATie) {
    // Every other entry is a distant grey, so only 3 and 9 compete. (5, 5, 0) differs from each by
    // 5 in red and 5 in green, an exact tie, and the lower index must win.
    Palette p;
    for (int i = 0; i < 256; ++i) p.setEntry(i, 200, 200, 200);
    p.setEntry(3, 10, 0, 0);
    p.setEntry(9, 0, 10, 0);
    EXPECT_EQ(p.nearestColor(5, 5, 0), 3);
    EXPECT_EQ(p.nearestColor(0, 10, 0), 9);
}

TEST(Palette, BlendRangeIgnoresWeightsOutsideOneTo255AndClampsTheRange) {
    Palette p;
    p.setGreyRamp();
    // Weights 0 and 256 must both leave the ramp alone, which is why entry 100 still reads 100
    // afterwards.
    p.blendRange(0, 255, 255, 0, 0, 0);
    p.blendRange(0, 255, 255, 0, 0, 256);
    EXPECT_EQ(p.rgb()[100 * 3], 100);
    // The range includes its last index and is cut at 0, so entries 0 and 1 change and entry 2
    // keeps its grey. Red of entry 0 becomes 32640 >> 8 = 127.
    p.blendRange(-5, 1, 255, 0, 0, 128);
    EXPECT_EQ(p.rgb()[0], (128 * 255) >> 8);
    EXPECT_EQ(p.rgb()[1 * 3 + 1], (127 * 1) >> 8);
    EXPECT_EQ(p.rgb()[2 * 3], 2);
}

TEST(Palette, OpacityTablesMixTowardsTheTranslucentColour) {
    FormatGuard format(1);
    Palette p;
    p.setGreyRamp();
    // This has to follow the grey ramp, which would otherwise turn entry 4 back into a dark grey
    // and spoil the white used below.
    p.setBasicColours();  // 0 black, 4 white
    // Five levels give one row of 256 bytes for each translucent colour 0 to 4, so white, at 4, is
    // the last row. The row is picked by the translucent colour and the column by the colour
    // beneath it.
    ASSERT_TRUE(p.buildOpacityTables(1, 5));
    const uint8_t* t = p.opacityTable(0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(p.opacityTable(1), nullptr);
    // White at half over black gives the grey nearest 128.
    EXPECT_EQ(p.rgb()[t[4 * 256 + 0] * 3], 128);
    // Black over white likewise.
    EXPECT_EQ(p.rgb()[t[0 * 256 + 4] * 3], 128);
}

TEST(Palette, SixteenBitTablesAreIndexedByTheDestinationPixel) {
    for (bool is555 : {true, false}) {
        FormatGuard format(2, is555);
        Palette p;
        p.setEntryWidth(2);
        p.setEntry(1, 255, 255, 255);
        ASSERT_TRUE(p.buildOpacityTables(1, 2));
        // The offset is added after the cast, so it counts 16-bit entries: one level is 32768 of
        // them, and level 1 belongs to palette entry 1, set to white above. A 16-bit pixel can
        // exceed 32767, so it must go through index16() before it is used as a column.
        const uint16_t* level1 = reinterpret_cast<const uint16_t*>(p.opacityTable(0)) + 32768;
        const uint16_t black = 0;
        const uint16_t white = is555 ? pack555(255, 255, 255) : pack565(255, 255, 255);
        const uint16_t grey = is555 ? pack555(128, 128, 128) : pack565(128, 128, 128);
        EXPECT_EQ(level1[p.index16(black)], grey) << is555;
        EXPECT_EQ(level1[p.index16(white)], white) << is555;
        EXPECT_EQ(p.colourOf(1), white);
    }
}

TEST(Palette, ShadeAndFogFollowTheirTables) {
    FormatGuard format(1);
    Palette p;
    p.setGreyRamp();
    ASSERT_TRUE(p.buildIntensityTables(4));
    // Shading returns a palette index. On a grey ramp the index equals the brightness, so 100 for
    // 200 can be read directly as half.
    EXPECT_EQ(p.shade(200, 0), 200u);
    EXPECT_EQ(p.shade(200, 128), 100u);  // table 2 of 4: half as bright
    ASSERT_TRUE(p.buildFogTables(4, 255));
    setFogRange(10.0f, 20.0f, 255);
    // Depth here is 16777216 divided by the distance, so larger values are nearer. Distance 5 lies
    // before the fog start of 10 and picks table 0; distance 40 lies past the end at 20 and picks
    // the last table, 3.
    const int nearDepth = (16777216 / 5);  // nearer than the start
    const int farDepth = (16777216 / 40);  // beyond the end
    EXPECT_EQ(p.fogTableIndex(nearDepth), 0);
    EXPECT_EQ(p.fogTableIndex(farDepth), 3);
    EXPECT_EQ(p.fogColour(0, farDepth), p.fogTable(3)[0]);
    // The top byte runs against the fog: 0 where the fog is complete and 255 where there is none.
    EXPECT_EQ(p.fogPixel32(farDepth) >> 24, 0u);
    EXPECT_EQ(p.fogPixel32(nearDepth) >> 24, 255u);
}

std::vector<uint8_t> greyTriples() {
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 256; ++i) rgb.insert(rgb.end(), {uint8_t(i), uint8_t(i), uint8_t(i)});
    return rgb;
}

TEST(ColourTables, APaletteOnlyFileGetsDefaultTablesForItsWidth) {
    const std::vector<uint8_t> bytes = testkit::plmFile(greyTriples());
    {
        // The guard must be in place before the read, because the default tables depend on the
        // texture width: 32 fog and intensity tables at one byte, 8 at two.
        FormatGuard format(1);
        auto file = PictureFile::fromMemory(bytes);
        auto p = readColorTables(*file);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->rgb()[77 * 3 + 2], 77);
        EXPECT_EQ(p->opacityCount(), 1);
        EXPECT_EQ(p->opacityLevels(), 5);
        EXPECT_EQ(p->fogCount(), 32);
        EXPECT_EQ(p->fogColourIndex(), 4);
        EXPECT_EQ(p->intensityCount(), 32);
    }
    {
        FormatGuard format(2);
        auto file = PictureFile::fromMemory(bytes);
        auto p = readColorTables(*file);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->entryWidth(), 2);
        EXPECT_EQ(p->fogCount(), 8);
        EXPECT_EQ(p->intensityCount(), 8);
    }
}

TEST(ColourTables, StoredTablesAreKept) {
    FormatGuard format(1);
    std::vector<uint8_t> table(2 * 256);
    for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>(i * 7);
    // One table of two levels needs 2 * 256 = 512 bytes, exactly the vector's size. For "FOG" the
    // first number is the fog colour and the second the table count. The "ZZZZ" chunk must be
    // passed over without failing the read.
    const auto bytes = testkit::plmFile(greyTriples(), {{"OPAC", testkit::tableChunkBody(1, 2, 0, table)},
                                                        {"FOG", testkit::tableChunkBody(9, 1, 0, table)},
                                                        {"ZZZZ", {1, 2, 3}}});
    auto file = PictureFile::fromMemory(bytes);
    auto p = readColorTables(*file);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->opacityLevels(), 2);
    // Offset 300 falls in the second level, so this also shows that more than the first 256 bytes
    // were kept. The value is 300 * 7 = 2100, stored as 52.
    EXPECT_EQ(p->opacityTable(0)[300], table[300]);
    EXPECT_EQ(p->fogCount(), 1);
    EXPECT_EQ(p->fogColourIndex(), 9);
    EXPECT_EQ(p->fogTable(0)[5], table[5]);
    // No intensity chunk was stored, so the defaults for one-byte textures fill the gap.
    EXPECT_EQ(p->intensityCount(), 32);
}

TEST(ColourTables, DamagedFilesFail) {
    FormatGuard format(1);
    std::vector<uint8_t> shortTable(100);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int error;
    };
    std::vector<uint8_t> lying = testkit::plmFile(greyTriples());
    lying[4] = 0xff;  // total length beyond the file
    std::vector<uint8_t> truncated = testkit::plmFile(greyTriples());
    truncated.resize(truncated.size() - 10);
    // A wrong magic yields null with error 0, while a file that starts correctly and then breaks
    // reports kPictureUnsupported. The count case claims 50 * 8 * 256 = 102400 bytes but brings
    // 100.
    const std::vector<Case> cases = {
        {"wrong magic", {'P', 'L', 'X', 0, 0, 0, 0, 0}, 0},
        {"lying total", lying, kPictureUnsupported},
        {"truncated", truncated, kPictureUnsupported},
        {"table count beyond chunk",
         testkit::plmFile({}, {{"OPAC", testkit::tableChunkBody(50, 8, 0, shortTable)}}),
         kPictureUnsupported},
        {"huge levels", testkit::plmFile({}, {{"OP16", testkit::tableChunkBody(1, 1000000, 0, shortTable)}}),
         kPictureUnsupported},
    };
    for (const Case& c : cases) {
        auto file = PictureFile::fromMemory(c.bytes);
        EXPECT_EQ(readColorTables(*file), nullptr) << c.what;
        EXPECT_EQ(pictureError(), c.error) << c.what;
    }
}

}  // namespace
