// The contrast measure of texts in pictures: the usual ratio of relative
// luminances, read for a text's pixels against their own neighbours.
#include "testkit/text_contrast.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testkit::Picture;

// A 12 x 9 picture of `background` with the letter "T" (a bar of five and
// a stem of five) in `ink` at (3, 2), and `band` over its right half when
// given.
Picture letter(uint32_t background, uint32_t ink, uint32_t band = 0xFFFFFFFF) {
    Picture p;
    p.width = 12;
    p.height = 9;
    p.pixels.assign(static_cast<size_t>(p.width * p.height), background);
    if (band != 0xFFFFFFFF)
        for (int y = 0; y < p.height; ++y)
            for (int x = 6; x < p.width; ++x) p.pixels[static_cast<size_t>(y * p.width + x)] = band;
    for (int x = 3; x < 8; ++x) p.pixels[static_cast<size_t>(2 * p.width + x)] = ink;
    for (int y = 3; y < 7; ++y) p.pixels[static_cast<size_t>(y * p.width + 5)] = ink;
    return p;
}

constexpr testkit::TextBox kLetterBox{2, 1, 9, 7};

TEST(TextContrastTest, TheRatioOfLuminancesIsTheUsualOne) {
    EXPECT_NEAR(testkit::contrastRatio(0x000000, 0xFFFFFF), 21.0, 1e-9);
    EXPECT_NEAR(testkit::contrastRatio(0xFFFFFF, 0x000000), 21.0, 1e-9);
    EXPECT_NEAR(testkit::contrastRatio(0x777777, 0x777777), 1.0, 1e-9);
    // Mid grey 0x767676 on white is the usual 4.54:1.
    EXPECT_NEAR(testkit::contrastRatio(0x767676, 0xFFFFFF), 4.54, 0.01);
}

TEST(TextContrastTest, ATextIsMeasuredAgainstWhatIsBehindIt) {
    struct Case {
        std::string what;
        uint32_t background, ink, band;
        bool readable;
    };
    const std::vector<Case> cases = {
        {"black on white", 0xFFFFFF, 0x000000, 0xFFFFFFFF, true},
        {"white on navy", 0x1C2434, 0xEBEBEB, 0xFFFFFFFF, true},
        {"light blue on light green", 0x96BE78, 0x8CB4F0, 0xFFFFFFFF, false},
        {"dark blue on navy", 0x1C2434, 0x283C8C, 0xFFFFFFFF, false},
        {"light blue on white", 0xFFFFFF, 0x8CB4F0, 0xFFFFFFFF, false},
        // Half the letter over a light band it cannot be read on.
        {"white over a dark and a light band", 0x202020, 0xFFFFFF, 0xE0E0E0, false},
    };
    for (const Case& c : cases) {
        const testkit::TextContrast t =
            testkit::textContrast(letter(c.background, c.ink, c.band), kLetterBox, c.ink);
        EXPECT_EQ(t.textPixels, 9) << c.what;
        EXPECT_EQ(t.ratio >= testkit::kReadableContrast, c.readable) << c.what << ": " << t.ratio;
    }
}

TEST(TextContrastTest, ATextInTheColourOfItsBackgroundHasNoContrast) {
    const testkit::TextContrast t = testkit::textContrast(letter(0x8CB4F0, 0x8CB4F0), kLetterBox, 0x8CB4F0);
    EXPECT_GT(t.textPixels, 0);
    EXPECT_DOUBLE_EQ(t.ratio, 1.0);
}

TEST(TextContrastTest, ACoveredTextOrABoxOutsideThePictureHasNoPixels) {
    EXPECT_EQ(testkit::textContrast(letter(0xFFFFFF, 0x000000), kLetterBox, 0xFF0000).textPixels, 0);
    EXPECT_EQ(testkit::textContrast(letter(0xFFFFFF, 0x000000), {20, 20, 30, 30}, 0x000000).textPixels, 0);
}

TEST(TextContrastTest, SixteenBitRoundingKeepsTheTextsColour) {
    // 0x8CB4F0 as a 5-6-5 pixel widened again.
    const testkit::TextContrast t = testkit::textContrast(letter(0x96BE78, 0x88B4F0), kLetterBox, 0x8CB4F0);
    EXPECT_EQ(t.textPixels, 9);
    EXPECT_EQ(t.background, 0x96BE78u);
}

}  // namespace
