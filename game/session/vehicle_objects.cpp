// The players' trucks and the semitrailers of the session's registry.
#include "game/session/vehicle_objects.h"

#include <cstdio>

#include "ai/rules/player_accessors.h"
#include "ai/world/ai_player.h"
#include "ai/world/player_list.h"
#include "engine/anm_registry.h"
#include "engine/warning_log.h"
#include "game/session/game_session.h"
#include "moving/net_object.h"
#include "physics/car_tech.h"
#include "render/node.h"
#include "vehicles/placement/anm_obj_record.h"
#include "vehicles/placement/world_vehicles.h"
#include "vehicles/traffic/player_sync.h"
#include "vehicles/traffic/race_lanes.h"
#include "vehicles/traffic/second_car.h"
#include "vehicles/vehicle/vehicle.h"

namespace {

constexpr int kOwnTruckRole = 1;     // the replay's own truck
constexpr int kRemoteTruckRole = 2;  // another station's truck in a live game
constexpr const char* kNoRoomForTruck = "world vehicle of a room the world lacks, kept as data";

int blockOf(int32_t id) {
    return id / kAnmIdsPerBlock;
}

qvNode* roomNamed(const std::string& name) {
    qvNode* room = name.empty() ? nullptr : findNodeIn(nullptr, name.c_str());
    return room && room->getType() == ntRoom ? room : nullptr;
}

// A stale or absent player is nobody's.
bool playerExists(PlayerId player) {
    return player != noPlayer() && findPlayerRecord(player) != nullptr;
}

bool computerPlayer(PlayerId player) {
    return playerExists(player) && findPlayerRecord(player)->kind != kKindLive;
}

// The player who drives a truck object: the simulation's player whose
// vehicle object it is. A record's player word is a handle into the player
// list it was written under; a saved game's records are read under a list
// the simulation has made afresh from its own stream, where that word names
// nobody or another player. The simulation's own link from a player to its
// object holds across the load; the word stands only where no player
// claims the object.
PlayerId truckDriver(int32_t objectId, PlayerId recorded) {
    const PlayerId owner = findPlayerIf(firstPlayer(), noPlayer(),
                                        [objectId](const AI_Player& p) { return p.qvId == objectId; });
    return owner == noPlayer() ? recorded : owner;
}

void changePlayerFlags(PlayerId player, uint32_t set, uint32_t clear) {
    if (!playerExists(player)) return;
    setPlayerFlags(player, (checkPlayerId(player) | set) & ~clear);
}

// What every vehicle made from a record takes from it: the body's cluster
// variant, its saved state and its number.
void takeRecord(_Vehicle& vehicle, AnmObject& object, const AnmObjRecord& record) {
    vehicle.anmIndex = object.id;
    vehicle.setVariant(record.variant());
    vehicle.set_state(record.state.data());
    vehicle.setNumber(object.id % kAnmIdsPerBlock);
    object.loaded = &vehicle;
}

// A copy placed from the record: another station's vehicle (moved by its
// replicated record when it has a net id), or any vehicle of a replay.
_Vehicle* buildCopy(qvNetWorld* world, qvNode* room, const AnmObjRecord& record) {
    if (record.netId)
        return new _Vehicle(world, record.techIndex(), room, record.matrix,
                            _Vehicle::ReplicaOf{record.netId});
    return new _Vehicle(world, record.techIndex(), room, record.matrix);
}

[[noreturn]] void noRoomForComputerTruck(const AnmObject& object, const AnmObjRecord& record) {
    char detail[160];
    std::snprintf(detail, sizeof detail, "room=%s, mod=%s(%d), x=%f,y=%f", record.roomName.c_str(),
                  object.moduleName(), record.model, static_cast<double>(record.matrix.row[3].x),
                  static_cast<double>(record.matrix.row[3].y));
    fatalError("Create _SecondCar ", detail);
}

int loadTruck(AnmObject& object, int flag, const VehicleObjectContext& context) {
    AnmObjRecord record;
    if (!(flag & 1)) {
        // Over the memory budget: the truck goes on in the simulation alone.
        if (!readAnmObjRecord(object.data.data(), object.data.size(), vehicleCount, &record))
            changePlayerFlags(truckDriver(object.id, record.player), kPlayerTruckNotLoaded, 0);
        return 1;
    }
    if (!loadAnmObjRecord(object, vehicleCount, &record)) return 1;
    qvNode* room = roomNamed(record.roomName);
    _Vehicle* vehicle = nullptr;
    if (context.replaying || record.netRole == kRemoteTruckRole) {
        if (!room) {
            warning(kNoRoomForTruck, object.id);
            return 1;
        }
        vehicle = buildCopy(context.world, room, record);
        vehicle->activateDirect(1);
        if (context.replaying && record.netRole == kOwnTruckRole) setStartVehicle(vehicle);
    } else {
        record.player = truckDriver(object.id, record.player);
        const bool computer = computerPlayer(record.player);
        if (!room) {
            if (computer) noRoomForComputerTruck(object, record);
            warning(kNoRoomForTruck, object.id);
            return 1;
        }
        // The simulation moved a computer player on while its truck was
        // data only.
        const qvMatrix at = computer ? playerLaneMatrix(record.player) : record.matrix;
        auto* car = new _SecondCar(object.id, room, at, record.techIndex());
        // A truck is announced (to the other stations and to a recording)
        // under its registry id, where its copy takes the same id. A
        // station loads trucks only for the players it simulates (another
        // station's player has no truck here but the copy of that station's),
        // and numbers them in a range of its own, so the ids stay apart.
        presetNetIndex = object.id;
        vehicle = createVehicle(context.world, car, record.player);
        presetNetIndex = -1;
    }
    takeRecord(*vehicle, object, record);
    ++session().createdPlayerVehicles;
    return 1;
}

int loadSemitrailer(AnmObject& object, int flag, const VehicleObjectContext& context) {
    AnmObjRecord record;
    if (!(flag & 1) || !loadAnmObjRecord(object, vehicleCount, &record)) return 0;
    qvNode* room = roomNamed(record.roomName);
    if (!room) {
        warning(kNoRoomForTruck, object.id);
        return 0;
    }
    _Vehicle* trailer = nullptr;
    // Another station's semitrailer (its record carries the owner's net
    // id) is a copy here, as in a replay: made as this station's own, it
    // would announce itself under the owner's id and tell the owner's
    // vehicle its load.
    if (context.replaying || record.netId != 0) {
        trailer = buildCopy(context.world, room, record);
        trailer->activateDirect(1);
    } else {
        auto* car = new _SecondCar(object.id, room, record.matrix, record.techIndex());
        presetNetIndex = object.id;
        trailer = new _TrailerVehicle(context.world, car, noPlayer());
        presetNetIndex = -1;
    }
    takeRecord(*trailer, object, record);
    return 0;
}

}  // namespace

bool isVehicleObjectId(int32_t id) {
    const int block = blockOf(id);
    return id >= 0 && (block == kAnmBlockPlayerTrucks || block == kAnmBlockSemitrailers);
}

int loadVehicleObject(AnmObject& object, int flag, const VehicleObjectContext& context) {
    if (!context.world || !isVehicleObjectId(object.id)) return 0;
    if (blockOf(object.id) == kAnmBlockPlayerTrucks) return loadTruck(object, flag, context);
    return loadSemitrailer(object, flag, context);
}

int unloadVehicleObject(AnmObject& object, const VehicleObjectContext& context) {
    if (!isVehicleObjectId(object.id)) return 0;
    _Vehicle* vehicle = findVehicle(object.loaded);
    object.loaded = nullptr;
    if (vehicle && startVehicle() == vehicle) setStartVehicle(nullptr);
    if (blockOf(object.id) == kAnmBlockSemitrailers) {
        delete vehicle;
        return 1;
    }
    if (!vehicle) {
        AnmObjRecord record;
        if (!readAnmObjRecord(object.data.data(), object.data.size(), vehicleCount, &record))
            changePlayerFlags(truckDriver(object.id, record.player), 0, kPlayerTruckNotLoaded);
        return 1;
    }
    if (!context.replaying && !context.keepsPlayerFlags)
        changePlayerFlags(vehicle->player, 0, kPlayerDrivenByGame);
    delete vehicle;
    int& created = session().createdPlayerVehicles;
    if (created > 0) --created;
    return 1;
}
