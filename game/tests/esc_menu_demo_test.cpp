// The in-game menu in a new single game on the sample world, headless: Esc
// opens the menu over the still picture of the paused game, the sound
// page's Cancel restores the volumes, 911 returns to the game, and "back
// to the main menu" without a save ends the game and shows the main menu.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ai/rules/player_accessors.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/game_link.h"
#include "ai/world/player_list.h"
#include "ai/world/road_network.h"
#include "engine/main_wnd.h"
#include "engine/name_table.h"
#include "engine/view.h"
#include "engine/warning_log.h"
#include "engine/world/view3d.h"
#include "game/esc_menu.h"
#include "game/front_end.h"
#include "game/front_end_hooks.h"
#include "game/game_app.h"
#include "game/game_copter_link.h"
#include "game/game_hooks.h"
#include "game/game_screens.h"
#include "game/game_session.h"
#include "game/game_state.h"
#include "game/game_vehicle_link.h"
#include "game/game_world.h"
#include "game/main_menu_screen.h"
#include "game/player_session.h"
#include "game/road_map.h"
#include "game/save_screens.h"
#include "game/saved_game.h"
#include "game/session_game_link.h"
#include "game/session_tables.h"
#include "game/session_wiring.h"
#include "game/sound_screen.h"
#include "game/still_picture.h"
#include "game/tow_service.h"
#include "game/wheel_screen.h"
#include "platform/app.h"
#include "platform/fs.h"
#include "platform/profile.h"
#include "platform/window_messages.h"
#include "render/engine_install.h"
#include "terrain/terrain_world.h"
#include "testkit/sample_world.h"
#include "testkit/temp_dir.h"
#include "vehicles/traffic_lights.h"
#include "vehicles/world_events.h"
#include "viewer/player_viewer.h"

namespace {

using namespace platform;

std::vector<std::string> movies;
std::vector<std::string> modes;

constexpr uint64_t kMegabyte = 1024 * 1024;

class EscMenuDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        installRenderInEngine();
        setWarningLogName("warn.log");
        resetGameState();
        resetSession();
        movies.clear();
        modes.clear();
        ASSERT_TRUE(testkit::writeSampleWorld(dir.path()));
        // No 3-D device under the dummy video driver: the software path.
        std::string settings = dir.read("truck.ini");
        settings.replace(settings.find("d3d=on"), 6, "d3d=off");
        dir.write("truck.ini", settings);
        noteFileSystemChange();
        profileFlushCache();
        clearInputEvents();
        clearQuitMessage();
        // The machine's figures of a capable card, and the movie player and
        // the display switches as a record: the movie's end begins the game.
        SessionSteps steps;
        steps.videoMemory = [] { return VideoMemory{64 * kMegabyte, 64 * kMegabyte, true}; };
        steps.physicalMemory = [] { return uint64_t{256} * kMegabyte; };
        steps.playMovie = [](const char* name, int mode) {
            movies.push_back(name);
            if (mode == kNewGameMovieMode) beginNewGame(0);
        };
        steps.setDisplayMode = [](int width, int height, int depth) {
            modes.push_back(std::to_string(width) + "x" + std::to_string(height) + "/" +
                            std::to_string(depth));
        };
        // The front end's display comes back as a record too (the dummy
        // video driver offers no 3-D device for the menu's mode).
        steps.restoreFrontEndDisplay = [] { modes.push_back("menu"); };
        installSessionSteps(steps);
    }
    void TearDown() override {
        app.reset();
        uninstallSessionWiring();
        shutdownAI();
        installGameLink(nullptr);
        NameTable::clear();
        clearQuitMessage();
        resetSession();
        resetGameState();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            pumpMessages();
            app->OnIdle(i);
        }
    }

    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    std::unique_ptr<GameApp> app;
};

void pressKey(int key) {
    InputEvent e;
    e.message = static_cast<uint16_t>(platform::kWmKeyDown);
    e.key = static_cast<uint16_t>(key);
    putInputEvent(e);
}

TEST_F(EscMenuDemoTest, EscMenuSoundPageTowAndBackToTheMainMenu) {
    // The first start of a new installation writes the tech cache, which
    // the world's entry needs; the game is played on the second.
    for (int start = 0; start < 2; ++start) {
        app.reset();
        NameTable::clear();
        resetGameState();
        // The main menu (without the graphics page's accelerator probe)
        // and the in-game screens the menu opens.
        gameHooks().createMainMenu = createFrontEnd;
        registerSaveScreens();
        registerInGameScreen(kScreenSound, makeSoundScreen);
        registerInGameScreen(kScreenWheel, makeWheelScreen);
        app = std::make_unique<GameApp>();
        ASSERT_EQ(app->InitInstance(), 1) << dir.read("warn.log");
        pumpMessages();
    }
    GameWorld* room = app->world();
    ASSERT_NE(room, nullptr);
    ASSERT_NE(mainMenu(), nullptr);
    frontEndHooks().startGame(nullptr, 1);
    ASSERT_NE(mainMenu(), nullptr);
    ASSERT_EQ(session().world, room);
    ASSERT_NE(escMenu(), nullptr);
    EXPECT_FALSE(escMenu()->isOpen());
    frames(20);

    // Esc: the menu over the held picture of the paused game.
    pressKey(27);
    frames(1);
    ASSERT_TRUE(escMenu()->isOpen());
    EXPECT_TRUE(hasStillPicture());
    EXPECT_EQ(room->gameFlags & kWorldDraws, 0);
    frames(2);

    // The sound page's Cancel puts the volumes back and returns to the menu.
    SoundScreen* sound = soundScreen();
    ASSERT_NE(sound, nullptr);
    const SoundVolumes before = sound->volumes;
    escMenu()->onScreenCommand(kEscSound);
    EXPECT_FALSE(escMenu()->isOpen());
    EXPECT_TRUE(sound->isOpen());
    sound->volumes.effects = 0;
    sound->effectsMoved();
    sound->volumes.music = 0;
    sound->musicMoved();
    frames(1);
    sound->onScreenCommand(kCommandCancel);
    EXPECT_EQ(sound->volumes, before);
    EXPECT_FALSE(sound->isOpen());
    EXPECT_TRUE(escMenu()->isOpen());
    EXPECT_TRUE(hasStillPicture());

    // 911 tows the player's truck, charges the tow and goes back to the
    // game.
    TowTarget* truck = gameTowTarget();
    ASSERT_NE(truck, nullptr);
    const double cash = truck->money();
    const double cost = towCost(*truck, kMenuTowBase);
    ASSERT_GT(cash, cost);
    escMenu()->onScreenCommand(kEscTow);
    ASSERT_NE(gameTowTarget(), nullptr);
    EXPECT_DOUBLE_EQ(gameTowTarget()->money(), cash - cost);
    EXPECT_FALSE(escMenu()->isOpen());
    EXPECT_FALSE(hasStillPicture());
    EXPECT_NE(room->gameFlags & kWorldDraws, 0);
    frames(10);

    // Back to the main menu without a save: the game ends.
    pressKey(27);
    frames(1);
    ASSERT_TRUE(escMenu()->isOpen());
    escMenu()->onScreenCommand(kEscMainMenu);
    auto* exit = dynamic_cast<ExitSaveScreen*>(inGameScreen(kScreenExitSave));
    ASSERT_NE(exit, nullptr);
    EXPECT_TRUE(exit->isOpen());
    EXPECT_EQ(exit->kind, kSaveAndMainMenu);
    exit->onScreenCommand(kExitNoSave);
    EXPECT_EQ(session().world, nullptr);
    ASSERT_NE(mainMenu(), nullptr);
    EXPECT_TRUE(mainMenu()->isOpen());
    EXPECT_EQ(modes.back(), "menu");
    EXPECT_EQ(dir.read("warn.log").find("FATAL"), std::string::npos) << dir.read("warn.log");
}

}  // namespace
