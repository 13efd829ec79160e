// The entry points through which the game loads, starts and leaves the
// simulation, in this order: `loadAIWorld`, `startAI`, cycles, `shutdownAI`.
#pragma once

#include <string>

#include "ai/world/game_link.h"

// Start settings the game fills for `startAI`.
struct AiStartSettings {
    double ghostFactor = 1.0;
    const char* vehicleModelName = nullptr;
    const char* playerName = "";
    int startGateArgument = 1;
    int unused = 0;
    bool jeep = false;
};

constexpr int kStartNetworkGame = 0x1;
constexpr int kStartServer = 0x2;

// The state the start leaves for the rest of the simulation.
struct AiStartState {
    bool networkGame = false;
    bool mayLoadSavedState = true;
    double ghostFactor = 1.0;
    bool jeep = false;
    std::string vehicleModelName;
    std::string playerName;
    bool started = false;
};
AiStartState& aiStartState();

// The absolute data folder with a trailing separator, in front of which
// the loaders put their file names.
const std::string& aiDataFolder();
// The folder made absolute with one backslash appended unless it ends in
// one already.
std::string makeDataFolder(const std::string& folder);

// Installs the game's link, stores the data folder and loads the world.
int loadAIWorld(const char* folder, GameLink* link);
// `storage` is the saved game's storage to read the simulation's state from
// (unused until saved states exist); flags as kStart*; settings may be null.
void startAI(void* storage, int flags, const AiStartSettings* settings);
int shutdownAI();
