// The world events' services for races, the law record, the lights, the
// police near the truck and the weather, as the running game answers them.
#include <algorithm>

#include "ai/rules/races.h"
#include "ai/world/ai_player.h"
#include "ai/world/player_list.h"
#include "ai/world/route_ends.h"
#include "effects/weather.h"
#include "effects/weather_blend.h"
#include "effects/weather_presets.h"
#include "effects/wipers.h"
#include "game/links/game_event_services.h"
#include "game/session/session_sky.h"
#include "vehicles/traffic/offences.h"
#include "vehicles/traffic/start_light.h"
#include "vehicles/vehicle/traffic_lights.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_game_link.h"
#include "viewer/viewer.h"

namespace {

// The game's forward direction in a vehicle's own frame.
const qvVector kForward{0, 1, 0};

AI_Player* currentRecord(PlayerId p) {
    return p == noPlayer() ? nullptr : findPlayerRecord(p);
}

}  // namespace

int GameEventServices::racePhase() {
    return ::racePhase();
}

void GameEventServices::onRaceCheckPoint(int checkPoint) {
    // The simulation keeps only the first check point of a trial.
    markFirstTrialPassing(checkPoint);
}

bool GameEventServices::raceStartPending() {
    return ::raceStartPending();
}

void GameEventServices::restartStartLight() {
    if (_Traffic_Light* light = vehicleGameLink().viewerStartLight()) light->restart();
}

void GameEventServices::addFine(double amount) {
    if (AI_Player* r = currentRecord(currentPlayer())) r->violations.redLight += amount;
}

void GameEventServices::addDamageCharge(double amount) {
    if (AI_Player* r = currentRecord(currentPlayer())) r->violations.accident.amount += amount;
}

void GameEventServices::setSecondFlags(int bits) {
    // The accident charge's violation bits.
    if (AI_Player* r = currentRecord(currentPlayer())) r->violations.accident.violationBits |= bits;
}

bool GameEventServices::policeCarWithin(double /*range*/) {
    // The police see as far as they witness any offence (200).
    _Vehicle* v = truck();
    return v && policeWitnessNear(v->getM().row[3]);
}

int GameEventServices::trafficLightPhase() {
    const TRFLights* lights = trafficLightTask();
    return lights ? lights->goFlag() : 0;
}

void GameEventServices::truckForward(double out[3]) {
    _Vehicle* v = truck();
    const qvVector f = v ? rotate(kForward, v->getM()) : qvVector{};
    out[0] = f.x, out[1] = f.y, out[2] = f.z;
}

void GameEventServices::setCameraWarning(double level) {
    // The viewer shows the speed camera's warning as it shows a radar car's.
    if (_Vehicle* v = truck()) v->radarWarning = static_cast<float>(level);
}

void GameEventServices::clearWiperFlags(int bits) {
    weatherandtime* weather = currentWeather();
    if (weather && weather->glassDrops) weather->glassDrops->glassFlags &= ~static_cast<uint32_t>(bits);
}

void GameEventServices::showBackground(bool mountains) {
    switchBackgroundOn(mountains);
}

void GameEventServices::setWeatherState(int preset, double weight) {
    // A boundary node naming no preset is met every frame: it is passed by
    // without a warning each time.
    if (preset < 0 || preset >= kWeatherPresets) return;
    ::setWeatherState(preset, static_cast<float>(weight));
}
