// The world events' services over the running game.
#include "game/links/game_event_services.h"

#include "ai/rules/cargo_lookup.h"
#include "ai/rules/economy_tasks.h"
#include "ai/rules/fines.h"
#include "ai/rules/merchandise_properties.h"
#include "ai/rules/order_info.h"
#include "ai/rules/order_loading.h"
#include "ai/rules/player_accessors.h"
#include "ai/rules/races.h"
#include "ai/world/player_company.h"
#include "ai/world/player_values.h"
#include "effects/weather.h"
#include "engine/game_clock.h"
#include "engine/sys_appl.h"
#include "engine/warning_log.h"
#include "game/app/fill_empty_hook.h"
#include "game/app/game_hooks.h"
#include "game/app/game_options.h"
#include "game/hud/hud_panels.h"
#include "game/hud/message_banner.h"
#include "game/hud/pager.h"
#include "game/session/game_session.h"
#include "game/session/player_vehicle_state.h"
#include "game/session/session_links.h"
#include "game/world/game_world.h"
#include "game/world/mine_contacts.h"
#include "physics/car_v.h"
#include "physics/tech_system.h"
#include "render/node.h"
#include "sound/sound_source.h"
#include "vehicles/coupling/semitrailer_coupling.h"
#include "vehicles/coupling/tractor.h"
#include "vehicles/vehicle/vehicle.h"
#include "viewer/viewer.h"

namespace {

// Connects the world events to the running game by turning their questions and orders into calls
// on the current player, the viewer's truck, the weather, the pager and the banner. The player and
// the truck are looked up anew at each call through currentPlayer and truck, so a change of either
// takes effect at once. When one is missing, orders are dropped and questions get a fixed answer
// such as 0. Many methods share their name with a free function, and the leading :: is what
// reaches that function instead of the method calling itself. installGameEventServices registers
// the one shared object and has to run before the events can use it.
constexpr float kSoundVolume = 0.5f;

// Stands before every use of a player's id below, so noPlayer() does not reach the money, fine and
// order functions.
bool valid(PlayerId p) {
    return !(p == noPlayer());
}

}  // namespace

_Vehicle* GameEventServices::truck() {
    // A non-null answer also proves that theViewer is set, which repairTruck relies on.
    return theViewer ? theViewer->liveVehicle() : nullptr;
}

int GameEventServices::recordMode() {
    return gameOptions().recordingMode;
}

int GameEventServices::networkRole() {
    return gameOptions().networkRole;
}

int GameEventServices::networkWorldKind() {
    return ::networkWorldKind();
}

bool GameEventServices::worldViewActive() {
    qvSysAppl* app = application();
    GameWorld* world = gameWorld();
    // False while another view, such as a menu page, is the active one, even though the world
    // still exists.
    return app && world && app->activeView == world;
}

PlayerId GameEventServices::currentPlayer() {
    return currentPlayerId();
}

double GameEventServices::playerMoney() {
    const PlayerId p = currentPlayer();
    return valid(p) ? getPlayerMoney(p) : 0;
}

void GameEventServices::setPlayerMoney(double money) {
    const PlayerId p = currentPlayer();
    if (valid(p)) ::setPlayerMoney(p, money);
}

int GameEventServices::playerFlags() {
    const PlayerId p = currentPlayer();
    // No flags at all is the answer without a player, so a test for any single flag fails.
    return valid(p) ? static_cast<int>(checkPlayerId(p)) : 0;
}

double GameEventServices::truckSaleValue() {
    const PlayerId p = currentPlayer();
    return valid(p) ? ::truckSaleValue(p) : 0;
}

void GameEventServices::clearVehicleMarks() {
    const PlayerId p = currentPlayer();
    if (valid(p)) ::clearVehicleMarks(p);
}

void GameEventServices::finishPlayer() {
    const PlayerId p = currentPlayer();
    if (valid(p)) ::finishPlayer(p);
}

void GameEventServices::disqualifyCurrentRacer() {
    ::disqualifyCurrentRacer();
}

void GameEventServices::fineForSpeeding(double amount) {
    const PlayerId p = currentPlayer();
    if (valid(p)) ::fineForSpeeding(p, amount);
}

bool GameEventServices::hitsAllowed() {
    return aiAllowsHits();
}

bool GameEventServices::playerCanUnload(int town) {
    const PlayerId p = currentPlayer();
    return valid(p) && ::playerCanUnload(p, QvIndex(town));
}

int GameEventServices::orderId(int town, int order) {
    const PlayerId p = currentPlayer();
    OrderInfo info;
    // The order is only looked up to confirm that it exists; a nonzero result means it does not.
    // Order 7 comes back as 7 if found and as -1 otherwise.
    if (!valid(p) || getOrderInfo(p, QvIndex(town), order, info) != 0) return -1;
    return order;
}

void GameEventServices::loadOrder(int town, int order, double quantity, int /*orderId*/) {
    const PlayerId p = currentPlayer();
    if (!valid(p)) return;
    // The call needs somewhere to put its result, but the value stays here and the caller is not
    // told it.
    int loaded = -1;
    ::loadOrder(p, QvIndex(town), order, quantity, loaded);
}

bool GameEventServices::carriedLoad(int number, double& quantity, double& unitMass, double& unitVolume) {
    const PlayerId p = currentPlayer();
    OrderInfo info;
    // The three outputs are written only on the way to true; after false they still hold what the
    // caller put there.
    if (!valid(p) || getOrderInfo(p, number, info) != 0) return false;
    MerchandiseProperties properties;
    // A negative merchandise number is refused before it is made into an id for the property
    // lookup.
    if (info.merchandise < 0) return false;
    getMerchandiseProperties(MerchandiseId(info.merchandise), properties);
    quantity = info.quantity;
    unitMass = properties.massPerUnit;
    unitVolume = properties.volumePerUnit;
    return true;
}

void GameEventServices::applyPlayerVehicleState() {
    if (_Vehicle* v = truck()) ::applyPlayerVehicleState(*v);
}

bool GameEventServices::hasTruck() {
    _Vehicle* v = truck();
    // Stricter than truck() alone: the fuel and speed methods need the physical model as well, and
    // a vehicle without one counts as no truck here.
    return v && v->physicalModel();
}

double GameEventServices::fuelCapacity() {
    _Vehicle* v = truck();
    return v && v->physicalModel() ? v->physicalModel()->tech[TS_FUEL].newValue() : 0;
}

double GameEventServices::fuelState() {
    _Vehicle* v = truck();
    // Without a model the state is 1 while the capacity is 0, so a caller that must tell a real
    // reading from a missing truck asks hasTruck first.
    return v && v->physicalModel() ? v->physicalModel()->tech[TS_FUEL].state() : 1;
}

void GameEventServices::setFuel(double amount) {
    _Vehicle* v = truck();
    if (v && v->physicalModel()) v->physicalModel()->tech[TS_FUEL].setValue(static_cast<float>(amount));
}

double GameEventServices::truckDamage() {
    _Vehicle* v = truck();
    return v ? v->damageLevel() : 0;
}

void GameEventServices::repairTruck(double amount) {
    _Vehicle* v = truck();
    if (!v) return;
    // Both tech systems are renewed whatever the amount is; the amount goes only to the viewer's
    // repair below.
    v->renewTechSystem2();
    v->renewTechSystem3();
    theViewer->repairVehicle(static_cast<float>(amount));
}

double GameEventServices::truckHeight() {
    double p[3];
    truckPosition(p);
    return p[2];  // z is up
}

double GameEventServices::truckSpeed() {
    _Vehicle* v = truck();
    return v && v->physicalModel() ? v->physicalModel()->speed : 0;
}

void GameEventServices::truckPosition(double out[3]) {
    _Vehicle* v = truck();
    // Row 3 of the vehicle's matrix holds its position in the world. The caller must supply room
    // for three doubles, as the array size in the parameter is not enforced.
    const qvVector at = v ? v->getM().row[3] : qvVector{};
    out[0] = at.x, out[1] = at.y, out[2] = at.z;
}

double GameEventServices::loadMass() {
    _Vehicle* v = truck();
    return v ? v->loadMass() : 0;
}

double GameEventServices::maxLoadMass() {
    _Vehicle* v = truck();
    return v ? v->payloadLimit() : 0;
}

double GameEventServices::loadVolume() {
    _Vehicle* v = truck();
    return v ? v->loadVolume() : 0;
}

double GameEventServices::maxLoadVolume() {
    _Vehicle* v = truck();
    return v ? v->volumeLimit() : 0;
}

void GameEventServices::setTruckLoad(double mass, double volume) {
    _Vehicle* v = truck();
    if (!v) return;
    // Filling replaces the load (nothing offered empties it); clearing the
    // container first would leave it without its body's limits, and every
    // later purchase would find no room.
    float m = static_cast<float>(mass), vol = static_cast<float>(volume);
    // The volume goes first and the mass second, the reverse of this method's own parameters. Both
    // are passed as addresses of local copies, so anything the call writes back does not reach the
    // caller.
    v->loadCargoScaled(&vol, &m);
}

int GameEventServices::truckKind() {
    _Vehicle* v = truck();
    return v ? v->kind() : 0;
}

bool GameEventServices::hasSemitrailer() {
    _Vehicle* v = truck();
    // Read from the towing flag, not from the kind of vehicle: a tractor driving alone answers
    // false.
    return v && (v->flags & kVehicleFlagTowing);
}

int GameEventServices::attachSemitrailer() {
    _Vehicle* v = truck();
    return v ? attachSemiTrailer(v, 0) : 1;
}

bool GameEventServices::hasWeather() {
    return currentWeather() != nullptr;
}

bool GameEventServices::weatherHasSun() {
    weatherandtime* weather = currentWeather();
    return weather && weather->sunLamp;
}

void GameEventServices::setWeatherFlags(int bits) {
    // Bits are only added: flags 4 with bits 1 give 5, and a call with 0 changes nothing. The
    // background below is replaced instead.
    if (weatherandtime* weather = currentWeather()) weather->weatherFlags |= static_cast<uint32_t>(bits);
}

void GameEventServices::setWeatherBackground(int index) {
    if (weatherandtime* weather = currentWeather()) weather->backgroundKind = index;
}

void GameEventServices::pagerPrint(const std::string& text) {
    ::pagerPrint(text.c_str());
}

int GameEventServices::bannerType() {
    return ::bannerType();
}

void GameEventServices::showBanner(int type, int message, int a, int b) {
    // Message 0 is a valid text number; only a negative one shows the banner without text.
    showScreenMessage(type, message >= 0 ? messageText(message) : nullptr, a, b);
}

void GameEventServices::showStatePanel() {
    // The monitor closes the panel by the game clock.
    ::showStatePanel(gameTime());
}

void GameEventServices::playSound(const char* name) {
    // An unknown name plays nothing. The cast is not checked at run time, so the name must belong
    // to a SoundSource and not to another kind of object.
    if (auto* sound = static_cast<SoundSource*>(findObject(name))) sound->play(kSoundVolume, kSoundVolume);
}

GameEventServices& gameEventServices() {
    // Built at the first call and kept until the program ends, so the address given to
    // setWorldEventServices stays valid throughout play.
    static GameEventServices services;
    return services;
}

void installGameEventServices() {
    setWorldEventServices(&gameEventServices());
    // A wheel on a mine reaches the mine through the vehicles' trigger.
    fillEmptyHook(&GameHooks::triggerMine, gameHooks(), triggerMineByToken);
}
