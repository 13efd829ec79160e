// The start of the session's world: what every (re)start of the world room
// does before the player's side is set up. The session's registry, classes,
// hooks and start values; the player's truck on the "MTB" world or the
// simulation's start (with a saved game's storage when one is loaded); the
// hooks of the helicopters and the roadside objects chained after the
// session's; the terrain and the sea; the networked world's own start; the
// first frame of a replay.
//
// What lives in the room, the vehicles and the saved games is reached
// through `WorldStartSteps` (null entries are skipped); the simulation's
// start goes to `startAI` unless a step replaces it.
#pragma once

#include "game/session/session_tables.h"

class AnmRegistry;
struct AiStartSettings;
namespace platform {
class Storage;
}

struct WorldStartSteps {
    // The weather, wipers and pager of an earlier start forgotten.
    void (*forgetSessionObjects)() = nullptr;
    // Registers the player's truck on the "MTB" world at its place, of the
    // model the multiplayer page chose (1000 × colour variant + tech index;
    // the page installs it).
    // This station's index among the network game's stations, its player
    // number in "MTB".
    int (*networkPlayerIndex)() = nullptr;
    void (*placeMtbTruck)(const MtbPlace& place) = nullptr;
    int (*multiplayerTruckModel)() = nullptr;
    // The networked world's first-frame flag.
    void (*setFirstFrame)() = nullptr;
    // The saved game's storage of the load name ("Unable open file for
    // player.", "old version of format *.pl1" and "can not open saved game"
    // end the program) with its game streams read; closed after the start.
    const platform::Storage* (*openSavedGame)(const char* loadName) = nullptr;
    void (*closeSavedGame)() = nullptr;
    // The simulation's start (null: startAI).
    void (*startSimulation)(const platform::Storage* storage, int flags,
                            const AiStartSettings& settings) = nullptr;
    // The driver's name, and in a network game the truck model the
    // multiplayer page chose ("%s%d": tractor model and colour number),
    // which the simulation gives the driver.
    const char* (*driverName)() = nullptr;
    const char* (*networkTruckName)() = nullptr;
    void (*buildRoadMap)() = nullptr;
    // The helicopter hooks (and, for a single game that is not replayed,
    // the helicopters), then the roadside objects' hooks.
    void (*installCopterHooks)(bool createCopters) = nullptr;
    void (*installRoadsideHooks)() = nullptr;
    // The terrain's generators and files and the sea ("MTR\" in a network
    // game).
    void (*startLandscape)(bool networkGame) = nullptr;
    void (*startNetworkWorld)() = nullptr;
    // A replay's first frame: the frame count from the file's trailer, the
    // file rewound, the first frame played.
    void (*startReplay)() = nullptr;
};
void installWorldStartSteps(const WorldStartSteps& steps);
WorldStartSteps& worldStartSteps();

// The player's kind at the simulation's start: 0 single game, 3 host, 1
// guest (the start flags: network game 0x1, server 0x2).
int simulationStartFlags(int networkRole);

// What the session keeps of [EFFECTS] for the player's truck: whether it
// drives itself (`live_absent`) and the road view switch (`roadview`).
struct TruckSwitches {
    bool selfDriving = false;
    bool roadView = false;
};
TruckSwitches& truckSwitches();

// One start of the world room.
void startGameWorld(AnmRegistry& registry);
