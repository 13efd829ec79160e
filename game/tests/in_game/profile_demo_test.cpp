// The driver's way through profiles and saves, headless: a driver typed on
// the driver page gets a profile; a game saved from the in-game save screen
// appears on the single game page with its 72 by 54 preview and date; and
// loading it gives the world start the saved hour and weather.
#include <gtest/gtest.h>

#include "engine/anm_registry.h"
#include "engine/list_box.h"
#include "game/app/game_options.h"
#include "game/front_end/driver_screen.h"
#include "game/front_end/game_screens.h"
#include "game/front_end/main_menu_screen.h"
#include "game/front_end/single_game_screen.h"
#include "game/in_game/save_screens.h"
#include "game/saves/driver_profile.h"
#include "game/saves/saved_game.h"
#include "game/session/game_session.h"
#include "game/session/saved_game_start.h"
#include "game/tests/screen_fixture.h"
#include "platform/fs.h"
#include "platform/storage.h"
#include "render/palette.h"

namespace {

// The running game the save takes its values from.
struct RunningGame {
    AnmRegistry registry;
    Palette palette;
    std::vector<uint8_t> still;  // 640 by 480, 5-6-5
    std::string started;
};
RunningGame* running = nullptr;

class ProfileDemo : public screens::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        gameOptions() = GameOptions{};
        resetSession();
        running = &game;
        for (int i = 0; i < 256; ++i) game.palette.setEntry(i, i, 255 - i, (i * 7) % 256);
        game.still.resize(640 * 480 * 2);
        for (size_t i = 0; i < game.still.size(); i += 2) {
            const size_t pixel = i / 2;
            const uint16_t p = static_cast<uint16_t>(((pixel % 640) / 20) << 11 | ((pixel / 640) / 8) << 5);
            game.still[i] = static_cast<uint8_t>(p);
            game.still[i + 1] = static_cast<uint8_t>(p >> 8);
        }
        game.registry.addClass(300);
        game.registry.createObject(300002, "ab");
        game.registry.setObjectData(300002, "ab", 4, "\x09\x08\x07\x06");

        SavedGameLink link;
        link.saveSimulation = [](platform::Storage& s) {
            const uint8_t xai[] = {'s', 'i', 'm'};
            return s.writeStream(kSimulationStream, xai) == platform::kStorageOk;
        };
        link.environment = [] { return SavedEnvironment{19.5, 0.625, 0.3}; };
        link.playerValues = [] { return std::array<int, 5>{1, 2, 0, 4, 5}; };
        link.registry = [] { return &running->registry; };
        link.palette = [] { return static_cast<const Palette*>(&running->palette); };
        link.previewSource = [](int flag, PreviewSource& s) {
            if (flag != 1) return false;
            s = {running->still.data(), 640, 480, 1280, 2};
            return true;
        };
        installSavedGameLink(link);
        FrontEndHooks h;
        h.startGame = [](const char* name, int) { running->started = name ? name : ""; };
        installFrontEndHooks(h);
        InGameScreenSteps steps;
        steps.resumeWorld = [] {};
        installInGameScreenSteps(steps);
        registerFrontEndPage(kPageDriver, makeDriverScreen);
        registerFrontEndPage(kPageSingleGame, makeSingleGameScreen);
        registerSaveScreens();
    }
    void TearDown() override {
        destroyGameScreens();
        for (int s : {kScreenSave, kScreenLoad, kScreenExitSave}) registerInGameScreen(s, nullptr);
        registerFrontEndPage(kPageDriver, nullptr);
        registerFrontEndPage(kPageSingleGame, nullptr);
        installInGameScreenSteps({});
        installSavedGameLink({});
        closeSavedGameForStart();
        currentDriverName().clear();
        ScreenFixture::TearDown();
        running = nullptr;
    }
    RunningGame game;
};

TEST_F(ProfileDemo, TypedDriverSavedGamePreviewAndLoad) {
    auto* menu = new MainMenuScreen(app->baseView, {0, 0, 799, 599});
    app->registerView(menu);
    auto* driver = static_cast<DriverScreen*>(menu->page(kPageDriver));
    auto* single = static_cast<SingleGameScreen*>(menu->page(kPageSingleGame));

    // The driver page: a name typed, then the single game page chosen.
    menu->onScreenCommand(kMenuDriver);
    std::snprintf(driver->nameBuffer, sizeof driver->nameBuffer, " Marta ");
    menu->onScreenCommand(kMenuSingle);
    ASSERT_TRUE(platform::fileExists("./Marta.pl1"));
    EXPECT_EQ(currentDriverName(), "Marta");
    EXPECT_EQ(single->games()->count(), 0);

    // In the game: the save screen over the paused game.
    createGameScreens(app->baseView, {0, 0, 799, 599});
    auto* save = static_cast<SaveScreen*>(inGameScreen(kScreenSave));
    openSaveScreen(kSaveAndResume);
    std::snprintf(save->name, sizeof save->name, "Evening run");
    save->onScreenCommand(kSaveButton);
    ASSERT_FALSE(save->isOpen());

    // Back on the single game page: the game with its preview and date.
    menu->onScreenCommand(kMenuSingle);
    ASSERT_EQ(single->games()->count(), 1);
    EXPECT_STREQ(single->games()->selectedText(), "Evening run");
    single->execute();
    const SavePicture* preview = single->preview().shown();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->width, 72);
    EXPECT_EQ(preview->height, 54);
    ASSERT_EQ(preview->pixels.size(), 72u * 54u);
    EXPECT_NE(preview->pixels.front(), preview->pixels.back());  // a gradient, not one colour
    char date[16];
    std::snprintf(date, sizeof date, "%02d-%02d %02d:%02d", preview->day, preview->month, preview->hour,
                  preview->minute);
    EXPECT_EQ(single->preview().date(), date);
    EXPECT_GE(preview->day, 1);

    // Load: the session starts the world with the saved time and weather.
    single->onScreenCommand(kSingleLoad);
    EXPECT_EQ(game.started, "Evening run");
    running->registry.reset();
    installSavedGameLink({});
    savedGameLink().registry = [] { return &running->registry; };
    running->registry.addClass(300);
    ASSERT_NE(openSavedGameForStart(game.started.c_str()), nullptr);
    EXPECT_EQ(session().startHour, 19.5);
    EXPECT_EQ(session().weatherPhase, 0.625);
    EXPECT_EQ(session().weatherValue, static_cast<double>(0.3f));
    EXPECT_EQ(session().stat[3], 4);
    ASSERT_NE(running->registry.getObject(300002), nullptr);
    EXPECT_EQ(running->registry.getObject(300002)->data, std::vector<uint8_t>({9, 8, 7, 6}));
}

}  // namespace
