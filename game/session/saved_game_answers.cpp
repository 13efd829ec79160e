/*
 * Builds the pager's texts around a saved game's name; only the restart treats an empty name as a
 * case of its own.
 */
#include "game/session/saved_game_answers.h"

std::string savedGameAnswer(const std::string& name) {
    return "Game saved as " + name;
}

std::string loadedGameAnswer(const std::string& name) {
    return "Game loaded from " + name;
}

std::string restartAnswer(const std::string& loadName) {
    return loadName.empty() ? "Started again as a new game" : "Started again from " + loadName;
}
