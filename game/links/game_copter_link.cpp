// The police helicopters' questions to the game.
#include "game/links/game_copter_link.h"

#include "game/app/truck_settings.h"
#include "game/hud/hud_link.h"
#include "game/in_game/sound_screen.h"
#include "game/world/game_world.h"
#include "viewer/viewer.h"

// Answers the helicopters from the game's live objects at the moment of asking, and copes with a
// missing viewer, room or sound screen.
bool GameCopterLink::helicoptersOn() {
    return truckSettings().helicopters != 0;
}

_Vehicle* GameCopterLink::playerVehicle() {
    return theViewer ? theViewer->liveVehicle() : nullptr;
}

double GameCopterLink::worldTime() {
    const GameWorld* room = gameWorld();
    return room ? room->totalTime : 0.0;
}

double GameCopterLink::hourOfDay() {
    return weatherHourOfDay();
}

int GameCopterLink::effectsVolumePercent() {
    const SoundScreen* screen = soundScreen();
    // Zero is a real slider value, so a missing screen answers -1 to stay distinct from silence.
    return screen ? screen->volumes.effects : -1;
}

void GameCopterLink::policeEvent(int event) {
    ::policeEvent(event);
}
