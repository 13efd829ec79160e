// The world events' services for the dealers (vehicles for sale, drivers
// for hire) and the presents (cargo boxes and semitrailers) near the truck.
#include <cmath>

#include "ai/rules/hiring.h"
#include "ai/rules/order_loading.h"
#include "ai/rules/parking_info.h"
#include "ai/rules/player_accessors.h"
#include "ai/rules/player_trade.h"
#include "ai/rules/present_data.h"
#include "ai/rules/present_taking.h"
#include "ai/world/ai_player.h"
#include "ai/world/player_company.h"
#include "ai/world/player_list.h"
#include "ai/world/player_values.h"
#include "ai/world/present_record.h"
#include "ai/world/world_registries.h"
#include "ai/world/world_walkers.h"
#include "engine/anm_registry.h"
#include "engine/warning_log.h"
#include "game/links/game_event_services.h"
#include "game/network/game_messages.h"
#include "game/world/event_state.h"
#include "game/world/game_world.h"
#include "moving/moving_item.h"
#include "physics/car_v.h"
#include "physics/collision_query.h"
#include "vehicles/placement/anm_obj_store.h"
#include "vehicles/vehicle/vehicle.h"
#include "viewer/rear_mirror.h"
#include "viewer/viewer.h"

namespace {

// Player flag words: a local live player of another station; a vehicle for
// sale; a driver for hire.
constexpr uint32_t kRemotePlayer = 0x100;
constexpr uint32_t kVehicleForSale = 0x40;
constexpr uint32_t kDriverForHire = 0x400;
// The gear command that leaves a parked truck in drive.
constexpr int16_t kGearDrive = 100;
// The semitrailer search starts from this distance.
constexpr double kFarAway = 1000.0;

AnmObject* tradeObjectOf(int id) {
    AnmRegistry* r = gameWorldRegistry();
    return r ? r->getObject(id) : nullptr;
}

// Where a loaded world object stands: a vehicle's or a roadside object's
// body; false when it is not loaded.
bool itemPosition(const AnmObject* object, qvVector& at) {
    if (!object || !object->loaded) return false;
    if (_Vehicle* v = findVehicle(object->loaded)) {
        at = v->getM().row[3];
        return true;
    }
    if (_MovingItem* item = validMovingItem(object->loaded)) {
        at = item->getM().row[3];
        return true;
    }
    return false;
}

double distance(const qvVector& a, const qvVector& b) {
    return length(a - b);
}

// Both player-drive switches: the player's control and the fuel it burns.
void setPlayerDriven(_Vehicle& v, int on) {
    if (_Car_V* model = v.physicalModel()) {
        model->cmd.playerDriven = static_cast<int16_t>(on);
        model->cmd.fuelUse = on;
    }
}

}  // namespace

PlayerId GameEventServices::findDealerNear(double range, int& flags) {
    flags = 0;
    dealerVehicle_ = nullptr;
    _Vehicle* own = truck();
    if (!own) return noPlayer();
    const qvVector at = own->getM().row[3];
    for (PlayerId p = firstPlayer(); !(p == noPlayer()); p = nextPlayer(p)) {
        const uint32_t f = checkPlayerId(p);
        if ((f & kRemotePlayer) || !(f & (kVehicleForSale | kDriverForHire))) continue;
        const AI_Player* record = findPlayerRecord(p);
        const AnmObject* object = record ? tradeObjectOf(record->qvId) : nullptr;
        _Vehicle* v = object ? findVehicle(object->loaded) : nullptr;
        if (!v || v == own || !(distance(v->getM().row[3], at) < range)) continue;
        flags = static_cast<int>(f);
        dealerVehicle_ = v;
        return p;
    }
    return noPlayer();
}

int GameEventServices::fillParkingInfo(PlayerId seller) {
    return getParkingInfo(seller, worldEventState().parking);
}

int GameEventServices::buyVehicle(PlayerId seller) {
    if (AnmRegistry* r = gameWorldRegistry()) storeAnmObjPositions(*r);
    resetCollisionNodeCache();
    return tradeBetweenPlayers(currentPlayer(), seller, 0);
}

void GameEventServices::takeBoughtVehicle(PlayerId /*seller*/) {
    _Vehicle* bought = findVehicle(dealerVehicle_);
    _Vehicle* old = truck();
    if (!bought || !old || !theViewer) return;
    const int id = bought->anmIndex;
    recordVehicleChange(id, id, "", "", identityMatrix);
    // The bought vehicle takes the driver; the old one stays parked for the
    // seller, in drive with the brakes on.
    const PlayerId driver = old->player;
    theViewer->attach_vehicle(bought);
    setPlayerDriven(*bought, 1);
    bought->player = driver;
    rearMirror().attachVehicle(bought);
    if (_Car_V* model = old->physicalModel()) {
        model->setCommandFlags(1, 1);
        model->cmd.gearRequest = kGearDrive;
    }
    setPlayerDriven(*old, 0);
    old->player = worldEventState().parking.car;
}

void GameEventServices::hireDriver(PlayerId driver) {
    playerHire(currentPlayer(), driver);
}

PresentId GameEventServices::findPresent(int need, int refuse, double range, bool nearest, int& flags) {
    flags = 0;
    _Vehicle* own = truck();
    if (!own) return noPresent();
    const qvVector at = own->getM().row[3];
    PresentId best = noPresent();
    double bestDistance = nearest ? kFarAway : range;
    for (PresentId p = firstPresent(); !(p == noPresent()); p = nextPresent(p)) {
        const uint32_t f = getPresentFlags(p);
        if ((f & static_cast<uint32_t>(need)) != static_cast<uint32_t>(need) ||
            (f & static_cast<uint32_t>(refuse)))
            continue;
        const int objectId = presentRecord(p).object;
        const AnmObject* object = tradeObjectOf(objectId);
        if (!object) {
            warning("present absent, in my opinion", objectId);
            continue;
        }
        qvVector place;
        if (!itemPosition(object, place)) continue;
        const double d = distance(place, at);
        if (!(d < range) || (nearest && !(d < bestDistance))) continue;
        best = p;
        bestDistance = d;
        flags = static_cast<int>(f);
        if (!nearest) break;
    }
    return best;
}

int GameEventServices::presentOrderId(PresentId present) {
    GetPresentData data;
    getPresentData(currentPlayer(), present, data);
    // A present without goods carries no order.
    return data.order.merchandise < 0 ? -1 : 0;
}

void GameEventServices::loadPresent(PresentId present) {
    int loaded = -1;
    ::loadOrder(currentPlayer(), present, loaded);
}

void GameEventServices::pickPresent(PresentId present) {
    ::pickPresent(currentPlayer(), present);
}

void GameEventServices::removePresentObject(PresentId present) {
    AnmRegistry* r = gameWorldRegistry();
    const int id = presentRecord(present).object;
    AnmObject* object = r ? r->getObject(id) : nullptr;
    if (!object) fatalError("Incorrect qvPresentId");
    object->unload(*r);
    r->bindObject(nullptr, object, 1);
    r->deleteObject(id);
}
