// The in-game menu in a new single game on the sample world, headless: Esc
// opens the menu over the still picture of the paused game, the sound
// page's Cancel restores the volumes, 911 returns to the game, and "back
// to the main menu" without a save ends the game and shows the main menu.
#include <gtest/gtest.h>

#include <string>

#include "game/app/still_picture.h"
#include "game/front_end/game_screens.h"
#include "game/front_end/main_menu_screen.h"
#include "game/in_game/esc_menu.h"
#include "game/in_game/save_screens.h"
#include "game/in_game/sound_screen.h"
#include "game/in_game/tow_service.h"
#include "game/tests/sample_session_fixture.h"
#include "game/world/game_world.h"

namespace {

using sample_session::pressKey;

class EscMenuDemoTest : public sample_session::SampleSessionTest {};

TEST_F(EscMenuDemoTest, EscMenuSoundPageTowAndBackToTheMainMenu) {
    ASSERT_NO_FATAL_FAILURE(startNewGame());
    GameWorld* room = app->world();
    ASSERT_NE(mainMenu(), nullptr);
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
    EXPECT_EQ(sample_session::modes().back(), "menu");
    EXPECT_EQ(warnings().find("FATAL"), std::string::npos) << warnings();
}

}  // namespace
