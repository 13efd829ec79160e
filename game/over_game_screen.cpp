// Opening and leaving a screen over the paused game.
#include "game/over_game_screen.h"

#include "game/game_app.h"
#include "game/game_screen.h"
#include "game/still_picture.h"
#include "viewer/input_state.h"

void openOverGame(GameScreen& screen) {
    ensureStillPicture();
    clearInputState(inputState);
    saveCursorPos();
    notifyMenuOverGame(0);
    screen.GameScreen::activate();
}
