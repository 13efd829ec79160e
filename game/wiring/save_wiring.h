// The running session's side of saved games and recordings: what a save
// takes from the world (the weather clock, the player's truck, the wipers,
// the event dispatcher's two values), the check of the simulation's stream
// before a load, the quick save of the action monitor, the preview a
// recording writes on its third frame, the replay panel over a replayed
// game, and the driver's logo and photo given to the new human player.
#pragma once

#include <array>

#include "game/saves/saved_game.h"

class GameWorld;
class ReplayControlScreen;
struct AiStartSettings;
namespace platform {
class Storage;
}

// Fills the entries of `savedGameLink()`, the replay panel's steps and the
// world start's simulation step that nobody installed.
void installSaveWiring();

// The weather clock's hour, its angle in turns and the weather value of
// the running world; the defaults without a weather object.
SavedEnvironment sessionEnvironment();
// The five "stat" values: 1 when the player's truck changes gears by
// itself, its headlight mode, the wipers' state (0 without wipers), the
// event dispatcher's two values (the race's last check point and laps).
std::array<int, kStatWritten> sessionPlayerValues();

// Accepts a simulation stream that parses whole and was saved for the
// single game's road files as they stand now (loaded or not).
bool simulationStreamSound(std::span<const uint8_t> bytes);

// The replay panel over a replayed game: made, listed and opened when a
// replay loads (null otherwise), and dropped when the game is left.
ReplayControlScreen* openReplayPanel(GameWorld& room);
ReplayControlScreen* replayPanel();
void closeReplayPanel();

// The simulation's start, then (a new game, no saved state) the driver's
// logo and photo + 1 given to this station's human player.
void startSimulationWithDriver(const platform::Storage* storage, int flags, const AiStartSettings& settings);
