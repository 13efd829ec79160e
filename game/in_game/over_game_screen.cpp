// Opening and leaving a screen over the paused game.
#include "game/in_game/over_game_screen.h"

#include "game/app/force_slots.h"
#include "game/app/still_picture.h"
#include "game/front_end/game_screen.h"
#include "viewer/input_state.h"

void openOverGame(GameScreen& screen) {
    ensureStillPicture();
    clearInputState(inputState);
    saveCursorPos();
    notifyMenuOverGame(0);
    screen.GameScreen::activate();
}
