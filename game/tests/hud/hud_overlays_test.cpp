#include "game/hud/hud_overlays.h"

#include <gtest/gtest.h>

#include "engine/task_manager.h"
#include "game/app/game_options.h"
#include "game/app/still_picture.h"
#include "game/front_end/controls_screen.h"
#include "game/front_end/game_screen.h"
#include "game/hud/hud_panels.h"
#include "game/hud/message_banner.h"
#include "game/hud/pager.h"
#include "game/session/game_session.h"
#include "game/tests/hud_fixture.h"
#include "viewer/key_names.h"

namespace {

class HudOverlaysTest : public hud::HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        menuFonts().menu = hud::fixedFont();
        panelOrigin() = {100, -200};
    }
    void TearDown() override {
        endHud();
        releaseMenuFonts();
        panelOrigin() = {};
        gameOptions() = GameOptions{};
        HudFixture::TearDown();
    }
};

TEST_F(HudOverlaysTest, HelpPanelListsTheBindingsThenTheFixedRows) {
    loadTable({{14, "Menu"}, {97, "Radio"}, {41, "Steer left"}});
    drawHelpPanel(surface);
    // The first listed action at (25, 472) from the origin by the key-binding
    // page's label, its key 111 right; an action whose label the table
    // lacks keeps its own name.
    ASSERT_FALSE(callsWith("'Steer left'").empty());
    EXPECT_EQ(callsWith("'Steer left'").front().substr(0, 12), "text 125 272");
    EXPECT_TRUE(callsWith(std::string("'") + actionName(kListedActions[0]) + "'").empty());
    EXPECT_FALSE(callsWith(std::string("'") + actionName(kListedActions[1]) + "'").empty());
    // Fixed rows follow as rows 22 on: row 22 is the second column's fifth,
    // a whole row (20 pixels) below the last binding's.
    ASSERT_FALSE(callsWith(std::string("'") + actionName(kListedActions[21]) + "'").empty());
    EXPECT_EQ(callsWith(std::string("'") + actionName(kListedActions[21]) + "'").front().substr(0, 12),
              "text 295 332");
    EXPECT_EQ(callsWith("'Radio'"), std::vector<std::string>{"text 295 352 w4096 c0 'Radio'"});
    EXPECT_EQ(callsWith("'0,1-9'"), std::vector<std::string>{"text 406 352 w4096 c0 '0,1-9'"});
    EXPECT_EQ(callsWith("'Menu'").size(), 1u);
    EXPECT_EQ(callsWith("'Esc'").size(), 1u);
}

TEST_F(HudOverlaysTest, PanelsFollowTheirSwitches) {
    drawHudPanels(surface);
    EXPECT_TRUE(surface.calls.empty());
    panelSwitches().help = 1;
    drawHudPanels(surface);
    EXPECT_FALSE(callsWith("'Pause'").empty());
    panelSwitches() = PanelSwitches{};
    surface.calls.clear();
    // The state panel without a player in the simulation shows the driver.
    showStatePanel(0);
    drawHudPanels(surface);
    EXPECT_EQ(callsWith("'Ann'"), std::vector<std::string>{"text 119 292 w148 c0 'Ann'"});
}

TEST_F(HudOverlaysTest, InfoPanelAndMirrorComeLast) {
    static std::vector<std::string>* order = nullptr;
    std::vector<std::string> seen;
    order = &seen;
    hudPanelHooks().drawInfoPanel = [](ViewSurface&) { order->push_back("info"); };
    hudPanelHooks().drawRearMirror = [](ViewSurface&) { order->push_back("mirror"); };
    drawHudPanels(surface);
    EXPECT_EQ(seen, (std::vector<std::string>{"info", "mirror"}));
    // A panel the player opened is not covered by the info panel: the
    // help, score and state panels and the road map each keep it away.
    for (int which = 0; which < 4; ++which) {
        seen.clear();
        panelSwitches() = PanelSwitches{};
        gameOptions().mapMode = 0;
        if (which == 0) panelSwitches().help = 1;
        if (which == 1) panelSwitches().score = 1;
        if (which == 2) panelSwitches().state = 1;
        if (which == 3) gameOptions().mapMode = 1;
        drawHudPanels(surface);
        EXPECT_EQ(seen, (std::vector<std::string>{"mirror"})) << which;
    }
    panelSwitches() = PanelSwitches{};
    gameOptions().mapMode = 0;
    hudPanelHooks() = HudPanelHooks{};
    EXPECT_FALSE(surface.calls.empty());
}

TEST_F(HudOverlaysTest, StartAndEndOfPlay) {
    TaskManager tasks;
    startHud(tasks, 2);
    ASSERT_NE(currentPager(), nullptr);
    ASSERT_NE(currentBanner(), nullptr);
    EXPECT_EQ(pagerPrint("money"), 1);
    for (int i = 0; i < 3; ++i) {
        link.nowMs += 100;
        tasks.tick();
    }
    EXPECT_GE(currentPager()->revealCount(), 2);
    showScreenMessage(9, "hello", 0, 0);
    EXPECT_EQ(bannerType(), 9);
    // A second start replaces both.
    startHud(tasks, 2);
    EXPECT_EQ(currentPager()->revealCount(), 0);
    EXPECT_EQ(bannerType(), 0);
    endHud();
    EXPECT_EQ(currentPager(), nullptr);
    EXPECT_EQ(currentBanner(), nullptr);
    EXPECT_EQ(pagerPrint("money"), 0);
}

// A restart rebuilds the pager: the line left for the next start is typed
// by the new one, once.
TEST_F(HudOverlaysTest, TheNewPagerTypesTheLineLeftForTheStart) {
    TaskManager tasks;
    session().startLine = "Started again from Quick save";
    startHud(tasks, 2);
    for (int i = 0; i < 3; ++i) {
        link.nowMs += 100;
        tasks.tick();
    }
    ASSERT_NE(currentPager(), nullptr);
    EXPECT_EQ(std::string(currentPager()->displayLine()), "Started again from Quick save");
    EXPECT_TRUE(session().startLine.empty());
    // The start after it has nothing to say.
    startHud(tasks, 2);
    for (int i = 0; i < 3; ++i) {
        link.nowMs += 100;
        tasks.tick();
    }
    EXPECT_STREQ(currentPager()->displayLine(), "");
}

}  // namespace
