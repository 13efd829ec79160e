// The game's side of the simulation's link.
#include "game/links/session_game_link.h"

#include "effects/weather.h"
#include "engine/anm_registry.h"
#include "engine/world/system_view.h"
#include "game/app/texture_memory.h"
#include "game/hud/message_banner.h"
#include "game/hud/pager.h"
#include "game/hud/road_map.h"
#include "game/session/game_session.h"
#include "game/session/session_links.h"
#include "game/session/world_objects.h"
#include "game/world/world_event_dispatch.h"
#include "render/node.h"
#include "render/world_module.h"
#include "vehicles/helicopters/copter_fleet.h"
#include "vehicles/placement/anm_obj_queries.h"
#include "vehicles/placement/world_events.h"
#include "vehicles/traffic/traffic_scan.h"

double SessionGameLink::roomClock() {
    return world ? world->totalTime : 0.0;
}

TaskManager* SessionGameLink::roomTaskManager() {
    return world ? &world->tasks() : nullptr;
}

// The switch node is looked up inside the named module only. A missing room, name, module or node
// ends the call silently, so the caller cannot tell that nothing was switched.
void SessionGameLink::setModuleSwitch(const char* moduleName, const char* switchName, int index) {
    if (!world || !moduleName || !switchName) return;
    qvModule* module = world->findModule(moduleName);
    if (!module) return;
    qvNode* key = module->findNode(switchName);
    if (key) setSwitchIndex(key, index);
}

// The leading :: here and in the forwarders below selects the free function. Without it the name
// would resolve to this member, which would hide the free function.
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

// The player is ignored: the key alone goes on to the map.
void SessionGameLink::markMapMarkers(PlayerId, int key) {
    ::markMapMarkers(key);
}

PlayerId SessionGameLink::currentPlayerId() {
    return ::currentPlayerId();
}

// Without weather the answer is -1, which no hour of the day can be, so it stays distinct from
// midnight at 0.
double SessionGameLink::timeOfDay() {
    const weatherandtime* weather = currentWeather();
    return weather ? weather->hour : -1.0;
}

// Without weather the level is 1.0 rather than 0, so a missing weather does not read as darkness.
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

// Read from the room at each call and never cached, so a change of `world` takes effect at the
// next query. Null covers a missing room as well as a room without a registry, and the methods
// below give their fallback answer for both.
AnmRegistry* SessionGameLink::registry() const {
    return world ? world->anmRegistry() : nullptr;
}

bool SessionGameLink::anmObjHasPhys(int anmId) {
    const AnmRegistry* r = registry();
    return r && ::anmObjHasPhys(*r, anmId) != 0;
}

// Without a registry this does nothing, and the caller gets no sign of it.
void SessionGameLink::unloadAnmObj(int anmId) {
    if (AnmRegistry* r = registry()) ::unloadAnmObj(*r, anmId);
}

void SessionGameLink::loadAnmObj(int anmId) {
    if (AnmRegistry* r = registry()) ::loadAnmObj(*r, anmId);
}

bool SessionGameLink::anmObjCanLoad(int anmId) {
    const AnmRegistry* r = registry();
    // Without a world there is no budget to run out of.
    return r ? ::anmObjCanLoad(*r, anmId) != 0 : true;
}

bool SessionGameLink::anmObjModuleFlag(int anmId) {
    const AnmRegistry* r = registry();
    return r && ::anmObjModuleFlag(*r, anmId) != 0;
}

double SessionGameLink::getAnmObjDamage(int anmId) {
    const AnmRegistry* r = registry();
    return r ? ::getAnmObjDamage(*r, anmId) : 0.0;
}

// The fallback is -1 rather than the 0 that getAnmObjDamage gives, so a missing registry does not
// read as an advised speed of zero.
double SessionGameLink::getVehicleAdvisedSpeed(int anmId) {
    const AnmRegistry* r = registry();
    return r ? ::getVehicleAdvisedSpeed(*r, anmId) : -1.0;
}

// The id is set to -1 before the fleet is asked, so the caller never sees its own old value there.
// The position gets no such default.
int SessionGameLink::getHelicopterPos(int i, float position[3], int& anmId) {
    anmId = -1;
    return ::getHelicopterPos(i, position, anmId);
}

int SessionGameLink::helicopterCount() {
    // The fleet counts -1 while no game has made it.
    const int count = ::helicopterCount();
    // A count of -1 becomes 0, so a loop up to the count runs no times; 3 stays 3.
    return count > 0 ? count : 0;
}

int SessionGameLink::onWorldEvent(PlayerId player, int kind, void* data) {
    return ::onWorldEvent(player, kind, data);
}

void SessionGameLink::updatePlayerCargoMass() {
    ::updatePlayerCargoMass();
}

void SessionGameLink::onPresentEvent(PresentId present, int kind) {
    ::onPresentEvent(present, kind);
}

// The link is built at the first call, and every later call returns the same object. Its `world`
// starts null, so until a room is set the room queries give their fallback answers.
SessionGameLink& sessionGameLink() {
    static SessionGameLink link;
    return link;
}
