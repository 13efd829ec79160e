// The preview picture: sampling the screen, the nearest colour with its
// ties, the header and the records that give no picture.
#include "game/saves/save_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "render/palette.h"
#include "testkit/profile_writer.h"
#include "testkit/temp_dir.h"

namespace {

namespace tp = testkit::profile;

// A 5-6-5 picture whose red grows along x and blue along y.
std::vector<uint8_t> gradient(int width, int height) {
    // Two bytes a pixel and no padding between rows, which is why the test passes width * 2 as the
    // row length.
    std::vector<uint8_t> bytes(static_cast<size_t>(width * height * 2));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Red and blue stay within 0 to 31 (at x = 639 of 640, 639 * 32 / 640 = 31) and green
            // wraps at 64, so no channel spills into its neighbour when the three are shifted
            // together.
            const int r = x * 32 / width, g = (x + y) % 64, b = y * 32 / height;
            const int p = r << 11 | g << 5 | b;
            bytes[static_cast<size_t>((y * width + x) * 2)] = static_cast<uint8_t>(p);
            bytes[static_cast<size_t>((y * width + x) * 2 + 1)] = static_cast<uint8_t>(p >> 8);
        }
    return bytes;
}

TEST(SavePicture, GradientAgainstAnIndependentSampling) {
    const int width = 640, height = 480;
    const std::vector<uint8_t> screen = gradient(width, height);
    Palette palette;
    // The fixed seed gives the same palette on a repeated run, so a failing pixel can be looked at
    // again.
    std::srand(7);
    for (int i = 0; i < 256; ++i)
        palette.setEntry(i, std::rand() % 256, std::rand() % 256, std::rand() % 256);
    const PreviewSource source{screen.data(), width, height, width * 2, 2};
    const std::vector<uint8_t> out = samplePreview(source, palette, 72, 54);
    ASSERT_EQ(out.size(), 72u * 54u);

    // The view less 2 sampled every 638 / 72 columns and 478 / 54 rows.
    for (int y = 0; y < 54; ++y)
        for (int x = 0; x < 72; ++x) {
            // The tiny addition keeps floor from dropping a column when a product that should be
            // whole comes out just below it, as x = 36 may, where 36 * 638 / 72 = 319. The last
            // column is 629, so its 2 by 2 block ends at 630, inside the screen.
            const int c = static_cast<int>(std::floor(x * (638.0 / 72.0) + 1e-9));
            const int r = static_cast<int>(std::floor(y * (478.0 / 54.0) + 1e-9));
            int sum[3] = {};
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const size_t at = static_cast<size_t>(((r + dy) * width + c + dx) * 2);
                    const int p = screen[at] | screen[at + 1] << 8;
                    // Five-bit channels are scaled by 8 and the six-bit green by 4 without filling
                    // the low bits, so full red is 248 and full green 252.
                    sum[0] += (p >> 11 & 31) * 8;
                    sum[1] += (p >> 5 & 63) * 4;
                    sum[2] += (p & 31) * 8;
                }
            // Larger than the greatest distance, 3 * 255 = 765, so entry 0 is accepted first.
            int best = 0, bestDistance = 1 << 30;
            for (int i = 0; i < 256; ++i) {
                const uint8_t* e = palette.rgb() + 3 * i;
                const int d =
                    std::abs(e[0] - sum[0] / 4) + std::abs(e[1] - sum[1] / 4) + std::abs(e[2] - sum[2] / 4);
                // Strictly less: on equal distances the lower index stays, the rule the next test
                // pins down.
                if (d < bestDistance) best = i, bestDistance = d;
            }
            ASSERT_EQ(out[static_cast<size_t>(y * 72 + x)], best) << x << "," << y;
        }
}

TEST(SavePicture, TiesGoToTheFirstColourAndFormatsAreRead) {
    Palette palette;
    // White is 757 away from the red 8 pixel, so the filler entries cannot win over 5 and 9, which
    // are both 8 away.
    for (int i = 0; i < 256; ++i) palette.setEntry(i, 255, 255, 255);
    palette.setEntry(5, 0, 0, 0);
    palette.setEntry(9, 16, 0, 0);
    // Red 8 lies as far from entry 5 as from entry 9.
    struct Case {
        // Format 2 has its lowest red bit at bit 11 and format 3 at bit 10, so both pixels mean
        // red 1, read as 8. A reader that mixed up the formats would see another colour.
        int format;
        uint16_t pixel;
    } cases[] = {{2, 1 << 11}, {3, 1 << 10}};
    for (const Case& c : cases) {
        std::vector<uint8_t> screen(4 * 4 * 2);
        for (size_t i = 0; i < screen.size(); i += 2) {
            screen[i] = static_cast<uint8_t>(c.pixel);
            screen[i + 1] = static_cast<uint8_t>(c.pixel >> 8);
        }
        const PreviewSource source{screen.data(), 4, 4, 8, c.format};
        EXPECT_EQ(samplePreview(source, palette, 2, 2), std::vector<uint8_t>(4, 5)) << c.format;
    }
    // One pixel cannot hold a 2 by 2 block, so the result is empty instead of a read past these
    // two bytes.
    const uint8_t one[2] = {};
    EXPECT_TRUE(samplePreview({one, 1, 1, 2, 2}, palette, 72, 54).empty());
}

TEST(SavePicture, HeaderAndRecordsWithoutAPicture) {
    std::tm when{};
    when.tm_mday = 3;
    // tm counts months from 0 and years from 1900, while the record holds month 1 and year 0 for
    // these values.
    when.tm_mon = 0;
    when.tm_year = 100;
    when.tm_hour = 7;
    when.tm_min = 9;
    when.tm_sec = 11;
    // Without a source and a palette the header is still written, with no pixels after it.
    const std::vector<uint8_t> header = writeSavePicture(nullptr, nullptr, 72, 54, when);
    std::vector<uint8_t> expected = tp::previewRecord(72, 54, 3, 1, 0, 7, 9, {});
    expected[7] = 11;  // the second
    EXPECT_EQ(header, expected);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool read;
        size_t pixels;
    } cases[] = {
        {"whole", tp::previewRecord(72, 54, 1, 2, 3, 4, 5, tp::countingPixels(72, 54)), true, 72 * 54},
        {"width 0", tp::previewRecord(0, 54, 1, 2, 3, 4, 5, tp::countingPixels(72, 54)), true, 0},
        {"height 0", tp::previewRecord(72, 0, 1, 2, 3, 4, 5, {}), true, 0},
        {"pixels missing", tp::previewRecord(72, 54, 1, 2, 3, 4, 5, tp::countingPixels(72, 53)), true, 0},
        {"short header", std::vector<uint8_t>(99, 1), false, 0},
    };
    for (const Case& c : cases) {
        // A fresh picture for each case, so that pixels of the case before cannot pass for this
        // one's.
        SavePicture p;
        // A record with a whole header reads even when its pixels are missing or its size is 0. It
        // keeps its date and has no pixels; a header cut to 99 bytes fails.
        EXPECT_EQ(readSavePicture(c.bytes, p), c.read) << c.what;
        EXPECT_EQ(p.pixels.size(), c.pixels) << c.what;
        if (c.read) {
            EXPECT_EQ(savePictureDate(p), "01-02 04:05") << c.what;
        }
    }
}

TEST(SavePicture, RecordingPreviewFiles) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    const auto record = tp::previewRecord(72, 54, 9, 8, 7, 6, 5, tp::countingPixels(72, 54, 3));
    ASSERT_TRUE(writeRecordingPreview("a.b", record));
    SavePicture p;
    ASSERT_TRUE(readRecordingPreview("a.b", p));
    EXPECT_EQ(p.pixels, tp::countingPixels(72, 54, 3));
    // Cutting a name at its dot would make "a" find what was stored for "a.b".
    EXPECT_FALSE(readRecordingPreview("a", p));
    tp::writeRecordingStub("stub", std::nullopt);
    EXPECT_FALSE(readRecordingPreview("stub", p));
}

}  // namespace
