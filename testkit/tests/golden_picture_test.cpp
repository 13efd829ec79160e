// Golden pictures: PPM round trip, the tolerances, the pictures kept on a
// mismatch and the update mode.
#include "testkit/golden_picture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "testkit/temp_dir.h"

namespace testkit {
namespace {

Picture grey(int w, int h, uint32_t level) {
    // The multiplication copies the level into all three channels: 0x40 becomes 0x404040. A level
    // above 0xFF would spill into the next channel.
    return Picture{w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, level * 0x010101u)};
}

TEST(GoldenPicture, PpmRoundTripAndBadFiles) {
    TempDir dir;
    Picture p = grey(3, 2, 0x40);
    // Three different channel values, so that a swapped channel order would show; index 4 is row
    // 1, column 1.
    p.pixels[4] = 0x123456;
    ASSERT_TRUE(writePpm(dir.file("p.ppm"), p));
    Picture back;
    ASSERT_TRUE(readPpm(dir.file("p.ppm"), back));
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.pixels, p.pixels);
    // A comment in the header is allowed; other depths, other kinds and
    // short pixel data are not.
    const char commented[] = "P6 # made by hand\n1 1\n255\n\x01\x02\x03";
    // The length is given so that the array's closing zero is left out and the pixel data is
    // exactly three bytes.
    dir.write("c.ppm", std::string(commented, sizeof commented - 1));
    ASSERT_TRUE(readPpm(dir.file("c.ppm"), back));
    EXPECT_EQ(back.pixels[0], 0x010203u);
    // Among these are a 16-bit depth, the text kind P3, 3 pixel bytes where 12 are needed, a
    // negative width and a width too large for 32 bits.
    for (const char* bad : {"P6\n1 1\n65535\n\x01\x02", "P3\n1 1\n255\n1 2 3", "P6\n2 2\n255\n\x01\x02\x03",
                            "P6\n-1 1\n255\n", "P6\n99999999999 1\n255\n", ""}) {
        dir.write("bad.ppm", bad);
        EXPECT_FALSE(readPpm(dir.file("bad.ppm"), back)) << bad;
    }
    EXPECT_FALSE(readPpm(dir.file("missing.ppm"), back));
}

TEST(GoldenPicture, ChannelToleranceAndOutlierShare) {
    TempDir dir(TempDir::Enter::Yes);
    // The source file itself is never created: its path only serves to find the "golden" folder
    // beside it.
    const std::string source = dir.file("tests/x_test.cpp");
    const Picture expected = grey(40, 25, 0x80);  // 1000 pixels: 5 may stray
    ASSERT_TRUE(std::filesystem::create_directories(dir.file("tests/golden")));
    ASSERT_TRUE(writePpm(dir.file("tests/golden/x.ppm"), expected));

    Picture near = expected;
    for (uint32_t& p : near.pixels) p = 0x838083;  // +3 in two channels
    EXPECT_TRUE(compareWithGolden(source, "x", near).matches);

    Picture few = expected;
    // Pixels 0, 7, 14, 21 and 28 turn white, far beyond the channel tolerance; five of 1000 are
    // still accepted.
    for (int i = 0; i < 5; ++i) few.pixels[static_cast<size_t>(i) * 7] = 0xFFFFFF;
    EXPECT_TRUE(compareWithGolden(source, "x", few).matches);
    // The last pixel is the sixth stray one and tips the comparison over.
    few.pixels[999] = 0;
    const GoldenResult r = compareWithGolden(source, "x", few);
    EXPECT_FALSE(r.matches);
    EXPECT_NE(r.message.find("6 pixels differ"), std::string::npos) << r.message;
    Picture kept;
    ASSERT_TRUE(readPpm(dir.file("golden-failures/x.actual.ppm"), kept));
    EXPECT_EQ(kept.pixels, few.pixels);
    ASSERT_TRUE(readPpm(dir.file("golden-failures/x.difference.ppm"), kept));
    EXPECT_EQ(kept.pixels[999], 0xFFFFFFu);  // 0x80 apart, scaled up
    // Pixel 1 was left alone, so its difference is black.
    EXPECT_EQ(kept.pixels[1], 0u);

    EXPECT_FALSE(compareWithGolden(source, "x", grey(40, 24, 0x80)).matches);  // another size
    EXPECT_FALSE(compareWithGolden(source, "none", expected).matches);

    // In update mode the golden missing just above is written from `few`, and the call counts as a
    // match.
    setenv("ROVAN_UPDATE_GOLDEN", "1", 1);
    EXPECT_TRUE(compareWithGolden(source, "none", few).matches);
    // The variable holds for the whole process, so it must go before the next comparison. That one
    // then passes only because the file was really written.
    unsetenv("ROVAN_UPDATE_GOLDEN");
    EXPECT_TRUE(compareWithGolden(source, "none", few).matches);
}

}  // namespace
}  // namespace testkit
