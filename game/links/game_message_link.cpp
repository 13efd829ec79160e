// The game-state messages over the running game.
#include "game/links/game_message_link.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "effects/weather.h"
#include "effects/weather_blend.h"
#include "engine/anm_registry.h"
#include "engine/world/module_pump.h"
#include "game/app/game_hooks.h"
#include "game/app/game_options.h"
#include "game/app/replayed_value.h"
#include "game/app/station_names.h"
#include "game/hud/pager.h"
#include "game/links/session_game_link.h"
#include "game/links/viewer_wiring.h"
#include "game/network/game_message_codec.h"
#include "game/network/session_stations.h"
#include "game/session/session_links.h"
#include "game/session/wiper_control.h"
#include "game/world/event_state.h"
#include "game/world/game_world.h"
#include "game/world/prop_events.h"
#include "game/world/vehicle_wiring.h"
#include "net/net_station.h"
#include "net/network_gate.h"
#include "vehicles/placement/world_events.h"
#include "vehicles/vehicle/vehicle.h"
#include "viewer/rear_mirror.h"
#include "viewer/tvcamera_monitor.h"
#include "viewer/viewer.h"

namespace {

// setClock hands both lengths to the weather with each new clock: the hour runs within 24, the
// phase within 1.
constexpr double kDayLength = 24.0;
constexpr double kWeatherPeriod = 1.0;

// Follows the id from the world to its registry, then to the object and what it has loaded. Null
// therefore covers no world, an unknown id, an object whose model is not loaded yet, and a loaded
// object that is no vehicle.
_Vehicle* loadedVehicle(int vehicleId) {
    GameWorld* world = gameWorld();
    AnmRegistry* registry = world ? world->anmRegistry() : nullptr;
    AnmObject* object = registry ? registry->getObject(vehicleId) : nullptr;
    return object ? findVehicle(object->loaded) : nullptr;
}

// Null when there is no world or the world has no station, so callers must test it before asking
// about players.
NetGate* sessionGate() {
    GameWorld* world = gameWorld();
    NetStation* station = world ? world->station() : nullptr;
    return station ? &station->gate() : nullptr;
}

}  // namespace

int GameMessageLink::recordMode() {
    return gameOptions().recordingMode;
}

int GameMessageLink::networkRole() {
    return gameOptions().networkRole;
}

int GameMessageLink::stationCount() {
    const int n = static_cast<int>(sessionStations().size());
    // An empty station list still counts as one station, this one: 0 entries give 1, 3 entries
    // give 3.
    return std::max(n, 1);
}

int GameMessageLink::localStation() {
    return sessionStationIndex();
}

bool GameMessageLink::senderIsHost(int sender) {
    // Sender 0 is accepted before the gate is looked up, so it passes even without a network
    // station. Any other sender needs a gate that knows it as the host.
    if (sender == 0) return true;
    NetGate* gate = sessionGate();
    return gate && gate->isHostPlayer(sender);
}

bool GameMessageLink::senderInSession(int sender) {
    if (sender == 0) return true;
    // The ids are fetched afresh for each message, so a station that has left the gate's list no
    // longer passes. Sender 0 is not looked for in the list.
    const std::vector<int32_t> ids = sessionGameLink().gateStationIds();
    return std::find(ids.begin(), ids.end(), sender) != ids.end();
}

int GameMessageLink::senderStation(int sender) {
    // Sender 0 has no place in the station list and gets -1, so the result must be checked before
    // it is used as an index.
    return sender == 0 ? -1 : sessionStationOf(sender);
}

void GameMessageLink::sendAll(int id, const std::vector<uint8_t>& body) {
    sessionGameLink().gateSendAll(id, body);
}

void GameMessageLink::sendRecorded(int id, const std::vector<uint8_t>& body) {
    sendGameState(gameWorld(), id, body);
}

void GameMessageLink::pagerPrint(const std::string& text) {
    ::pagerPrint(text.c_str());
}

void GameMessageLink::markStationJoined(int station) {
    ::markStationJoined(station);
}

void GameMessageLink::requestQuitToMainMenu() {
    if (GameWorld* world = gameWorld()) world->quitToMainMenuRequest = 1;
}

void GameMessageLink::setClock(float hour, float phase) {
    // Without weather the clock message is dropped; nothing keeps it for a weather made later.
    if (weatherandtime* weather = currentWeather())
        weather->setClock(hour, phase, kDayLength, kWeatherPeriod);
}

void GameMessageLink::setWeatherPreset(int preset) {
    // The regional preset changes; how far the daily cycle shows stays.
    setWeatherState(preset, static_cast<float>(weatherBlend.regionBlend));
}

bool GameMessageLink::setObjectState(int objectId, int state) {
    // The last argument is what sets this apart from setItemState and setPumpState, which make the
    // same call with false.
    return takePropState(objectId, state, true);
}

void GameMessageLink::mineExplosion(int objectId) {
    explodeMine(objectId);
}

bool GameMessageLink::setItemState(int objectId, int state) {
    return takePropState(objectId, state, false);
}

bool GameMessageLink::setPumpState(int objectId, int word) {
    return takePropState(objectId, word, false);
}

void GameMessageLink::setFollowedTruck(int truckId) {
    // The id is packed into a message body and handed straight to takePlayerTruckRecord, so a
    // truck followed from here and one read from a record take the same path.
    const std::vector<uint8_t> body = encodeFollowedTruck(truckId);
    takePlayerTruckRecord(body.data(), static_cast<int>(body.size()));
    // In a replay the followed truck is the player's: a replayed vehicle
    // change moves the world events' local truck with it, as the trade
    // did in the recorded game.
    if (recordMode() >= kRecordReplay) setLocalPlayerTruckId(truckId);
}

void GameMessageLink::setReplayedValue(int value) {
    ::setReplayedValue(value);
}

void GameMessageLink::setLastCameraModule(const std::string& module) {
    GameWorld* world = gameWorld();
    // An empty name, or no world, clears the last camera module instead of leaving the previous
    // one in place.
    lastCameraModule = world && !module.empty() ? world->findModule(module.c_str()) : nullptr;
}

bool GameMessageLink::vehicleLoaded(int vehicleId) {
    return loadedVehicle(vehicleId) != nullptr;
}

std::string GameMessageLink::viewerVehicleModule() {
    GameWorld* world = gameWorld();
    _Vehicle* vehicle = theViewer ? theViewer->liveVehicle() : nullptr;
    // The module is that of the room the vehicle stands in now. The name is empty when there is no
    // world or the viewer has no live vehicle.
    return world && vehicle ? world->moduleNameOf(vehicle->getRoom()) : "";
}

// Works only for a vehicle that is already loaded; awaitVehicle is the way for one whose module is
// still to come. If the vehicle or the viewer is missing, neither the viewer nor the mirror
// changes, so the two stay on the same vehicle.
void GameMessageLink::attachViewer(int vehicleId) {
    _Vehicle* vehicle = loadedVehicle(vehicleId);
    if (!vehicle || !theViewer) return;
    theViewer->attach_vehicle(vehicle);
    rearMirror().attachVehicle(vehicle);
}

bool GameMessageLink::loaderIdle() {
    GameWorld* world = gameWorld();
    ModulePump* pump = world ? world->modulePump() : nullptr;
    // No world, no pump or a pump with no work all count as idle, so a caller waiting on this does
    // not hang when there is nothing to load.
    if (!pump || !pump->busy()) return true;
    if (!pump->done()) return false;
    // A finished load still reads as busy until it is completed here. The question thus has an
    // effect: asking it is what ends the load, and it must be asked again after each wait.
    pump->finishLoad();
    return true;
}

void GameMessageLink::pollLoader(int ms) {
    // Blocks the calling thread for the whole time and does nothing for the load itself;
    // loaderIdle has to be called between waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void GameMessageLink::awaitVehicle(int vehicleId) {
    // The vehicle factory makes the followed truck the viewer's when its
    // module has loaded; the monitor settles the room two frames on.
    setFollowedTruck(vehicleId);
    noteRoomSwitch();
}

void GameMessageLink::placeCamera(const qvMatrix& matrix) {
    if (GameWorld* world = gameWorld()) world->setFromMatrix(matrix);
}

void GameMessageLink::detachMirror() {
    rearMirror().attachVehicle(nullptr);
}

void GameMessageLink::switchRoom(const std::string& module, const std::string& room) {
    if (GameWorld* world = gameWorld()) world->switchRoom(module.c_str(), room.c_str());
}

GameMessageLink& gameMessageLink() {
    // Made at the first call and kept until the program ends, so the pointer given to
    // setGameMessageServices stays valid.
    static GameMessageLink link;
    return link;
}

void installGameMessageLink() {
    setGameMessageServices(&gameMessageLink());
    // The wiper link is read, changed in one field and put back whole, so the answers installed
    // earlier survive. The hooks below are handled the same way.
    WiperLink wipers = wiperLink();
    wipers.replayedState = replayedValue;
    installWiperLink(wipers);
    GameHooks hooks = gameHooks();
    // Filled only when empty: a handler installed before this call keeps receiving the records,
    // and onGameMessage is then not reached through the hook.
    if (!hooks.gameStateMessage)
        hooks.gameStateMessage = [](int id, const void* data, int length, int sender) {
            return onGameMessage(id, data, length, sender);
        };
    if (!hooks.takeMovieRequest) hooks.takeMovieRequest = takeTruckLost;
    installGameHooks(hooks);
}
