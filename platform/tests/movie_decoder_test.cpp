// Frame decoding: uncompressed bitmaps in their row orders and with a
// palette, a codec's frames converted to 24-bit pictures, and frames that
// give no picture.
#include "platform/movie_decoder.h"

#include "testkit/avi_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace platform;

namespace {

BitmapFormat bitmapFormat(int width, int height, int bits, uint32_t compression = kBitmapUncompressed) {
    BitmapFormat f;
    f.width = width;
    f.height = height;
    f.planes = 1;
    f.bitCount = static_cast<uint16_t>(bits);
    f.compression = compression;
    return f;
}

// The picture as an uncompressed 24-bit frame: rows padded to 4 bytes, bottom
// row first unless `topDown`.
std::vector<uint8_t> storedRows(const testkit::AviPicture& p, bool topDown) {
    const size_t row = (static_cast<size_t>(p.width) * 3 + 3) & ~size_t{3};
    std::vector<uint8_t> out(row * p.height, 0xEE);
    for (int y = 0; y < p.height; ++y) {
        const int at = topDown ? y : p.height - 1 - y;
        std::copy_n(p.bgr.begin() + static_cast<ptrdiff_t>(y) * p.width * 3, p.width * 3,
                    out.begin() + at * row);
    }
    return out;
}

uint32_t fourcc(const char* s) {
    return static_cast<uint32_t>(s[0]) | (static_cast<uint32_t>(s[1]) << 8) |
           (static_cast<uint32_t>(s[2]) << 16) | (static_cast<uint32_t>(s[3]) << 24);
}

}  // namespace

TEST(MovieDecoder, UncompressedRowsInEitherOrder) {
    const testkit::AviPicture picture = testkit::gradientPicture(10, 7);  // rows of 30 bytes, padded
    for (bool topDown : {false, true}) {
        auto decoder = MovieDecoder::create(bitmapFormat(10, topDown ? -7 : 7, 24));
        ASSERT_TRUE(decoder);
        EXPECT_EQ(decoder->width(), 10);
        EXPECT_EQ(decoder->height(), 7);
        std::vector<uint8_t> out(decoder->pictureBytes());
        const auto frame = storedRows(picture, topDown);
        ASSERT_TRUE(decoder->decode(frame.data(), frame.size(), out.data()));
        EXPECT_EQ(out, picture.bgr) << topDown;
    }
}

TEST(MovieDecoder, FramesWithoutPictureKeepTheLastOne) {
    auto decoder = MovieDecoder::create(bitmapFormat(4, 4, 24));
    ASSERT_TRUE(decoder);
    std::vector<uint8_t> out(decoder->pictureBytes(), 0x5A);
    const std::vector<uint8_t> shortFrame(7, 1);
    EXPECT_FALSE(decoder->decode(shortFrame.data(), 0, out.data()));
    EXPECT_FALSE(decoder->decode(shortFrame.data(), shortFrame.size(), out.data()));
    EXPECT_EQ(out, std::vector<uint8_t>(out.size(), 0x5A));
}

TEST(MovieDecoder, PaletteFollowsTheHeader) {
    BitmapFormat format = bitmapFormat(4, 2, 8);
    // Colour 0 blue, colour 1 red, as blue, green, red, unused quads.
    format.extra = {255, 0, 0, 0, 0, 0, 255, 0};
    format.coloursUsed = 2;
    auto decoder = MovieDecoder::create(format);
    ASSERT_TRUE(decoder);
    // Bottom row first: the bottom row is colour 1, the top colour 0.
    const std::vector<uint8_t> frame = {1, 1, 1, 1, 0, 0, 0, 0};
    std::vector<uint8_t> out(decoder->pictureBytes());
    ASSERT_TRUE(decoder->decode(frame.data(), frame.size(), out.data()));
    EXPECT_EQ((std::vector<uint8_t>(out.begin(), out.begin() + 3)), (std::vector<uint8_t>{255, 0, 0}));
    EXPECT_EQ((std::vector<uint8_t>(out.end() - 3, out.end())), (std::vector<uint8_t>{0, 0, 255}));
}

TEST(MovieDecoder, CodecFramesBecomeBgrPictures) {
    // A frame of Microsoft Video 1 (a codec of the era, 16-bit), written by
    // hand so that it needs no encoder: 16 × 8 pixels are 4 × 2 blocks of
    // 4 × 4, and a block word with its top bit set (and not a skip,
    // 0x84xx..0x87xx) fills the block with its 5-5-5 colour.
    const uint16_t orange = 0x8000 | (31 << 10) | (16 << 5) | 4;  // red 248, green 128, blue 32
    std::vector<uint8_t> frame;
    for (int block = 0; block < 8; ++block) {
        frame.push_back(static_cast<uint8_t>(orange & 0xff));
        frame.push_back(static_cast<uint8_t>(orange >> 8));
    }

    MovieResult why;
    auto decoder = MovieDecoder::create(bitmapFormat(16, 8, 16, fourcc("CRAM")), &why);
    ASSERT_TRUE(decoder);
    EXPECT_EQ(why, MovieResult::Ok);
    std::vector<uint8_t> out(decoder->pictureBytes());
    ASSERT_TRUE(decoder->decode(frame.data(), frame.size(), out.data()));
    for (size_t i = 0; i < out.size(); i += 3) {
        ASSERT_NEAR(out[i + 2], 248, 8) << i;
        ASSERT_NEAR(out[i + 1], 128, 8) << i;
        ASSERT_NEAR(out[i], 32, 8) << i;
    }
}

TEST(MovieDecoder, FormatsNobodyDecodes) {
    MovieResult why = MovieResult::Ok;
    EXPECT_FALSE(MovieDecoder::create(bitmapFormat(8, 8, 24, fourcc("QQQQ")), &why));
    EXPECT_EQ(why, MovieResult::NoDecoder);
    EXPECT_FALSE(MovieDecoder::create(bitmapFormat(0, 8, 24), &why));
    EXPECT_EQ(why, MovieResult::Unsupported);
    EXPECT_FALSE(MovieDecoder::create(bitmapFormat(8, kMovieMaxPictureSide + 1, 24), &why));
    EXPECT_EQ(why, MovieResult::Unsupported);
}
