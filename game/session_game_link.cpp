// The game's side of the simulation's link.
#include "game/session_game_link.h"

#include "effects/weather.h"
#include "engine/anm_registry.h"
#include "engine/world/system_view.h"
#include "game/game_session.h"
#include "game/message_banner.h"
#include "game/pager.h"
#include "game/road_map.h"
#include "game/session_links.h"
#include "game/texture_memory.h"
#include "game/world_objects.h"
#include "render/node.h"
#include "render/world_module.h"

// Reads 0.0 while no world is set, so the value alone does not tell whether there is a world.
double SessionGameLink::roomClock() {
    return world ? world->totalTime : 0.0;
}

// Null while no world is set, so callers have to check the pointer before using it.
TaskManager* SessionGameLink::roomTaskManager() {
    return world ? &world->tasks() : nullptr;
}

// A missing world, name, module or node makes this a silent no-op. The index is handed on as it
// came, without a range check.
void SessionGameLink::setModuleSwitch(const char* moduleName, const char* switchName, int index) {
    if (!world || !moduleName || !switchName) return;
    qvModule* module = world->findModule(moduleName);
    if (!module) return;
    qvNode* key = module->findNode(switchName);
    if (key) setSwitchIndex(key, index);
}

// The leading :: picks the free function of the same name; without it this method would call
// itself without end. The other forwarding methods here need it for the same reason.
void SessionGameLink::advanceLoadingScreen() {
    ::advanceLoadingScreen();
}

bool SessionGameLink::usesFullTextures() {
    return ::usesFullTextures(session().texture.textureState) != 0;
}

void SessionGameLink::pagerPrint(const char* text) {
    ::pagerPrint(text);
}

void SessionGameLink::showScreenMessage(int type, const char* text, int a, int b) {
    ::showScreenMessage(type, text, a, b);
}

void SessionGameLink::showEventBanner(int bannerId, double amount, const char* text) {
    ::showEventBanner(bannerId, amount, text);
}

// The player id is dropped: the markers are chosen by the key alone.
void SessionGameLink::markMapMarkers(PlayerId, int key) {
    ::markMapMarkers(key);
}

PlayerId SessionGameLink::currentPlayerId() {
    return ::currentPlayerId();
}

// Without weather the answer is -1.0, which cannot be mistaken for midnight at 0.0.
double SessionGameLink::timeOfDay() {
    const weatherandtime* weather = currentWeather();
    return weather ? weather->hour : -1.0;
}

// Without weather the level is 1.0, so a caller that multiplies by it changes nothing.
double SessionGameLink::lightLevel() {
    const weatherandtime* weather = currentWeather();
    return weather ? weather->sceneLight : 1.0;
}

void SessionGameLink::resetBenzoObject(int serviceObject) {
    ::resetBenzoObject(serviceObject);
}

void SessionGameLink::setPinObjectState(int number, int state) {
    ::setPinObjectState(number, state);
}

void SessionGameLink::setMineObjectState(int number, int state) {
    ::setMineObjectState(number, state);
}

// Both the state and the object's loaded member must agree; an unknown id or a world without a
// registry counts as no.
bool SessionGameLink::anmObjHasPhys(int anmId) {
    if (!world) return false;
    AnmRegistry* registry = world->anmRegistry();
    const AnmObject* object = registry ? registry->getObject(anmId) : nullptr;
    return object && object->state == AnmObject::kLoaded && object->loaded;
}

SessionGameLink& sessionGameLink() {
    static SessionGameLink link;
    return link;
}
