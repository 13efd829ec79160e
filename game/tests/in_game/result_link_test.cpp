// The result screen's default link over the game's own screens: showing a
// result closes the Esc menu with the other in-game screens (the radio and
// the talks among them), and the music comes back only when the sound
// page's music volume is audible.
#include <gtest/gtest.h>

#include "game/app/still_picture.h"
#include "game/front_end/game_screens.h"
#include "game/in_game/esc_menu.h"
#include "game/in_game/radio_screen.h"
#include "game/in_game/result_screen.h"
#include "game/in_game/sound_screen.h"
#include "game/in_game/talk_screen.h"
#include "game/in_game/wheel_screen.h"
#include "game/tests/screen_fixture.h"
#include "render/texture.h"

namespace {

class ResultLinkTest : public screens::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        registerInGameScreen(kScreenSound, makeSoundScreen);
        registerInGameScreen(kScreenWheel, makeWheelScreen);
        registerRadioScreen();
        registerInGameScreen(kScreenTalk2, makeTalkScreen);
        // The menu opens over a running game's paused picture.
        EscMenuSteps steps;
        steps.roomFrames = [] { return kEscMenuFirstFrame; };
        steps.serviceScreenShown = [] { return false; };
        installEscMenuSteps(steps);
        stillPictureState().picture = std::make_unique<Texture>(800, 600, 2);
    }
    void TearDown() override {
        destroyEscMenu();
        installEscMenuSteps({});
        stillPictureState().picture.reset();
        destroyGameScreens();
        registerInGameScreen(kScreenSound, nullptr);
        registerInGameScreen(kScreenWheel, nullptr);
        registerInGameScreen(kScreenRadio, nullptr);
        registerInGameScreen(kScreenTalk2, nullptr);
        ScreenFixture::TearDown();
    }
    ResultLink link;
};

TEST_F(ResultLinkTest, TheGamesScreensCloseTheEscMenuAmongThem) {
    createGameScreens(app->baseView, {0, 0, 799, 599});
    EscMenu* menu = buildEscMenu();
    ASSERT_NE(menu, nullptr);
    menu->open();
    inGameScreen(kScreenSound)->open();
    ASSERT_TRUE(menu->isOpen());
    link.closeGameScreens();
    EXPECT_FALSE(menu->isOpen());
    EXPECT_FALSE(inGameScreen(kScreenSound)->isOpen());
}

TEST_F(ResultLinkTest, TheRadioAndItsTalksCloseToo) {
    createGameScreens(app->baseView, {0, 0, 799, 599});
    for (int screen : {kScreenRadio, kScreenTalk2}) {
        ASSERT_NE(inGameScreen(screen), nullptr) << screen;
        inGameScreen(screen)->open();
        link.closeGameScreens();
        EXPECT_FALSE(inGameScreen(screen)->isOpen()) << screen;
    }
}

TEST_F(ResultLinkTest, TheMusicVolumeIsTheSoundPagesOne) {
    // Before a game made the sound page: the page's own default.
    EXPECT_EQ(link.musicVolume(), kVolumeDefault);
    writeIni("[EFFECTS]\nmidivol=3\n");
    createGameScreens(app->baseView, {0, 0, 799, 599});
    ASSERT_NE(soundScreen(), nullptr);
    EXPECT_EQ(link.musicVolume(), 3);
    soundScreen()->volumes.music = 80;
    EXPECT_EQ(link.musicVolume(), 80);
}

}  // namespace
