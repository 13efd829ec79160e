// The entry points through which the game loads, starts and leaves the
// simulation, in this order: `loadAIWorld`, `startAI`, cycles, `shutdownAI`.
//
// Loading a world empties the world tables and builds the road network
// here; the steps that read the data files, the saved state and the business
// rules belong to their own units, which install them as `LifeCycleHooks`;
// a step without a hook is skipped.
#pragma once

#include <cstddef>
#include <string>

#include "ai/world/game_link.h"

namespace platform {
class Storage;
}

// Start settings the game fills for `startAI`.
struct AiStartSettings {
    double ghostFactor = 1.0;
    const char* vehicleModelName = nullptr;
    const char* playerName = "";
    int startGateArgument = 1;
    int unused = 0;
    bool jeep = false;
    // Whether players other than the live one are created.
    bool createOtherPlayers = true;
};

constexpr int kStartNetworkGame = 0x1;
constexpr int kStartServer = 0x2;

// The state the start leaves for the rest of the simulation.
struct AiStartState {
    bool networkGame = false;
    bool mayLoadSavedState = true;
    double ghostFactor = 1.0;
    bool jeep = false;
    // 0 the regular game, 1 races, 2 trials; set by the game configuration.
    int gameMode = 0;
    std::string vehicleModelName;
    std::string playerName;
    bool createOtherPlayers = true;
    bool started = false;
};
AiStartState& aiStartState();

struct LifeCycleHooks {
    // Loading a world, after the road network: messages, vehicle texts,
    // names, merchandise, resources, entity vehicles and trash boxes, model
    // identifiers and capacity limits.
    void (*loadDataTables)() = nullptr;

    // Starting a game.
    // The game configuration and module descriptions with everything built
    // from them: towns, parkings, services, distances, stock.
    void (*readGameSetup)() = nullptr;
    void (*setRaceStartGate)(int raceNumber) = nullptr;
    void (*shuffleEntityModels)() = nullptr;
    void (*buildStationList)() = nullptr;
    // A saved game's state read from its storage and applied to the world
    // (in place of the new game's population). The one hook a start with a
    // storage cannot go without: a start that finds none ends the program.
    void (*loadSavedState)(const platform::Storage& storage) = nullptr;
    // After a saved state was read: the driving code's start flag cleared
    // and the players' rooms reset without messages.
    void (*resumeLoadedPlayers)() = nullptr;
    // A new game: the initial population, then the presents.
    void (*populateWorld)() = nullptr;
    void (*placeStartPresents)() = nullptr;
    void (*markRaceAssembled)() = nullptr;
    // The order and race timers: `draw` is 600 to 1199 s.
    void (*setStartTimers)(int draw, bool storageGiven) = nullptr;
    void (*updatePlayerRooms)() = nullptr;
    // Top rating, identities in use, waiting sellers counted again (for a
    // loaded game) and the start flags of players that are not waiting.
    void (*settlePlayers)(bool storageGiven) = nullptr;
    // Once the game has started (network messages held back until then
    // are applied) and once it has ended.
    void (*gameStarted)() = nullptr;
    void (*gameEnded)() = nullptr;
};
void installLifeCycleHooks(const LifeCycleHooks& hooks);
const LifeCycleHooks& lifeCycleHooks();

// The absolute data folder with a trailing backslash, in front of which
// the loaders put their file names.
const std::string& aiDataFolder();
// The folder made absolute with one backslash appended unless it ends in
// one already.
std::string makeDataFolder(const std::string& folder);

// Installs the game's link and the interpreter's error hook, stores the
// data folder, empties the world tables and loads the world: the road
// network with its numbers, name indexes and road names (a world without
// nodes or roads ends the program), empty route tables, the rooms' road
// lists and the index of the curves, then the data tables. Always 0.
int loadAIWorld(const char* folder, GameLink* link);
// `storage` is the saved game's storage to read the simulation's state from
// (saved_state.h) or null; flags as kStart*; settings may be null.
void startAI(const platform::Storage* storage, int flags, const AiStartSettings* settings);
// Ends the game: the simulation reset, its tasks deleted, the world
// tables emptied. Always 0.
int shutdownAI();
