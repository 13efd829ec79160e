/*
 * Keeps the one game state, whose destruction needs Mask and Texture complete.
 */
#include "game/app/game_state.h"

#include "render/mask.h"
#include "render/texture.h"

GameState& gameState() {
    static GameState state;
    return state;
}

void resetGameState() {
    gameState() = GameState{};
}
