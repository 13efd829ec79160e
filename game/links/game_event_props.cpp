// The world events' services for the props: the speed cameras' flashes,
// the mines and the petrol stations, each by its object id while loaded.
#include "game/app/cheat_codes.h"
#include "game/links/game_event_services.h"
#include "game/session/prop_records.h"
#include "game/session/session_links.h"
#include "game/session/world_objects.h"
#include "game/world/game_world.h"
#include "game/world/prop_events.h"

namespace {

SessionProp* loadedOfKind(int objectId, int kind) {
    SessionProp* prop = loadedProp(objectId);
    return prop && prop->kind() == kind ? prop : nullptr;
}

}  // namespace

bool GameEventServices::speedCamera(int objectId, bool& disabled, bool& flashing) {
    SessionProp* radar = loadedOfKind(objectId, kClassRadar);
    // A radar keeps no switch that turns it off: it is never disabled.
    disabled = false;
    flashing = radar && radar->state() != 0;
    return radar != nullptr;
}

void GameEventServices::flashSpeedCamera(int objectId) {
    SessionProp* radar = loadedOfKind(objectId, kClassRadar);
    if (!radar) return;
    radar->setState(1);
    activateProp(objectId);
}

void GameEventServices::recordObjectState(int message, int objectId, int state) {
    sendGameState(gameWorld(), message, encodeObjectState(objectId, state));
}

bool GameEventServices::minesOff() {
    return cheatSwitches().minesOff != 0;
}

bool GameEventServices::mine(int objectId, bool& armed, int& state) {
    SessionProp* mine = loadedOfKind(objectId, kClassMine);
    // A mine whose explosion has run to its end is spent.
    armed = mine && !mine->stopped();
    state = mine ? mine->state() : 0;
    return mine != nullptr;
}

void GameEventServices::setMineState(int objectId, int state) {
    if (SessionProp* mine = loadedOfKind(objectId, kClassMine)) mine->setState(state);
}

void GameEventServices::activateMine(int objectId) {
    activateProp(objectId);
}

void GameEventServices::mineExplosion(int objectId) {
    explodeMine(objectId);
}

int GameEventServices::pumpState(int objectId) {
    SessionProp* station = loadedOfKind(objectId, kClassPetrol);
    return station ? station->state() : -1;
}

void GameEventServices::startPumpBlast(int objectId, int pump) {
    startPetrolBlast(objectId, pump);
}
