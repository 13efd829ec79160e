// The head-up display in a game on the sample world's roads: a money line
// from the simulation types out on the pager, the board shows a truck's
// 10 m/s as 36 km/h, and the map overlay draws the world's roads.
#include <gtest/gtest.h>

#include "ai/world/tests/road_world_fixture.h"
#include "engine/pixel_formats.h"
#include "engine/task_manager.h"
#include "game/app/game_options.h"
#include "game/front_end/game_screen.h"
#include "game/hud/hud_overlays.h"
#include "game/hud/pager.h"
#include "game/hud/road_map.h"
#include "game/links/session_game_link.h"
#include "game/tests/hud_fixture.h"
#include "render/surface.h"
#include "testkit/golden_picture.h"
#include "testkit/sim_world.h"

namespace {

const std::string kThisSource = testkit::sourcePath(__FILE__).string();

class HudDemoTest : public RoadWorldTest {
protected:
    void SetUp() override {
        RoadWorldTest::SetUp();
        installHudLink(&hudLink);
        ASSERT_TRUE(testkit::simWorldRoads().save(std::string("ENV/") + testkit::kSimWorldRoadFile));
        clearTasks();
        // The game's own link carries the simulation's calls.
        loadAIWorld("ENV", &sessionGameLink());
        displayChoice().pixelFormat = kPixelFormat565;
        startHud(tasks, kPixelFormat565);
        currentPager()->setResources({matrix.get(), icon.get()}, nullptr, nullptr, nullptr);
        screen.secondFont = icon.get();
    }
    void TearDown() override {
        endHud();
        gameOptions() = GameOptions{};
        displayChoice() = DisplayChoice{};
        installHudLink(nullptr);
        RoadWorldTest::TearDown();
    }
    // A frame of 20 ms: the room's tasks, then the overlays.
    void frame() {
        hudLink.nowMs += 20;
        ++hudLink.frames;
        tasks.tick();
        screen.calls.clear();
        currentPager()->draw(screen, 800);
    }

    hud::FakeHudLink hudLink;
    TaskManager tasks;
    std::unique_ptr<Font> matrix = hud::fixedFont();
    std::unique_ptr<Font> icon = hud::fixedFont();
    fakes::RecordingSurface screen;
};

TEST_F(HudDemoTest, MoneyLineBoardAndMap) {
    hudLink.theTruck.present = hudLink.theTruck.physical = true;
    hudLink.theTruck.speed = 10.0;
    gameLink()->pagerPrint("Paid $1200");
    std::string typed;
    for (int i = 0; i < 50; ++i) {
        frame();
        for (const auto& c : screen.calls)
            if (c.rfind("text 284 73 ", 0) == 0)
                typed = c.substr(c.find('\'') + 1, c.size() - c.find('\'') - 2);
    }
    EXPECT_EQ(typed, "Paid $1200");
    // Board digits come 16 codes up in the icon font: "36" right-aligned to
    // 287 from the base x of an 800-wide screen (70).
    const std::string speed = std::string("text2 345 38 w4096 c0 '") + static_cast<char>('3' + 16) +
                              static_cast<char>('6' + 16) + "'";
    currentPager()->resetBoard();
    frame();
    EXPECT_NE(std::find(screen.calls.begin(), screen.calls.end(), speed), screen.calls.end());

    // The map overlay in its first mode: the whole map, as the map itself
    // draws it, each colour index shown as its grey (the labels' dark tags,
    // index 223, show as light boxes).
    gameOptions().mapMode = 1;
    Surface picture(320, 240, 1, 0);
    picture.clear(0, true);
    drawHudPanels(picture);
    testkit::Picture shot{320, 240, {}};
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const uint32_t v = *picture.at(x, y);
            shot.pixels.push_back(v << 16 | v << 8 | v);
        }
    const auto golden =
        testkit::compareWithGolden(kThisSource, "hud_demo_road_map", shot, testkit::kGoldenExact);
    EXPECT_TRUE(golden.matches) << golden.message;
}

}  // namespace
