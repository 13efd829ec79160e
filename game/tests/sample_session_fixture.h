// A new single game on the sample world, headless: the game application
// starts twice (the first start of a new installation writes the tech
// cache the world's entry needs), the main menu starts the game, and the
// test drives frames and keys. Movies and display switches are recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ai/world/ai_life_cycle.h"
#include "ai/world/game_link.h"
#include "engine/main_wnd.h"
#include "engine/name_table.h"
#include "engine/warning_log.h"
#include "game/app/game_hooks.h"
#include "game/app/game_state.h"
#include "game/front_end/front_end_hooks.h"
#include "game/front_end/game_screens.h"
#include "game/front_end/main_menu_screen.h"
#include "game/in_game/save_screens.h"
#include "game/in_game/sound_screen.h"
#include "game/in_game/wheel_screen.h"
#include "game/session/game_session.h"
#include "game/wiring/front_end.h"
#include "game/wiring/game_app.h"
#include "game/wiring/session_wiring.h"
#include "game/world/game_world.h"
#include "platform/fs.h"
#include "platform/profile.h"
#include "platform/window_messages.h"
#include "render/engine_install.h"
#include "testkit/sample_world.h"
#include "testkit/temp_dir.h"

namespace sample_session {

inline std::vector<std::string>& movies() {
    static std::vector<std::string> list;
    return list;
}

inline std::vector<std::string>& modes() {
    static std::vector<std::string> list;
    return list;
}

constexpr uint64_t kMegabyte = 1024 * 1024;

class SampleSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        installRenderInEngine();
        setWarningLogName("warn.log");
        resetGameState();
        resetSession();
        movies().clear();
        modes().clear();
        ASSERT_TRUE(testkit::writeSampleWorld(dir.path(), liveTruck()));
        // No 3-D device under the dummy video driver: the software path.
        std::string settings = dir.read("truck.ini");
        settings.replace(settings.find("d3d=on"), 6, "d3d=off");
        dir.write("truck.ini", settings);
        platform::noteFileSystemChange();
        platform::profileFlushCache();
        clearInputEvents();
        platform::clearQuitMessage();
        // The machine's figures of a capable card, and the movie player and
        // the display switches as a record: the movie's end begins the game.
        SessionSteps steps;
        steps.videoMemory = [] { return VideoMemory{64 * kMegabyte, 64 * kMegabyte, true}; };
        steps.physicalMemory = [] { return uint64_t{256} * kMegabyte; };
        steps.playMovie = [](const char* name, int mode) {
            movies().push_back(name);
            if (mode == kNewGameMovieMode) beginNewGame(0);
        };
        steps.setDisplayMode = [](int width, int height, int depth) {
            modes().push_back(std::to_string(width) + "x" + std::to_string(height) + "/" +
                              std::to_string(depth));
        };
        // The front end's display comes back as a record too (the dummy
        // video driver offers no 3-D device for the menu's mode).
        steps.restoreFrontEndDisplay = [] {
            modes().push_back("menu");
            return kFrontEndTextureDepth;
        };
        installSessionSteps(steps);
    }
    // The truck the new game's driver starts in (the world's default
    // unless a test names another).
    virtual testkit::SimWorldLiveTruck liveTruck() const { return {}; }
    void TearDown() override {
        // A test that stopped inside a game leaves it before the room goes.
        if (app && app->world() && session().world) {
            app->world()->close();
            leaveGame();
        }
        app.reset();
        uninstallSessionWiring();
        shutdownAI();
        installGameLink(nullptr);
        NameTable::clear();
        platform::clearQuitMessage();
        resetSession();
        resetGameState();
    }
    // A line added to [EFFECTS] of the game's settings before the start.
    void setEffectsSetting(const std::string& line) {
        std::string settings = dir.read("truck.ini");
        const size_t at = settings.find("[EFFECTS]");
        if (at == std::string::npos)
            settings += "\n[EFFECTS]\n" + line + "\n";
        else
            settings.insert(settings.find('\n', at) + 1, line + "\n");
        dir.write("truck.ini", settings);
        platform::profileFlushCache();
    }
    // The application with its main menu (without the graphics page's
    // accelerator probe) and the in-game screens `registerScreens` adds,
    // then the new single game the main menu starts.
    void startNewGame(void (*registerScreens)() = nullptr) {
        ASSERT_NO_FATAL_FAILURE(startApplication(registerScreens));
        frontEndHooks().startGame(nullptr, 1);
        ASSERT_EQ(session().world, app->world());
    }
    // The application at its main menu.
    void startApplication(void (*registerScreens)() = nullptr) {
        for (int start = 0; start < 2; ++start) {
            app.reset();
            NameTable::clear();
            resetGameState();
            gameHooks().createMainMenu = createFrontEnd;
            registerSaveScreens();
            registerInGameScreen(kScreenSound, makeSoundScreen);
            registerInGameScreen(kScreenWheel, makeWheelScreen);
            if (registerScreens) registerScreens();
            app = std::make_unique<GameApp>();
            ASSERT_EQ(app->InitInstance(), 1) << dir.read("warn.log");
            platform::pumpMessages();
        }
        ASSERT_NE(app->world(), nullptr);
        ASSERT_NE(mainMenu(), nullptr);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            platform::pumpMessages();
            app->OnIdle(i);
        }
    }
    std::string warnings() { return dir.read("warn.log"); }

    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    std::unique_ptr<GameApp> app;
};

inline void pressKey(int key) {
    InputEvent e;
    e.message = static_cast<uint16_t>(platform::kWmKeyDown);
    e.key = static_cast<uint16_t>(key);
    putInputEvent(e);
}

}  // namespace sample_session
