/*
 * Reads or replaces as a whole the hook table inside GameState.
 */
#include "game/game_hooks.h"

#include "game/game_state.h"

GameHooks& gameHooks() {
    return gameState().hooks;
}

void installGameHooks(const GameHooks& hooks) {
    gameState().hooks = hooks;
}
