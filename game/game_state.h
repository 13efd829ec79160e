// The game's process-wide state in one object: the settings, the installed
// hooks, the typed codes, the station names and the still picture. Tests
// rebuild it between cases.
#pragma once

#include "game/cheat_codes.h"
#include "game/game_hooks.h"
#include "game/station_names.h"
#include "game/still_picture.h"
#include "game/truck_settings.h"

struct GameState {
    TruckSettings settings;
    GameHooks hooks;
    CheatState cheats;
    StationTable stations;
    StillPictureState still;
};

GameState& gameState();
// Everything back to the state of a new process.
void resetGameState();
