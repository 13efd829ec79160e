// The backdrop drawn into a 16-bit memory surface, pixel for pixel: level
// and rolled strips, the yaw's full turn, a picture narrower than the
// screen, the fills above and below, and the cases that draw nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "render/camera.h"
#include "render/render_context.h"
#include "render/surface.h"
#include "render/texture.h"
#include "render/world_module.h"

namespace {

constexpr int kWidth = 64, kHeight = 40;
constexpr int kPictureWidth = 16, kPictureHeight = 8;
constexpr uint16_t kUntouched = 0xFFFF;

uint16_t pictureValue(int x, int y) {
    return static_cast<uint16_t>(1 + x + y * 64);
}

class Backdrop : public ::testing::Test {
protected:
    Backdrop() : screen(kWidth, kHeight, 2, 0), context(&screen), module("sky") {
        auto picture = std::make_unique<Texture>(kPictureWidth, kPictureHeight, 2);
        for (int y = 0; y < kPictureHeight; ++y)
            for (int x = 0; x < kPictureWidth; ++x) {
                const uint16_t v = pictureValue(x, y);
                picture->pixels()[(y * kPictureWidth + x) * 2] = static_cast<uint8_t>(v);
                picture->pixels()[(y * kPictureWidth + x) * 2 + 1] = static_cast<uint8_t>(v >> 8);
            }
        module.backdrops().resize(1);
        module.backdrops().set(0, std::move(picture));
        camera.xpyramid = 1.0f;
        camera.ypyramid = 0.75f;
        screen.clear(kUntouched, true);
    }
    uint16_t at(int x, int y) { return *reinterpret_cast<uint16_t*>(screen.at(x, y)); }
    void draw(float yaw, float pitch, float roll) {
        module.drawBackdrop(&camera, yaw, pitch, roll, &context, params);
    }
    // The lowest row of column x that the picture covers (−1 for none).
    int bottomOf(int x) {
        for (int y = kHeight - 1; y >= 0; --y)
            if (at(x, y) != kUntouched) return y;
        return -1;
    }

    Surface screen;
    RenderContext context;
    qvModule module;
    qvCamera camera;
    qvViewParams params;
};

TEST_F(Backdrop, LevelTheHalvesAreTwoStripsAtOneHeight) {
    draw(0, 0, 0.0005f);
    // The picture's bottom row ends on the middle row; screen column x shows
    // picture column x − W/2 (mod the picture's width): a narrow picture
    // repeats.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int row = y - (kHeight / 2 - kPictureHeight);
            const uint16_t expected =
                row >= 0 && row < kPictureHeight
                    ? pictureValue(((x - kWidth / 2) % kPictureWidth + kPictureWidth) % kPictureWidth, row)
                    : kUntouched;
            ASSERT_EQ(at(x, y), expected) << x << "," << y;
        }
}

TEST_F(Backdrop, AFullTurnOfYawShowsTheSamePicture) {
    draw(0, 0.1f, 0);
    std::vector<uint16_t> first;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) first.push_back(at(x, y));
    screen.clear(kUntouched, true);
    draw(static_cast<float>(2 * 3.14159265358979), 0.1f, 0);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) ASSERT_EQ(at(x, y), first[static_cast<size_t>(y * kWidth + x)]);
}

TEST_F(Backdrop, YawAndPitchMoveThePicture) {
    // A turn by the width of 5 screen columns to the left: g = 5·2A/W.
    const double a = std::atan(0.5);
    draw(static_cast<float>(-5 * 2 * a / kWidth) - 1e-6f, 0, 0);
    EXPECT_EQ(at(kWidth / 2, kHeight / 2 - 1), pictureValue(5, kPictureHeight - 1));
    // Pitching up by B (half the vertical view) moves the picture down by H/2.
    screen.clear(kUntouched, true);
    draw(0, static_cast<float>(std::atan(0.375)) + 1e-5f, 0);
    EXPECT_EQ(bottomOf(0), kHeight - 1);
    EXPECT_EQ(at(0, kHeight - kPictureHeight - 1), kUntouched);
}

TEST_F(Backdrop, ARolledPictureIsDrawnInStepsOfStrips) {
    // 3W/(4H·tan roll) just above 8: strips 8 wide, each one row lower to
    // the right.
    for (float sign : {1.0f, -1.0f}) {
        screen.clear(kUntouched, true);
        draw(0, 0, sign * std::atan(0.149f));
        for (int x = 0; x < kWidth; ++x) {
            const int strip = static_cast<int>(std::floor((x - kWidth / 2) / 8.0));
            EXPECT_EQ(bottomOf(x), kHeight / 2 - 1 + static_cast<int>(sign) * strip) << x << " " << sign;
        }
    }
}

TEST_F(Backdrop, FillsAboveAndBelowTakeThePicturesCornerPixels) {
    params.colourAbove = 0;
    params.colourBelow = 0;
    draw(0, 0, 0);
    EXPECT_EQ(at(3, 0), pictureValue(0, 0));
    EXPECT_EQ(at(40, kHeight / 2 - kPictureHeight - 1), pictureValue(0, 0));
    EXPECT_EQ(at(3, kHeight / 2), pictureValue(0, kPictureHeight - 1));
    EXPECT_EQ(at(63, kHeight - 1), pictureValue(0, kPictureHeight - 1));
    // −1 leaves the area alone.
    params.colourAbove = -1;
    params.colourBelow = -1;
    screen.clear(kUntouched, true);
    draw(0, 0, 0);
    EXPECT_EQ(at(3, 0), kUntouched);
    EXPECT_EQ(at(3, kHeight - 1), kUntouched);
}

TEST_F(Backdrop, RolledStripsAreFilledAboveAndBelowTheirOwnPicture) {
    params.colourAbove = 0;
    params.colourBelow = 0;
    for (float sign : {1.0f, -1.0f}) {
        draw(0, 0, sign * std::atan(0.149f));
        for (int x = 0; x < kWidth; ++x) {
            const int strip = static_cast<int>(std::floor((x - kWidth / 2) / 8.0));
            const int bottom = kHeight / 2 - 1 + static_cast<int>(sign) * strip;
            const int top = bottom - kPictureHeight + 1;
            const int column = ((x - kWidth / 2) % kPictureWidth + kPictureWidth) % kPictureWidth;
            for (int y = 0; y < kHeight; ++y) {
                const uint16_t expected = y < top       ? pictureValue(0, 0)
                                          : y <= bottom ? pictureValue(column, y - top)
                                                        : pictureValue(0, kPictureHeight - 1);
                ASSERT_EQ(at(x, y), expected) << x << "," << y << " " << sign;
            }
        }
    }
}

TEST_F(Backdrop, NothingIsDrawnWithoutAPictureAViewOrASize) {
    auto untouched = [&] {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (at(x, y) != kUntouched) return false;
        return true;
    };
    params.backdrop = 1;
    draw(0, 0, 0);
    EXPECT_TRUE(untouched());
    params.backdrop = -1;
    draw(0, 0, 0);
    EXPECT_TRUE(untouched());
    params.backdrop = 0;
    camera.xpyramid = 0;
    draw(0, 0, 0);
    EXPECT_TRUE(untouched());
    camera.xpyramid = 1;
    draw(0, std::nanf(""), 0);
    EXPECT_TRUE(untouched());
    module.backdrops().set(0, std::make_unique<Texture>(0, 0, 2));
    draw(0, 0, 0);
    EXPECT_TRUE(untouched());
    // A screen one pixel wide still gets its column.
    Surface narrow(1, kHeight, 2, 0);
    RenderContext narrowContext(&narrow);
    module.backdrops().set(0, std::make_unique<Texture>(2, 2, 2));
    module.drawBackdrop(&camera, 0, 0, 0.5f, &narrowContext, params);
}

}  // namespace
