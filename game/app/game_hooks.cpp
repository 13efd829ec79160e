/*
 * Reads and replaces the hook table kept in the shared game state.
 */
#include "game/app/game_hooks.h"

#include "game/app/game_state.h"

GameHooks& gameHooks() {
    return gameState().hooks;
}

void installGameHooks(const GameHooks& hooks) {
    gameState().hooks = hooks;
}
