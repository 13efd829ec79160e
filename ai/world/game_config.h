// The per-world configuration of the simulation, "game.cnf" in the world
// folder: how many players of each kind the world holds and how they are
// described, where the live player starts, how many vehicles the dealers
// sell and hire out, how many presents lie in the world and which game mode
// the world runs. It is read at every start, after the reset has put every
// value at its default, and overrides what it names; the keys are compared
// without regard to case and the last occurrence of a key wins.
//
// Most values live in the simulation state (simulation_state.h) and the
// game mode in the start state (ai_life_cycle.h); the few that a new game
// keeps from the last start are here.
#pragma once

#include <cstdint>
#include <string>

#include "ai/world/data_file_reader.h"
#include "ai/world/dvector3.h"

constexpr const char* kGameConfigFile = "game.cnf";

// Values a new game's reset leaves as the last start set them.
struct KeptConfiguration {
    // The live player's truck: the model of this tech name and kind number.
    std::string liveTruckModel = "RenaultL";
    int32_t liveTruckKind = 0;
    // Where the live player is placed at the start of a new game.
    dvector3 startPosition{-2250.0, 0.0, 0.0};
    int32_t carsForHire = 0;
};
KeptConfiguration& keptConfiguration();
// The longest live truck model name kept.
constexpr size_t kLiveTruckModelLength = 127;

// Reads the world folder's "game.cnf" (one datum, a list of entries); a
// file that cannot be opened is "Cannot open" (the program ends). The three
// sale categories then want the numbers of vehicles for sale the file gave.
void loadGameConfig();
// Applies every entry of the list that is itself a list.
void readGameConfigList(const std::string& file, const SchemeRef& entries);
void readGameConfig(const DataEntry& entry);
// One element of the player types: (live N [MODEL [KIND]]), (aitruck N
// DESCRIPTIONS), (police N DESCRIPTIONS), (mafia N DESCRIPTIONS), (ghost
// X), (dealer X).
void readPlayerType(const DataEntry& type);

// After the parkings are stocked: the total of their slots, and the end of
// the program ("Too many cars for sale and for hire") when the vehicles for
// sale and for hire outnumber them.
void checkCarsForSaleAndHire();
