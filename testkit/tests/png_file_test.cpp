/*
 * Checks the PNG writer by taking its output apart: signature, chunk lengths and check sums,
 * header fields, and finally the pixel rows. The walk over the chunks gathers the compressed data,
 * which zlib unpacks afterwards for a byte-by-byte comparison. A second test expects empty bytes
 * for sizes that do not fit the pixels, and false for a path that cannot be written.
 */
#include "testkit/png_file.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

namespace {

uint32_t bigEndian(const std::vector<uint8_t>& b, size_t at) {
    // Each high byte is widened before its shift, since 0x80 or more shifted by 24 would not fit a
    // signed int. The caller makes sure that four bytes are there.
    return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
           static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

// A 3 x 2 picture reads back through an independent inflater: the chunks'
// lengths and check sums hold, and each row is a filter byte and R, G, B.
TEST(PngFile, ChunksAndRowsReadBack) {
    const std::vector<uint32_t> pixels = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0x000000};
    const std::vector<uint8_t> file = testkit::pngFile(3, 2, pixels);
    ASSERT_GT(file.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 8),
              (std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    std::vector<uint8_t> packed;
    size_t at = 8;
    int chunks = 0;
    // Twelve bytes are the least a chunk takes: length, type and check sum, four each.
    while (at + 12 <= file.size()) {
        const uint32_t length = bigEndian(file, at);
        // Checked before the data is touched, so that a wrong length cannot lead the reads past
        // the end.
        ASSERT_LE(at + 12 + length, file.size());
        const std::string type(file.begin() + static_cast<long>(at) + 4,
                               file.begin() + static_cast<long>(at) + 8);
        // The check sum covers the type and the data but not the length field, hence the start at
        // 4 and the four extra bytes.
        const uLong crc = crc32(0L, file.data() + at + 4, length + 4);
        EXPECT_EQ(bigEndian(file, at + 8 + length), static_cast<uint32_t>(crc)) << type;
        if (type == "IHDR") {
            EXPECT_EQ(bigEndian(file, at + 8), 3u);
            EXPECT_EQ(bigEndian(file, at + 12), 2u);
            EXPECT_EQ(file[at + 16], 8);  // bits a sample
            EXPECT_EQ(file[at + 17], 2);  // RGB
        }
        if (type == "IDAT")
            packed.insert(packed.end(), file.begin() + static_cast<long>(at) + 8,
                          file.begin() + static_cast<long>(at + 8 + length));
        at += 12 + length;
        ++chunks;
    }
    // Equal only when the chunks fill the file with no bytes left over.
    EXPECT_EQ(at, file.size());
    EXPECT_EQ(chunks, 3);
    std::vector<uint8_t> raw(2 * (1 + 3 * 3));
    // Goes in as the room available and comes back as the number of bytes unpacked.
    uLongf size = raw.size();
    ASSERT_EQ(uncompress(raw.data(), &size, packed.data(), packed.size()), Z_OK);
    EXPECT_EQ(size, raw.size());
    EXPECT_EQ(raw, (std::vector<uint8_t>{0, 255,  0,    0,    0,   255, 0,   0, 0, 255,
                                         0, 0x12, 0x34, 0x56, 255, 255, 255, 0, 0, 0}));
}

TEST(PngFile, AMalformedPictureGivesNoFile) {
    EXPECT_TRUE(testkit::pngFile(0, 2, {}).empty());
    // A 2 x 2 picture needs four pixels and gets three.
    EXPECT_TRUE(testkit::pngFile(2, 2, {1, 2, 3}).empty());
    EXPECT_FALSE(testkit::writePng("/nonexistent-folder/x.png", 1, 1, {0}));
}

}  // namespace
