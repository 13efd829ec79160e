// The replay panel in a session: made and opened only for a replay, dropped
// with the session, and its end asking for the main menu after the frame
// (the panel is still running the command that asked).
#include <gtest/gtest.h>

#include <memory>

#include "game/app/game_options.h"
#include "game/in_game/replay_control_screen.h"
#include "game/tests/screen_fixture.h"
#include "game/wiring/save_wiring.h"
#include "game/world/game_world.h"

namespace {

class ReplayPanelWiringTest : public screens::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        gameOptions() = GameOptions{};
        world = std::make_unique<GameWorld>(app->baseView, SurfaceRect{0, 40, 640, 300}, "truck.ini");
        installSaveWiring();
    }
    void TearDown() override {
        closeReplayPanel();
        installReplayPanelSteps({});
        world.reset();
        gameOptions() = GameOptions{};
        ScreenFixture::TearDown();
    }
    std::unique_ptr<GameWorld> world;
};

TEST_F(ReplayPanelWiringTest, OnlyAReplayGetsThePanel) {
    for (int mode : {kRecordNone, kRecordRecording}) {
        gameOptions().recordingMode = mode;
        EXPECT_EQ(openReplayPanel(*world), nullptr) << mode;
    }
    for (int mode : {kRecordReplay, kRecordDemoReplay}) {
        gameOptions().recordingMode = mode;
        ReplayControlScreen* panel = openReplayPanel(*world);
        ASSERT_NE(panel, nullptr) << mode;
        EXPECT_TRUE(panel->isOpen());
        EXPECT_EQ(app->activeView, panel);
        closeReplayPanel();
        EXPECT_FALSE(isLiveScreen(panel));
        EXPECT_EQ(replayPanel(), nullptr);
    }
}

TEST_F(ReplayPanelWiringTest, TheEndAsksForTheMainMenuAfterTheFrame) {
    gameOptions().recordingMode = kRecordReplay;
    ReplayControlScreen* panel = openReplayPanel(*world);
    ASSERT_NE(panel, nullptr);
    panel->onScreenCommand(kReplayEnd);
    EXPECT_EQ(world->quitToMainMenuRequest, 1);
    EXPECT_FALSE(panel->isOpen());
    // The session's end drops the panel once, wherever its deletion stands.
    closeReplayPanel();
    EXPECT_EQ(replayPanel(), nullptr);
}

}  // namespace
