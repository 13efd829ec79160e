// Name conversion, the mirrored copy and the display flags.
#include "game/app/screen_utilities.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/result_codes.h"
#include "platform/text.h"
#include "render/surface.h"

namespace {

// Only for surfaces of two bytes per pixel: the address from at() is read as one 16-bit value.
uint16_t& px(Surface& s, int x, int y) {
    return *reinterpret_cast<uint16_t*>(s.at(x, y));
}

// Values are unique up to a width of 100. On wider surfaces they repeat, as (100,0) and (0,1) both
// hold 100. The largest for 640x480 is 47900 + 639 = 48539, which still fits 16 bits.
void fillNumbered(Surface& s) {
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) px(s, x, y) = static_cast<uint16_t>(y * 100 + x);
}

TEST(CopySurfaceMirrored, FlagsMirrorAndShrink) {
    Surface source(4, 3, 2, 0);
    fillNumbered(source);
    // The two functions give, for a target pixel, the source pixel it must show. Mirrored
    // horizontally at width 4, target column 0 shows source column 3.
    const struct {
        int flags;
        int targetWidth, targetHeight;
        int (*expectedX)(int x, int w);
        int (*expectedY)(int y, int h);
        int step;
    } cases[] = {
        {0, 4, 3, [](int x, int) { return x; }, [](int y, int) { return y; }, 1},
        {kCopyMirrorVertical, 4, 3, [](int x, int) { return x; }, [](int y, int h) { return h - 1 - y; }, 1},
        {kCopyMirrorHorizontal, 4, 3, [](int x, int w) { return w - 1 - x; }, [](int y, int) { return y; },
         1},
        {kCopyMirrorVertical | kCopyMirrorHorizontal, 4, 3, [](int x, int w) { return w - 1 - x; },
         [](int y, int h) { return h - 1 - y; }, 1},
    };
    for (const auto& c : cases) {
        Surface target(c.targetWidth, c.targetHeight, 2, 0);
        ASSERT_EQ(copySurfaceMirrored(source, target, c.flags), platform::kResultOk);
        for (int y = 0; y < c.targetHeight; ++y)
            for (int x = 0; x < c.targetWidth; ++x)
                EXPECT_EQ(px(target, x, y), px(source, c.expectedX(x, 4), c.expectedY(y, 3)))
                    << "flags " << c.flags << " at " << x << "," << y;
    }
}

TEST(CopySurfaceMirrored, HalvingFillsAQuarterSizedTarget) {
    Surface source(640, 480, 2, 0);
    fillNumbered(source);
    Surface target(320, 240, 2, 0);
    ASSERT_EQ(copySurfaceMirrored(source, target, kCopyHalve), platform::kResultOk);
    // Each target pixel is one source pixel, not a blend: (319,239) takes (638,478), the last even
    // column and row.
    for (auto [x, y] : {std::pair{0, 0}, {1, 1}, {319, 239}, {160, 7}})
        EXPECT_EQ(px(target, x, y), px(source, 2 * x, 2 * y)) << x << "," << y;
    // Quartering into the same target fills only its first quarter of rows.
    Surface marked(320, 240, 2, 0);
    // The target is numbered beforehand so that pixels the copy leaves alone can be recognised. A
    // third of 640x480 covers about 213x160, so (300,200) lies outside it and keeps 20300. Pixel
    // (100,50) shows source (300,150), which is 15300; a quarter would have taken (400,200), which
    // is 20400.
    fillNumbered(marked);
    ASSERT_EQ(copySurfaceMirrored(source, marked, kCopyQuarter | kCopyThird), platform::kResultOk);
    EXPECT_EQ(px(marked, 100, 50), px(source, 300, 150));  // third wins over quarter
    EXPECT_EQ(px(marked, 300, 200), static_cast<uint16_t>(200 * 100 + 300));
}

TEST(CopySurfaceMirrored, RefusesWhatIsNotSixteenBits) {
    Surface sixteen(4, 4, 2, 0), eight(4, 4, 1, 0), thirtyTwo(4, 4, 4, 0);
    fillNumbered(sixteen);
    const uint16_t before = px(sixteen, 1, 1);
    // The format is checked on both sides: here the source has one byte per pixel, in the next
    // call the target has four. The 16-bit surface is the target of this call, so its pixel is
    // compared afterwards to show that a refused copy writes nothing.
    EXPECT_EQ(copySurfaceMirrored(eight, sixteen, 0), platform::kErrInvalidPixelFormat);
    EXPECT_EQ(copySurfaceMirrored(sixteen, thirtyTwo, 0), platform::kErrInvalidPixelFormat);
    EXPECT_EQ(px(sixteen, 1, 1), before);
}

TEST(NameConversion, RoundTripsAndUnconvertible) {
    const std::string russian = platform::cp1251("Профиль1");
    const wchar_t* wide = toWide(russian.c_str());
    EXPECT_EQ(std::wstring(wide), std::wstring(L"Профиль1"));
    EXPECT_EQ(std::string(toNarrow(wide)), russian);
    // The escape takes exactly four hex digits, so the b is a letter of its own. The character
    // between a and b has no place in code page 1251 and becomes a question mark.
    EXPECT_STREQ(toNarrow(L"a\u4e2db"), "a?b");
    EXPECT_STREQ(toNarrow(nullptr), "");
    const std::string longName(400, 'x');
    // Names too long for the buffer are cut, with one place kept for the closing zero.
    EXPECT_EQ(std::wcslen(toWide(longName.c_str())), static_cast<size_t>(kNameBufferSize - 1));
}

TEST(AccelDisplayFlags, FollowTheAccelerator) {
    accelerator3DActive = 1;
    // The two results differ in the bits 0x3000, which are present only while the accelerator is
    // active.
    EXPECT_EQ(accelDisplayFlags(), 0x3E00);
    accelerator3DActive = 0;
    EXPECT_EQ(accelDisplayFlags(), 0x0E00);
}

}  // namespace
