// Coverage comparison: kinds of pixels in spite of shading, edges left out,
// surfaces that differ away from edges counted.
#include "testkit/picture_coverage.h"

#include <gtest/gtest.h>

namespace {

TEST(PictureCoverage, PixelsAreTakenForWhatTheyShow) {
    const struct {
        uint32_t pixel;
        testkit::PixelKind kind;
    } cases[] = {
        {0x000000, testkit::PixelKind::Dark},         {0x101710, testkit::PixelKind::Dark},
        {0x636363, testkit::PixelKind::Grey},         {0x48504A, testkit::PixelKind::Grey},
        {0xDC1E1E, testkit::PixelKind::RedGreenBlue}, {0x704C50, testkit::PixelKind::RedBlueGreen},
        {0x806E6E, testkit::PixelKind::RedGreenBlue}, {0x5A6E46, testkit::PixelKind::GreenRedBlue},
        {0x20A82A, testkit::PixelKind::GreenBlueRed}, {0x87AFD7, testkit::PixelKind::BlueGreenRed},
        {0x5030A0, testkit::PixelKind::BlueRedGreen},
    };
    for (const auto& c : cases) EXPECT_EQ(testkit::pixelKind(c.pixel), c.kind) << std::hex << c.pixel;
}

// A 16 × 16 picture: dark above row `horizon`, grey below, with a red block.
testkit::Picture scene(int horizon, uint32_t grey, int blockLeft) {
    testkit::Picture p{16, 16, std::vector<uint32_t>(256)};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            uint32_t c = y < horizon ? 0 : grey;
            if (y >= 10 && y < 14 && x >= blockLeft && x < blockLeft + 4) c = 0xC03030;
            p.pixels[static_cast<size_t>(y) * 16 + x] = c;
        }
    return p;
}

TEST(PictureCoverage, EdgesAreLeftOutAndSurfacesAwayFromThemCompared) {
    const testkit::Picture first = scene(6, 0x808080, 2);
    // Other shading and a horizon one row lower: nothing differs.
    testkit::CoverageComparison same = testkit::compareCoverage(first, scene(7, 0x505050, 2));
    EXPECT_GT(same.compared, 100);
    EXPECT_EQ(same.differing, 0);
    // The block moved by eight columns: its inner pixels differ in both places.
    testkit::CoverageComparison moved = testkit::compareCoverage(first, scene(6, 0x808080, 10));
    EXPECT_EQ(moved.differing, 8);  // 2 × 2 inner pixels at each place
    // Pictures of different sizes compare nothing.
    EXPECT_EQ(testkit::compareCoverage(first, testkit::Picture{8, 8, std::vector<uint32_t>(64)}).compared, 0);
}

}  // namespace

// Colours compared where both pictures are smooth: the step at the horizon
// and the block's border are left out; a shade off by more than the
// tolerance away from them counts, one within it does not.
TEST(PictureColours, SmoothPixelsAreComparedWithinTheTolerance) {
    const testkit::Picture first = scene(6, 0x808080, 2);
    const testkit::ColourComparison near = testkit::compareColours(first, scene(6, 0x868084, 2), 8, 16);
    EXPECT_GT(near.compared, 100);
    EXPECT_EQ(near.differing, 0);
    EXPECT_EQ(near.largest, 6);

    // Every grey pixel away from the steps is 16 lighter in each channel.
    const testkit::ColourComparison far = testkit::compareColours(first, scene(6, 0x909090, 2), 8, 16);
    EXPECT_EQ(far.largest, 16);
    int greyInside = 0;  // grey pixels whose eight neighbours are grey too
    for (int y = 7; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (!(y >= 9 && y <= 14 && x >= 1 && x <= 6)) ++greyInside;
    EXPECT_EQ(far.differing, greyInside);
    EXPECT_EQ(far.compared, near.compared);

    // A step inside the tolerance of the edge test is no edge: a second grey
    // four levels darker is compared like the first.
    testkit::Picture stepped = first;
    for (int y = 6; y < 16; ++y) stepped.pixels[static_cast<size_t>(y) * 16 + 15] = 0x7C7C7C;
    // Rows 7 to 15 of the last column (row 6 borders the dark).
    EXPECT_EQ(testkit::compareColours(first, stepped, 2, 16).differing, 9);

    // Pictures of another size compare nothing.
    EXPECT_EQ(
        testkit::compareColours(first, testkit::Picture{8, 8, std::vector<uint32_t>(64)}, 8, 16).compared, 0);
}
