// The game-state messages over the running game.
#include "game/game_message_link.h"

#include <algorithm>

#include "effects/weather.h"
#include "effects/weather_blend.h"
#include "game/event_state.h"
#include "game/game_hooks.h"
#include "game/game_options.h"
#include "game/game_world.h"
#include "game/pager.h"
#include "game/prop_events.h"
#include "game/session_game_link.h"
#include "game/session_links.h"
#include "game/station_names.h"
#include "net/net_station.h"
#include "net/network_gate.h"

namespace {

constexpr double kDayLength = 24.0;
constexpr double kWeatherPeriod = 1.0;

// Null when there is no world or the world has no station, so callers must test the result.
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
    // Without any gate ids the count is still 1, this station itself.
    const int n = static_cast<int>(sessionGameLink().gateStationIds().size());
    return std::max(n, 1);
}

// The index is the position of the local id in the gate's list: with ids 7, 12, 30 and local id 12
// it is 1. An id that is not listed gives 0, the same answer as for the first station.
int GameMessageLink::localStation() {
    const std::vector<int32_t> ids = sessionGameLink().gateStationIds();
    const auto at = std::find(ids.begin(), ids.end(), sessionGameLink().gateLocalStationId());
    return at == ids.end() ? 0 : static_cast<int>(at - ids.begin());
}

bool GameMessageLink::senderIsHost(int sender) {
    // Sender 0 is this station or a replay, so it passes before the gate is asked; for other
    // senders a missing gate means no.
    if (sender == 0) return true;
    NetGate* gate = sessionGate();
    return gate && gate->isHostPlayer(sender);
}

bool GameMessageLink::senderInSession(int sender) {
    if (sender == 0) return true;
    const std::vector<int32_t> ids = sessionGameLink().gateStationIds();
    return std::find(ids.begin(), ids.end(), sender) != ids.end();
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
    // Only raises a flag on the world; the room is not left inside this call.
    if (GameWorld* world = gameWorld()) world->quitToMainMenuRequest = 1;
}

void GameMessageLink::setClock(float hour, float phase) {
    // Without current weather the clock message is dropped.
    if (weatherandtime* weather = currentWeather())
        weather->setClock(hour, phase, kDayLength, kWeatherPeriod);
}

void GameMessageLink::setWeatherPreset(int preset) {
    // The regional preset changes; how far the daily cycle shows stays.
    setWeatherState(preset, static_cast<float>(weatherBlend.regionBlend));
}

bool GameMessageLink::setObjectState(int objectId, int state) {
    // The true here is all that sets this call apart from setItemState and setPumpState, which
    // pass false.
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

void installGameMessageLink() {
    // Static because setGameMessageServices is given its address, which must stay valid after this
    // function returns.
    static GameMessageLink link;
    setGameMessageServices(&link);
    // installGameHooks overwrites the whole table, so the work starts from a copy of the installed
    // one and fills null entries only. Starting from an empty GameHooks would wipe what other
    // parts installed.
    GameHooks hooks = gameHooks();
    if (!hooks.gameStateMessage)
        hooks.gameStateMessage = [](int id, const void* data, int length, int sender) {
            return onGameMessage(id, data, length, sender);
        };
    if (!hooks.takeMovieRequest) hooks.takeMovieRequest = takeTruckLost;
    installGameHooks(hooks);
}
