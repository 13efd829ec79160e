// The change of vehicles between the player and an employed driver.
#include "game/in_game/vehicle_takeover.h"

#include <string>

#include "ai/rules/player_trade.h"
#include "ai/world/ai_player.h"
#include "ai/world/player_list.h"
#include "ai/world/player_values.h"
#include "ai/world/position_search.h"
#include "ai/world/road_geometry.h"
#include "engine/anm_registry.h"
#include "engine/warning_log.h"
#include "game/network/game_messages.h"
#include "game/world/game_world.h"
#include "game/world/world_event_dispatch.h"
#include "physics/car_tech.h"
#include "physics/car_v.h"
#include "physics/collision_query.h"
#include "vehicles/placement/anm_obj_queries.h"
#include "vehicles/placement/anm_obj_record.h"
#include "vehicles/placement/anm_obj_store.h"
#include "vehicles/placement/world_events.h"
#include "vehicles/traffic/player_sync.h"
#include "vehicles/traffic/second_car.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_game_link.h"
#include "viewer/tvcamera_monitor.h"
#include "viewer/viewer.h"

namespace {

// The gear command of a parked truck: the automatic box's drive.
constexpr int16_t kParkedGear = 100;
constexpr const char* kNoRoadModule = "UNDEFINED_MODULE";

// The default world serves whenever no other is installed. The installed pointer is not owned, so
// whoever installs a world keeps it alive until it is replaced or reset with null.
TakeOverWorld defaultWorld;
TakeOverWorld* installedWorld = nullptr;

// Null without a registry or for a negative id, so the -1 of a player without a vehicle can be
// passed in.
AnmObject* object(int id) {
    AnmRegistry* r = gameWorldRegistry();
    return r && id >= 0 ? r->getObject(id) : nullptr;
}

// Only an object in the loaded state has its vehicle looked up. The methods below rest on this:
// for an object that is not loaded they do nothing or return a neutral value.
_Vehicle* vehicleOf(int id) {
    AnmObject* o = object(id);
    return o && o->state == AnmObject::kLoaded ? findVehicle(o->loaded) : nullptr;
}

}  // namespace

// ---- the game's own world

bool TakeOverWorld::finishBackgroundLoad(double timeoutSeconds) {
    return monitorLink().finishLoad(timeoutSeconds);
}

// The leading :: calls the free function; without it the method would call itself.
void TakeOverWorld::noteRoomSwitch() {
    ::noteRoomSwitch();
}

int TakeOverWorld::vehicleObjectOf(PlayerId player) {
    const AI_Player* record = findPlayerRecord(player);
    return record ? record->qvId : -1;
}

std::string TakeOverWorld::objectModule(int objectId) {
    AnmObject* o = object(objectId);
    return o ? o->moduleName() : "";
}

// On false both output arguments keep what the caller put in them.
bool TakeOverWorld::objectPlacement(int objectId, std::string& room, qvMatrix& matrix) {
    AnmObject* o = object(objectId);
    AnmObjRecord record;
    if (!o || !loadAnmObjRecord(*o, vehicleCount, &record)) return false;
    room = record.roomName;
    matrix = record.matrix;
    return true;
}

// Writes the outputs only on success, so the caller's defaults survive a place that is on no road.
bool TakeOverWorld::roadPlace(PlayerId player, std::string& module, std::string& room) {
    if (!findPlayerRecord(player)) return false;
    LocalRoadParameters road;
    getRoadParameters(getPositionId(player), road);
    if (std::string(road.moduleName) == kNoRoadModule) return false;
    module = road.moduleName;
    room = road.roomName;
    return true;
}

// The collision cache is reset even when there is no registry to store from.
void TakeOverWorld::storePositions() {
    if (AnmRegistry* r = gameWorldRegistry()) storeAnmObjPositions(*r);
    resetCollisionNodeCache();
}

int TakeOverWorld::trade(PlayerId driver, PlayerId player) {
    return tradeBetweenPlayers(driver, player, kNoPayment);
}

void TakeOverWorld::recordChange(int newObject, int oldObject, const std::string& module,
                                 const std::string& room, const qvMatrix& matrix) {
    recordVehicleChange(newObject, oldObject, module.c_str(), room.c_str(), matrix);
}

bool TakeOverWorld::vehicleLoaded(int objectId) {
    return vehicleOf(objectId) != nullptr;
}

// The counterpart of driveVehicle: it takes the live vehicle out of the local player's control and
// names the new owner. The viewer is detached only if it is following this very vehicle.
void TakeOverWorld::parkVehicle(int objectId, PlayerId owner) {
    _Vehicle* v = vehicleOf(objectId);
    if (!v) return;
    if (_Car_V* model = v->physicalModel()) {
        model->setCommandFlags(1, 1);
        model->cmd.gearRequest = kParkedGear;
        model->cmd.parkingBrake = 0;
    }
    v->setOwner(0);
    if (_SecondCar* car = secondCarOf(*v)) {
        car->driverControls = 0;
        car->localPlayer = 0;
    }
    v->player = owner;
    if (theViewer && theViewer->liveVehicle() == v) theViewer->detach_vehicle();
}

// Unpacks the object's stored record, changes the player and packs it again. This covers the
// stored data only; the player of a loaded vehicle is set by parkVehicle and driveVehicle.
void TakeOverWorld::setRecordOwner(int objectId, PlayerId player, bool playersOwn) {
    AnmObject* o = object(objectId);
    AnmObjRecord record;
    if (!o || !loadAnmObjRecord(*o, vehicleCount, &record)) return;
    record.player = player;
    o->data = serialiseAnmObjRecord(record);
    // The local player's own truck comes with its module; everybody
    // else's only when the simulation asks for it.
    if (playersOwn)
        o->flags &= static_cast<uint8_t>(~AnmObject::kLoadOnRequest);
    else
        o->flags |= AnmObject::kLoadOnRequest;
}

void TakeOverWorld::setLocalTruck(int objectId) {
    setLocalPlayerTruckId(objectId);
}

void TakeOverWorld::driveVehicle(int objectId, PlayerId player) {
    _Vehicle* v = vehicleOf(objectId);
    if (!v) return;
    v->player = player;
    v->setOwner(1);
    // The vehicle layer drives a live player's vehicle here and sets it
    // moving along its player's road at the player's speed.
    if (_SecondCar* car = secondCarOf(*v)) bindVehicleToPlayer(*v, *car, player);
}

void TakeOverWorld::setLastCameraModule(const std::string& module) {
    GameWorld* room = gameWorld();
    lastCameraModule = module.empty() || !room ? nullptr : room->findModule(module.c_str());
}

void TakeOverWorld::switchRoom(const std::string& module, const std::string& room) {
    if (GameWorld* world = gameWorld()) world->switchRoom(module.c_str(), room.c_str());
}

// False as well when the registry or the object is missing, so nothing is unloaded on a guess.
bool TakeOverWorld::budgetBelowSizeOf(int objectId) {
    AnmRegistry* r = gameWorldRegistry();
    AnmObject* o = object(objectId);
    return r && o && r->budget() < o->size;
}

// The object id to unload comes from the vehicle's second-car part; a first vehicle without one
// stays loaded.
void TakeOverWorld::unloadFirstVehicle() {
    AnmRegistry* r = gameWorldRegistry();
    _Vehicle* first = firstVehicle();
    const _SecondCar* car = first ? secondCarOf(*first) : nullptr;
    if (r && car) unloadAnmObj(*r, car->anmId);
}

void TakeOverWorld::loadObject(int objectId) {
    if (AnmRegistry* r = gameWorldRegistry()) loadAnmObj(*r, objectId);
}

int TakeOverWorld::headlightMode(int objectId) {
    _Vehicle* v = vehicleOf(objectId);
    return v ? v->headlampMode : 0;
}

// The headlight mode is written after attaching, so the mode carried over from the old truck is
// the one that stands.
void TakeOverWorld::attachViewer(int objectId, int headlights) {
    _Vehicle* v = vehicleOf(objectId);
    if (!v) return;
    vehicleGameLink().attachViewer(v);
    v->headlampMode = headlights;
}

void TakeOverWorld::updateCargoMass() {
    updatePlayerCargoMass();
}

void installTakeOverWorld(TakeOverWorld* world) {
    installedWorld = world;
}

TakeOverWorld& takeOverWorld() {
    return installedWorld ? *installedWorld : defaultWorld;
}

// ---- the change

bool takeOverDriverVehicle(TakeOverWorld& w, PlayerId player, PlayerId driver) {
    // Both ids are read before the trade exchanges the vehicles. From here to the end newObject is
    // the driver's former vehicle and oldObject the player's.
    const int newObject = w.vehicleObjectOf(driver);
    const int oldObject = w.vehicleObjectOf(player);
    // Without two vehicles there is nothing to change hands.
    if (newObject < 0 || oldObject < 0 || newObject == oldObject) return false;
    const std::string newModule = w.objectModule(newObject);
    // A module half read would be read again under the change: it is
    // finished first, within a bound.
    if (!w.finishBackgroundLoad(kTakeOverLoaderWait))
        fatalError("module loader did not finish for the vehicle's module ", newModule.c_str());
    w.noteRoomSwitch();
    // Where the driver is now, before the trade swaps the two players'
    // places.
    std::string placeModule = kNoRoadModule, placeRoom;
    // When this is false placeModule keeps its undefined name, the room switch below is skipped,
    // and the name can still appear in the fatal message.
    const bool onRoad = w.roadPlace(driver, placeModule, placeRoom);
    // Must come before objectPlacement below, which reads the stored record: this way it gives
    // where the vehicle stands now.
    w.storePositions();
    // The last point at which the change can be refused. No owner, record or viewer has been
    // touched yet; after this the change is completed or the program ends.
    if (w.trade(driver, player) != 0) return false;

    std::string room;
    qvMatrix matrix;
    w.objectPlacement(newObject, room, matrix);
    const std::string oldModule = w.objectModule(oldObject);
    w.recordChange(newObject, oldObject, newModule, room, matrix);

    // Read while the old truck may still be loaded. The room switch or the unloading below could
    // remove it, and the answer would then be 0.
    const int headlights = w.headlightMode(oldObject);
    w.parkVehicle(oldObject, driver);
    // The two records get opposite load marks: the new truck comes with its module, the old one
    // only on request.
    w.setRecordOwner(newObject, player, true);
    w.setRecordOwner(oldObject, driver, false);
    // Moved before any room switch or load, so that those steps already find the new truck as the
    // local player's.
    w.setLocalTruck(newObject);

    // A vehicle already in the world is taken over where it is, without a room switch; the camera
    // module is set to the old one only if the two modules differ.
    if (w.vehicleLoaded(newObject)) {
        w.driveVehicle(newObject, player);
        if (newModule != oldModule) w.setLastCameraModule(oldModule);
    } else {
        if (onRoad) w.switchRoom(placeModule, placeRoom);
        // Asked again because the room switch may itself have brought the vehicle in; a second
        // load is then not needed.
        if (!w.vehicleLoaded(newObject)) {
            // Makes room once, not in a loop: with a budget of 300 and a size of 400 one vehicle
            // is unloaded, and then the load is tried.
            if (w.budgetBelowSizeOf(newObject)) w.unloadFirstVehicle();
            w.loadObject(newObject);
        }
        // Everything after this needs a live vehicle, and the trade is already done, so a failed
        // load cannot be answered with false.
        if (!w.vehicleLoaded(newObject)) {
            const std::string detail = " " + placeModule + "/" + newModule;
            fatalError("Vehicle after change plases not found", detail.c_str());
        }
        w.setLastCameraModule("");
    }
    // Both branches meet here with the new vehicle loaded. The viewer let go of the old truck in
    // parkVehicle and is now put on the new one.
    w.attachViewer(newObject, headlights);
    w.updateCargoMass();
    return true;
}

// The game's entry point: runs the same steps on the installed world, or on the default one when
// none is installed.
bool takeOverDriverVehicle(PlayerId player, PlayerId driver) {
    return takeOverDriverVehicle(takeOverWorld(), player, driver);
}
