// The wiring check: the game's registry of every hook table and link
// through which a library (or a lower room of the game) asks the game, each
// entry by name (wiring_registry.h). The program checks it at its start and
// at the start of every session (single, guest, host, replay): a missing
// answer ends the start with a report that names it.
#pragma once

#include <string>
#include <vector>

#include "game/wiring/wiring_registry.h"

// The registry, built once.
const WiringRegistry& gameWiring();

// "Table.entry" or "Link" for each answer missing now, program and session
// alike, in the registry's order.
std::vector<std::string> hookTableGaps();

// Ends the program (naming each fault and missing answer) unless every
// answer of the program's start is installed.
void checkProgramWiring();

// Whether every session's start checks its answers too (the program and
// the end-to-end driver turn it on; tests that wire only part of the game
// leave it off).
void checkWiringAtEachSessionStart(bool on);
// Called when a session's player side has started: ends the program
// (naming the session kind, each fault and missing answer) unless every
// answer is installed, when the checks are on.
void checkSessionWiring(const char* session);
