// Row loops of polygon filling: texture addressing, the colour key, shade
// and colour tables, the depth rule and 5-6-5 indexing.
#include "render/span_loops.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr int32_t kOne = 1 << 16;  // one texel in 16.16

// A 4×4 texture whose texel at (x, y) is 1 + x + 4y, with texel 0 (the key)
// at (2, 0).
struct SmallTexture {
    uint8_t texels8[16];
    uint16_t texels16[16];
    SmallTexture() {
        for (int i = 0; i < 16; ++i) {
            texels8[i] = static_cast<uint8_t>(1 + i);
            texels16[i] = static_cast<uint16_t>(0x100 + i);
        }
        texels8[2] = 0;
        texels16[2] = 0;
    }
};

SpanTables textured(int bytes, const void* texels) {
    SpanTables t;
    t.bytesPerPixel = bytes;
    t.texels = static_cast<const uint8_t*>(texels);
    t.texelBytes = bytes == 4 ? 1 : bytes;
    t.log2Size = 2;
    return t;
}

TEST(SpanLoops, TexturedRunsWrapAtTheRightAndBottomEdges) {
    SmallTexture tex;
    setSpanTables(textured(1, tex.texels8));
    ASSERT_TRUE(selectTexturedSpan(0, false));
    uint8_t row[4] = {};
    // From texel (3, 3) one texel right and one down per pixel.
    drawTexturedSpan(row, 3, 3 * kOne + kOne / 2, 3 * kOne + kOne / 2, kOne, kOne, 0, 0, nullptr, 0, 0);
    EXPECT_EQ(row[0], 1 + 3 + 12);
    EXPECT_EQ(row[1], 1 + 0 + 0);  // column 0 of row 0
    EXPECT_EQ(row[2], 1 + 1 + 4);
    EXPECT_EQ(row[3], 0);  // past the count: untouched
}

TEST(SpanLoops, ColourKeyLeavesPixelsAndTheirDepth) {
    SmallTexture tex;
    for (int bytes : {1, 2}) {
        setSpanTables(textured(bytes, bytes == 1 ? static_cast<const void*>(tex.texels8) : tex.texels16));
        ASSERT_TRUE(selectTexturedSpan(kSpanKey, true));
        uint16_t row16[4] = {9, 9, 9, 9};
        uint8_t* row = reinterpret_cast<uint8_t*>(row16);
        uint16_t depth[4] = {0, 0, 0, 0};
        // Texels (0..3, 0): the third is the key.
        drawTexturedSpan(row, 4, 0, 0, kOne, 0, 0x123400 << 1, 0, depth, 0, 0);
        const uint16_t d = static_cast<uint16_t>((0x123400 << 1) >> 9);
        EXPECT_EQ(depth[0], d);
        EXPECT_EQ(depth[2], 0) << "keyed pixels keep their depth";
        EXPECT_EQ(depth[3], d);
        if (bytes == 1) {
            EXPECT_EQ(row[2], 9);
            EXPECT_EQ(row[3], 4);
        } else {
            EXPECT_EQ(row16[2], 9);
            EXPECT_EQ(row16[3], 0x103);
        }
    }
}

TEST(SpanLoops, DepthRule) {
    // A pixel whose depth equals the stored one is drawn; a farther one is not.
    SpanTables t;
    t.bytesPerPixel = 2;
    setSpanTables(t);
    ASSERT_TRUE(selectShadedSpan(0, true));
    uint16_t row[3] = {1, 1, 1};
    const int32_t z = 0x400000;  // stores 0x2000
    uint16_t depth[3] = {0x2000, 0x2001, 0x1fff};
    drawShadedSpan(reinterpret_cast<uint8_t*>(row), 3, 7, 0, 0, z, 0, depth);
    EXPECT_EQ(row[0], 7);
    EXPECT_EQ(row[1], 1);
    EXPECT_EQ(row[2], 7);
    EXPECT_EQ(depth[2], 0x2000);
    // Count 0 writes nothing.
    drawShadedSpan(reinterpret_cast<uint8_t*>(row), 0, 9, 0, 0, 0x7fffff, 0, depth);
    EXPECT_EQ(row[0], 7);
}

TEST(SpanLoops, ShadeAndColourTables) {
    // Shade table s maps index i to 16·s + (i & 15); the colour table adds 100.
    std::vector<uint8_t> shades(4 * 256), table(256);
    for (int s = 0; s < 4; ++s)
        for (int i = 0; i < 256; ++i) shades[s * 256 + i] = static_cast<uint8_t>(16 * s + (i & 15));
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i + 100);
    SmallTexture tex;
    SpanTables t = textured(1, tex.texels8);
    t.shadeTables = shades.data();
    t.shadeTableBytes = 256;
    t.shadeCount = 4;
    t.colourTable = table.data();
    setSpanTables(t);
    uint8_t row[3];
    // Shaded: the shade walks from 1 to 3 (and is held to the last table).
    ASSERT_TRUE(selectTexturedSpan(kSpanShaded, false));
    drawTexturedSpan(row, 3, 0, kOne, 0, 0, 0, 0, nullptr, 1 << 20, 2 << 20);
    EXPECT_EQ(row[0], 16 + 5);
    EXPECT_EQ(row[1], 48 + 5);
    EXPECT_EQ(row[2], 48 + 5);
    // The colour table takes precedence over shading.
    ASSERT_TRUE(selectTexturedSpan(kSpanShaded | kSpanTable, false));
    drawTexturedSpan(row, 1, 0, kOne, 0, 0, 0, 0, nullptr, 3 << 20, 0);
    EXPECT_EQ(row[0], 105);
    // Smooth untextured through the table: table[shade[colour]].
    ASSERT_TRUE(selectShadedSpan(kSpanShaded | kSpanTable, false));
    drawShadedSpan(row, 1, 7, 2 << 20, 0, 0, 0, nullptr);
    EXPECT_EQ(row[0], 100 + 32 + 7);
    // Without tables there is no loop.
    setSpanTables(textured(1, tex.texels8));
    EXPECT_FALSE(selectTexturedSpan(kSpanShaded, false));
    EXPECT_FALSE(selectShadedSpan(kSpanTranslucent, false));
}

TEST(SpanLoops, FiveSixFiveBlendingDropsTheLowestBlueBit) {
    std::vector<uint16_t> level(32768);
    for (int i = 0; i < 32768; ++i) level[i] = static_cast<uint16_t>(i);
    SpanTables t;
    t.bytesPerPixel = 2;
    t.is555 = false;
    t.blendRow = reinterpret_cast<const uint8_t*>(level.data());
    setSpanTables(t);
    ASSERT_TRUE(selectShadedSpan(kSpanTranslucent, false));
    uint16_t row[2] = {0x1234, 0x1235};
    drawShadedSpan(reinterpret_cast<uint8_t*>(row), 2, 0, 0, 0, 0, 0, nullptr);
    EXPECT_EQ(row[0], row[1]);
    EXPECT_EQ(row[0], 0x1234 >> 1);
}

TEST(SpanLoops, ThirtyTwoBitPixelsTakeTheTexelColour) {
    SmallTexture tex;
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i) colours[i] = 0x010101u * static_cast<uint32_t>(i);
    SpanTables t = textured(4, tex.texels8);
    t.texelColours32 = colours;
    setSpanTables(t);
    ASSERT_TRUE(selectTexturedSpan(kSpanKey | kSpanShaded, false));
    uint32_t row[4] = {5, 5, 5, 5};
    drawTexturedSpan(reinterpret_cast<uint8_t*>(row), 4, 0, 0, kOne, 0, 0, 0, nullptr, 0, 0);
    EXPECT_EQ(row[0], 0x010101u);
    EXPECT_EQ(row[2], 5u);  // keyed
    // 16-bit texels widen to 8 bits a channel.
    const uint16_t square[4] = {0x7fff, 0, 0, 0};
    t.texels = reinterpret_cast<const uint8_t*>(square);
    t.texelBytes = 2;
    t.log2Size = 1;
    t.is555 = true;
    setSpanTables(t);
    ASSERT_TRUE(selectTexturedSpan(0, false));
    drawTexturedSpan(reinterpret_cast<uint8_t*>(row), 1, 0, 0, 0, 0, 0, 0, nullptr, 0, 0);
    EXPECT_EQ(row[0], 0xffffffu);
}

}  // namespace
