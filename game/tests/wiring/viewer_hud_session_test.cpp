// The player's side of a new single game on the sample world, headless,
// with the game's head-up display and mirror installed as the program
// installs them: the rear-view mirror is made at start-up, rides on the
// player's truck with its eye and the action monitor in the room's tasks,
// the pager and banner run at the panel origin of the display's mode group,
// the monitor's map key opens the road map, a money line types out on the
// pager, and leaving the game takes the head-up display and the mirror's
// tasks away.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "ai/world/ai_life_cycle.h"
#include "ai/world/game_link.h"
#include "engine/main_wnd.h"
#include "engine/name_table.h"
#include "engine/warning_log.h"
#include "game/app/game_hooks.h"
#include "game/app/game_options.h"
#include "game/app/game_state.h"
#include "game/front_end/front_end_hooks.h"
#include "game/hud/hud_overlays.h"
#include "game/hud/message_banner.h"
#include "game/hud/pager.h"
#include "game/links/monitor_link.h"
#include "game/links/session_game_link.h"
#include "game/links/viewer_wiring.h"
#include "game/session/game_session.h"
#include "game/session/session_tables.h"
#include "game/wiring/game_app.h"
#include "game/wiring/session_wiring.h"
#include "game/world/game_world.h"
#include "platform/app.h"
#include "platform/fs.h"
#include "platform/profile.h"
#include "render/engine_install.h"
#include "testkit/sample_world.h"
#include "testkit/temp_dir.h"
#include "viewer/input_config.h"
#include "viewer/input_state.h"
#include "viewer/rear_mirror.h"
#include "viewer/secondary_view.h"
#include "viewer/tvcamera_monitor.h"
#include "viewer/viewer.h"

namespace viewer_hud_session_test {

using namespace platform;

constexpr uint64_t kMegabyte = 1024 * 1024;

bool inTasks(TaskManager& tasks, const Task* task) {
    return task && task->manager() == &tasks;
}

class ViewerHudSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        installRenderInEngine();
        setWarningLogName("warn.log");
        resetGameState();
        resetSession();
        ASSERT_TRUE(testkit::writeSampleWorld(dir.path()));
        std::string settings = dir.read("truck.ini");
        settings.replace(settings.find("d3d=on"), 6, "d3d=off");
        dir.write("truck.ini", settings);
        noteFileSystemChange();
        profileFlushCache();
        clearInputEvents();
        clearQuitMessage();
        resetInputConfigs();
        inputState = InputState();
        SessionSteps steps;
        steps.videoMemory = [] { return VideoMemory{64 * kMegabyte, 64 * kMegabyte, true}; };
        steps.physicalMemory = [] { return uint64_t{256} * kMegabyte; };
        steps.playMovie = [](const char*, int mode) {
            if (mode == kNewGameMovieMode) beginNewGame(0);
        };
        steps.setDisplayMode = [](int, int, int) {};
        installSessionSteps(steps);
    }
    void TearDown() override {
        app.reset();
        uninstallSessionWiring();
        shutdownAI();
        installGameLink(nullptr);
        setMonitorLink(nullptr);
        hudPanelHooks() = HudPanelHooks{};
        installGameHooks(GameHooks{});
        NameTable::clear();
        clearQuitMessage();
        resetInputConfigs();
        inputState = InputState();
        resetSession();
        resetGameState();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            pumpMessages();
            app->OnIdle(i);
        }
    }
    void startApp() {
        // The first start of a new installation writes the tech cache; the
        // game is played on the second.
        for (int start = 0; start < 2; ++start) {
            app.reset();
            NameTable::clear();
            resetGameState();
            // As the program installs them before its application starts.
            installHud();
            installViewerWiring();
            app = std::make_unique<GameApp>();
            ASSERT_EQ(app->InitInstance(), 1) << dir.read("warn.log");
            pumpMessages();
        }
    }

    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    std::unique_ptr<GameApp> app;
};

TEST_F(ViewerHudSessionTest, MirrorMonitorAndHeadUpDisplayFollowTheSession) {
    ASSERT_NO_FATAL_FAILURE(startApp());
    GameWorld* room = app->world();
    ASSERT_NE(room, nullptr);
    RearMirror& mirror = rearMirror();
    // Made at start-up among the application's views, hidden.
    ASSERT_NE(mirror.getView(), nullptr);
    EXPECT_EQ(mirror.ownView, nullptr);
    EXPECT_EQ(mirror.state, 0);
    EXPECT_EQ(mirror.getView()->flags & 0x3, 0);

    frontEndHooks().startGame(nullptr, 1);
    ASSERT_EQ(session().world, room);
    EXPECT_EQ(mirror.owner, room);
    EXPECT_EQ(mirror.state, 1);
    EXPECT_EQ(mirror.getView()->flags & 0x3, 0x3);
    ASSERT_NE(mirror.tvcam, nullptr);
    ASSERT_NE(mirror.monitor, nullptr);
    EXPECT_TRUE(inTasks(room->tasks(), mirror.tvcam));
    EXPECT_TRUE(inTasks(room->tasks(), mirror.monitor));
    EXPECT_EQ(&monitorLink(), &gameMonitorLink());
    EXPECT_EQ(roomSwitchFrame, -1);
    // The head-up display in the room's tasks at the mode group's origin.
    ASSERT_NE(currentPager(), nullptr);
    EXPECT_NE(currentBanner(), nullptr);
    const PanelPlacements placements = panelPlacements(displayModeCode() & 0xF0);
    EXPECT_EQ(panelOrigin().x, placements.a);
    EXPECT_EQ(panelOrigin().y, placements.shared);

    frames(20);
    // The mirror rides on the viewer's truck (none until the session makes
    // the player's truck).
    EXPECT_EQ(mirror.vehicle, theViewer ? theViewer->liveVehicle() : nullptr);
    // The map key, through the monitor, opens the road map the overlay
    // draws; a second press its other mode.
    inputState.controls[currentInputConfig.primary[VVK_MAP]].down = 1;
    frames(1);
    inputState.controls[currentInputConfig.primary[VVK_MAP]].down = 0;
    EXPECT_EQ(gameOptions().mapMode, 1);
    // A money line of the simulation types out on the pager.
    sessionGameLink().pagerPrint("Paid $1200");
    frames(60);
    EXPECT_NE(currentPager(), nullptr);

    // Leaving the 3-D screen and coming back.
    hideRearMirror();
    EXPECT_EQ(mirror.state, 0);
    showRearMirror();
    EXPECT_EQ(mirror.state, 1);
    endReplayMirror();
    EXPECT_EQ(mirror.state, 0);
    EXPECT_EQ(mirror.getView()->flags & 0x3, 0x3);

    room->close();
    leaveGame();
    EXPECT_EQ(currentPager(), nullptr);
    EXPECT_EQ(currentBanner(), nullptr);
    EXPECT_EQ(mirror.tvcam, nullptr);
    EXPECT_EQ(mirror.monitor, nullptr);
    hideRearMirror();  // no eye left to cancel
    EXPECT_EQ(dir.read("warn.log").find("FATAL"), std::string::npos) << dir.read("warn.log");
}

}  // namespace viewer_hud_session_test
