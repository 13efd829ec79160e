// The in-game screens made at each game start, and the road map's lines.
#include "game/front_end/game_screens.h"

#include <gtest/gtest.h>

#include "engine/pixel_formats.h"
#include "engine/tests/control_fakes.h"
#include "game/hud/map_line.h"
#include "game/tests/screen_fixture.h"
#include "render/surface.h"

namespace game_screens_test {

// Global so that entries written by destructors survive the screens; a test clears it before each
// phase it checks.
std::vector<std::string> journal;

// A screen that logs its creation and deletion under a "screen/kind" tag, which makes the order of
// replacement visible.
class Made : public GameScreen {
public:
    Made(qvView* parent, const SurfaceRect& rect, int screen, int kind)
        : GameScreen(parent, rect, kPanelNoPicture, nullptr),
          tag(std::to_string(screen) + "/" + std::to_string(kind)) {
        journal.push_back("make " + tag);
    }
    ~Made() override { journal.push_back("delete " + tag); }
    std::string tag;
};

// The factory signature passes only the kind, so the screen number is fixed as a template
// argument, giving each slot its own plain function to register.
template <int Screen>
GameScreen* make(qvView* parent, const SurfaceRect& rect, int kind) {
    return new Made(parent, rect, Screen, kind);
}

class GameScreensTest : public screens::ScreenFixture {
protected:
    // The registry is global, so every slot is emptied to keep these factories from running in
    // later tests.
    void TearDown() override {
        for (int s = 0; s < kInGameScreenCount; ++s) registerInGameScreen(s, nullptr);
        ScreenFixture::TearDown();
    }
};

TEST_F(GameScreensTest, EachGameStartReplacesTheScreens) {
    journal.clear();
    registerInGameScreen(kScreenLoad, make<kScreenLoad>);
    registerInGameScreen(kScreenTalk0, make<kScreenTalk0>);
    registerInGameScreen(kScreenTalk3, make<kScreenTalk3>);
    createGameScreens(app->baseView, {0, 0, 799, 599});
    // Only registered slots produce a screen, in slot order; the last talk slot, 11, is made with
    // kind 3.
    EXPECT_EQ(journal, (std::vector<std::string>{"make 0/0", "make 8/0", "make 11/3"}));
    GameScreen* load = inGameScreen(kScreenLoad);
    ASSERT_NE(load, nullptr);
    EXPECT_FALSE(load->isOpen());
    EXPECT_EQ(inGameScreen(kScreenSound), nullptr);

    journal.clear();
    createGameScreens(app->baseView, {0, 0, 799, 599});
    // Replacement goes slot by slot: each old screen is deleted just before its successor is made,
    // not all of them up front.
    EXPECT_EQ(journal, (std::vector<std::string>{"delete 0/0", "make 0/0", "delete 8/0", "make 8/0",
                                                 "delete 11/3", "make 11/3"}));
    // The application's end deletes them; the registry lets go.
    app.reset();
    EXPECT_EQ(inGameScreen(kScreenLoad), nullptr);
}

TEST(MapLine, SegmentsAreScaledAndKeptInTheMapWindowWhenRestricted) {
    fakes::RecordingSurface surface;  // 800 by 600: window x 40..226, y 150..450
    const MapSegment inside{10, 20, 30, 40};
    // Each end is scaled, then offset: x 10 * 2 + 40 = 60 and y 20 * 3 + 100 = 160, and likewise
    // 100 and 220 for the other end.
    EXPECT_TRUE(drawMapLine(surface, inside, 2, 3, 40, 100, true, kPixelFormat565));
    const int green = mapLineColour(kPixelFormat565);
    // In 565 layout this is red 0, green 63 and blue 15.
    EXPECT_EQ(green, 0x07EF);
    ASSERT_EQ(surface.calls.size(), 1u);
    EXPECT_EQ(surface.calls[0], "line 60 160 100 220 c" + std::to_string(green));
    // The window's limits are inclusive, and a segment with one end outside is dropped whole. With
    // y offset 102, x 93 lands on 226 and is drawn, while 94 gives 228; y 16 and 116 land on 150
    // and 450, while 117 gives 453.
    struct Case {
        MapSegment segment;
        bool drawn;
    } edges[] = {
        {{0, 50, 93, 50}, true}, {{0, 50, 94, 50}, false}, {{0, 16, 0, 116}, true}, {{0, 16, 0, 117}, false}};
    for (const Case& c : edges)
        EXPECT_EQ(drawMapLine(surface, c.segment, 2, 3, 40, 102, true, kPixelFormat565), c.drawn);
    // Unrestricted, the same function draws even though (500, 500) lies outside the window.
    EXPECT_TRUE(drawMapLine(surface, {0, 0, 500, 500}, 1, 1, 0, 0, false, kPixelFormat565));
}

// On the game's own 16-bit surface the green is the pixel drawn, straight or
// slanted; taken as a palette index it came out in the palette's entry 0xEF.
TEST(MapLine, TheGreenIsDrawnAsItsPixelOnTheGamesSurface) {
    Surface surface(64, 64, 2, 0);
    auto pixel = [&](int x, int y) { return *reinterpret_cast<uint16_t*>(surface.at(x, y)); };
    EXPECT_TRUE(drawMapLine(surface, {0, 10, 50, 10}, 1, 1, 0, 0, false, kPixelFormat565));
    EXPECT_TRUE(drawMapLine(surface, {0, 20, 40, 60}, 1, 1, 0, 0, false, kPixelFormat565));
    EXPECT_EQ(pixel(25, 10), 0x07EF);
    EXPECT_EQ(pixel(20, 40), 0x07EF);
    // Neither line passes here: the slanted one is at y 45 when x is 25, so this pixel keeps its
    // initial 0.
    EXPECT_EQ(pixel(25, 30), 0);
}

}  // namespace game_screens_test
