// The game's process-wide state in one object: the settings, the installed
// hooks, the typed codes, the station names, the still picture and the
// vehicle sound set. Tests rebuild it between cases.
#pragma once

#include "game/app/cheat_codes.h"
#include "game/app/game_hooks.h"
#include "game/app/station_names.h"
#include "game/app/still_picture.h"
#include "game/app/truck_settings.h"
#include "game/app/vehicle_sound_set.h"

struct GameState {
    TruckSettings settings;
    GameHooks hooks;
    CheatState cheats;
    StationTable stations;
    StillPictureState still;
    PanelSwitches panels;
    VehicleSoundSet sounds;
};

GameState& gameState();
// Everything back to the state of a new process.
void resetGameState();
