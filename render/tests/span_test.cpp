// Plain runs of 2-D drawing: counts, depth-tested copies, offsets and the
// run-length copy.
#include "render/span.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(Span, CountZeroWritesNothingAndOddFillsAreWhole) {
    uint8_t bytes[8];
    std::memset(bytes, 0xaa, sizeof bytes);
    uint16_t* words = reinterpret_cast<uint16_t*>(bytes);
    fillSpan8(bytes, 1, 0);
    fillSpan16(words, 1, 0);
    fillSpan32(reinterpret_cast<uint32_t*>(bytes), 1, 0);
    byteCopy(bytes, bytes + 4, 0);
    noOpRun(bytes, 8);
    for (uint8_t b : bytes) EXPECT_EQ(b, 0xaa);
    // An odd count: one word first, then pairs, and nothing past the end.
    fillSpan16(words + 1, 0x1234, 3);
    EXPECT_EQ(words[0], 0xaaaa);
    EXPECT_EQ(words[1], 0x1234);
    EXPECT_EQ(words[3], 0x1234);
}

TEST(Span, DepthTestedCopiesDrawWhereTheRunIsNearOrEqual) {
    const uint8_t source[3] = {7, 8, 9};
    uint8_t row[3] = {1, 1, 1};
    uint16_t depth[3] = {100, 101, 99};
    depthCopy8(row, source, 3, depth, 100);
    EXPECT_EQ(row[0], 7);
    EXPECT_EQ(row[1], 1);
    EXPECT_EQ(row[2], 9);
    EXPECT_EQ(depth[2], 100);
    const uint16_t source16[2] = {0x7fff, 0x1f};
    uint16_t row16[2] = {0, 0};
    uint16_t depth16[2] = {5, 6};
    depthCopy16(row16, source16, 2, depth16, 5);
    EXPECT_EQ(row16[0], 0x7fff);
    EXPECT_EQ(row16[1], 0);
    // The table run: table[source * 256 + pixel].
    std::vector<uint8_t> table(256 * 256);
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) table[a * 256 + b] = static_cast<uint8_t>(a + b);
    uint8_t under[2] = {10, 20};
    uint16_t depth8[2] = {0, 50};
    depthTableRun8(under, source, 2, table.data(), depth8, 40);
    EXPECT_EQ(under[0], 17);
    EXPECT_EQ(under[1], 20);
}

TEST(Span, OffsetRunsRefractAlongTheRow) {
    uint8_t row[5] = {10, 11, 12, 13, 14};
    const int8_t offsets[5] = {2, 0, -1, 9, 1};  // 9 reaches past the run
    offsetRun8(row, offsets, 5);
    // Pixel 2 reads pixel 1, pixel 4 would read past the run.
    EXPECT_EQ(row[0], 12);
    EXPECT_EQ(row[1], 11);
    EXPECT_EQ(row[2], 11);
    EXPECT_EQ(row[3], 13);
    EXPECT_EQ(row[4], 14);
    uint16_t row16[3] = {1, 2, 3};
    const int8_t ahead[3] = {1, 1, 0};
    offsetRun16(row16, ahead, 3);
    EXPECT_EQ(row16[0], 2);
    EXPECT_EQ(row16[1], 3);
}

TEST(Span, SixteenBitMaskRunTakesALevelPerPixel) {
    std::vector<uint16_t> tables(2 * 32768);
    for (int i = 0; i < 32768; ++i) {
        tables[i] = static_cast<uint16_t>(i);
        tables[32768 + i] = 0x7c00;
    }
    uint16_t row[3] = {0x0001, 0x0002, 0x0003};
    const uint8_t levels[3] = {0, 1, 0};
    blendMaskRun16(row, levels, 3, tables.data(), 32768, true);
    EXPECT_EQ(row[0], 0x0001);
    EXPECT_EQ(row[1], 0x7c00);
    // 5-6-5: the pixel shifted right by one.
    uint16_t pair[2] = {0x1234, 0x1235};
    const uint8_t zero[2] = {0, 0};
    blendMaskRun16(pair, zero, 2, tables.data(), 32768, false);
    EXPECT_EQ(pair[0], pair[1]);
}

TEST(Span, RunLengthCopySkipsCopiesAndStopsAtTheData) {
    uint8_t picture[2 * 6];
    std::memset(picture, '.', sizeof picture);
    // Row 0: skip 1, copy "ab", skip 1, copy "c"; row 1: copy 8 (only 6 fit),
    // then the data ends after 3.
    const uint8_t data[] = {0x81, 2, 'a', 'b', 0x81, 1, 'c', 0x81, 8, 'x', 'y', 'z'};
    const size_t read = runLengthCopy(picture, 6, 6, 2, data, sizeof data);
    EXPECT_EQ(read, sizeof data);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(picture), 12), ".ab.c.xyz...");
    uint8_t bytes[7] = {};
    const uint8_t source[7] = {1, 2, 3, 4, 5, 6, 7};
    byteCopy(bytes, source, 7);
    EXPECT_EQ(std::memcmp(bytes, source, 7), 0);
}

}  // namespace
