// What the pager says when a game is saved, loaded or started again: the
// session's start, the in-game pages and the quick-save key say the same.
#pragma once

#include <string>

// The pager's answer to a game saved under `name`.
std::string savedGameAnswer(const std::string& name);
// The pager's answer to a game loaded from the saved game `name`.
std::string loadedGameAnswer(const std::string& name);
// The pager's answer to a restart: the game starts again from the saved
// game `loadName`, or as a new game when it is empty.
std::string restartAnswer(const std::string& loadName);
