#include "game/session/loading_screen.h"

#include <gtest/gtest.h>

#include <cstring>

#include "game/session/session_tables.h"
#include "render/surface.h"
#include "render/texture.h"

namespace {

uint16_t pixel(Surface& s, int x, int y) {
    uint16_t v = 0;
    std::memcpy(&v, s.at(x, y), sizeof v);
    return v;
}

void fill(Texture& t, uint16_t value) {
    for (int i = 0; i < t.width() * t.height(); ++i) std::memcpy(t.pixels() + 2 * i, &value, sizeof value);
}

// The picture centred on an 800 by 600 screen (its top at row 20) and the
// runner at the left edge 552 rows below that top, cut to its width.
TEST(LoadingScreen, ThePictureIsCentredAndTheRunnerCutAtItsWidth) {
    Surface screen(800, 600, 2, 0);
    screen.clear(0);
    Texture picture(400, 560, 2);
    Texture runner(800, 8, 2);
    fill(picture, 0x1111);
    fill(runner, 0x2222);
    const LoadingPictures pictures{&picture, &runner};

    drawLoadingScreen(screen, pictures, 200);
    EXPECT_EQ(pixel(screen, 200, 20), 0x1111);
    EXPECT_EQ(pixel(screen, 599, 579), 0x1111);
    EXPECT_EQ(pixel(screen, 199, 20), 0);
    EXPECT_EQ(pixel(screen, 600, 20), 0);
    const int row = 20 + kRunnerDrop;
    EXPECT_EQ(pixel(screen, 0, row), 0x2222);
    EXPECT_EQ(pixel(screen, 199, row + 7), 0x2222);
    EXPECT_EQ(pixel(screen, 200, row), 0x1111);  // the picture, not the runner
    EXPECT_EQ(pixel(screen, 700, row), 0);

    // Past the limit the runner is full width; no runner draws nothing.
    drawLoadingScreen(screen, pictures, runnerWidth(5000, 4000, 800));
    EXPECT_EQ(pixel(screen, 799, row), 0x2222);
    Surface empty(800, 600, 2, 0);
    empty.clear(0);
    drawLoadingScreen(empty, LoadingPictures{}, 800);
    EXPECT_EQ(pixel(empty, 400, 300), 0);
}

}  // namespace
