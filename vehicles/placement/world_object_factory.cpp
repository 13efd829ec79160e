// Objects made from another station's or a recording's creation record.
#include "vehicles/placement/world_object_factory.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ai/world/game_link.h"
#include "engine/anm_registry.h"
#include "engine/warning_log.h"
#include "engine/world/module_pump.h"
#include "engine/world/view3d.h"
#include "net/net_hooks.h"
#include "net/net_station.h"
#include "net/net_world.h"
#include "physics/car_tech.h"
#include "physics/fatal_report.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "render/overlay.h"
#include "vehicles/placement/anm_obj_queries.h"
#include "vehicles/placement/anm_obj_record.h"
#include "vehicles/placement/module_name.h"
#include "vehicles/traffic/player_sync.h"
#include "vehicles/traffic/start_light.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_game_link.h"
#include "vehicles/vehicle/vehicle_type_nodes.h"

namespace {

constexpr int kRecordingTrack = 1;
constexpr int kFactoryClientRole = 2;
constexpr int kLastSimVehicleBlock = 299;
constexpr int kFirstCopterBlock = 300;
constexpr int kLastCopterBlock = 399;
constexpr int kObjectNumbers = 500;  // the registry's numbers per block
constexpr int kOwnTruckRole = 1;

// The scene file of the world's module `name` is there to be loaded (the
// folder ".\\" is the working folder itself).
bool worldHasModule(qvNetWorld& world, const char* name) {
    char folder[qvView3D::kPathLimit], scene[qvView3D::kPathLimit], resources[qvView3D::kPathLimit];
    world.moduleFileNames(name, folder, scene, resources);
    const std::string path = std::strcmp(folder, ".\\") == 0 ? scene : std::string(folder) + scene;
    return platform::fileExists(path);
}

// The registry's module of that name. A replay starts without the
// simulation's world, whose load makes its modules known in a live game:
// there a module the registry does not know yet is made known when the
// world has its files, so its recorded objects come back as they did live.
// A recording comes from outside: the name it gives a module not loaded
// yet becomes part of a file name, so it must be two letters or digits.
qvStateMod* moduleOfRecord(qvNetWorld& world, AnmRegistry& registry, const char* name, bool replay) {
    if (!isModuleName(name)) return nullptr;
    if (qvStateMod* module = registry.findStateMod(name)) return module;
    const auto plain = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    if (!replay || !plain(name[0]) || !plain(name[1]) || !worldHasModule(world, name)) return nullptr;
    registry.createStateMod(name);
    // A module the replay's camera brought in before the record came (a
    // helicopter's base) is in: its objects load with their records.
    if (world.findModule(name)) registry.loadModule(name);
    return registry.findStateMod(name);
}

bool finiteFactoryMatrix(const qvMatrix& m) {
    for (const qvVector& row : m.row)
        if (!std::isfinite(row.x) || !std::isfinite(row.y) || !std::isfinite(row.z)) return false;
    return true;
}

int factoryBlockOf(int32_t id) {
    return id / kAnmIdsPerBlock;
}

bool knownBlock(int32_t id) {
    if (id < 0 || id % kAnmIdsPerBlock >= kObjectNumbers) return false;
    const int block = factoryBlockOf(id);
    return block == kAnmBlockPlayerTrucks || block == kAnmBlockSemitrailers ||
           (block >= kAnmBlockSimVehicles && block <= kLastCopterBlock);
}

// A refusal of a peer's record: limited per peer while it is applied.
void refuse(const char* text, long number) {
    net::netWarning(text, number);
}

_Traffic_Light* createStartLight(qvNetWorld* world, int32_t netId) {
    VehicleGameLink& link = vehicleGameLink();
    if (!link.viewerExists() || link.viewerStartLight()) return nullptr;
    if (!startLightSenderAccepted(world->applyingPeer(), world->station())) {
        refuse("start light not from the session's host, refused", world->applyingPeer());
        return nullptr;
    }
    auto* light = new _Traffic_Light(world, netId);
    link.keepStartLight(light);
    world->taskManager().add(light);
    // The factory is always asked by the game's own room.
    light->ownRoom = 1;
    light->restart();
    return light;
}

// This station drives the object's vehicle: the player's own truck.
bool drivenHere(const AnmObject& object) {
    if (object.state == AnmObject::kLoaded) {
        const _Vehicle* vehicle = findVehicle(object.loaded);
        if (vehicle && (vehicle == vehicleGameLink().followedVehicle() || vehicle == startVehicle()))
            return true;
    }
    AnmObjRecord record;
    if (readAnmObjRecord(object.data.data(), object.data.size(), vehicleCount, &record)) return false;
    GameLink* link = gameLink();
    return link && record.player != noPlayer() && record.player == link->currentPlayerId();
}

// This station made the object's vehicle (a truck or semitrailer it
// numbered itself, loaded or kept as data): its record carries no net id,
// where a copy's carries its owner's. A peer's record under the same id
// must not replace it.
bool ownedHere(const AnmObject& object) {
    AnmObjRecord record;
    return !readAnmObjRecord(object.data.data(), object.data.size(), vehicleCount, &record) &&
           record.netId == 0;
}

// A load of the registry's module under way completes before the object
// is loaded; false when it did not within the wait.
bool finishPendingLoad(qvNetWorld* world, const qvStateMod& module) {
    ModulePump* pump = world->modulePump();
    if (module.state() != qvStateMod::kNotWanted || !pump || !pump->busy()) return true;
    for (int waited = 0; !pump->done(); waited += kModuleLoadPollMs) {
        if (waited >= kModuleLoadWaitMs) return false;
        platform::sleepMilliseconds(kModuleLoadPollMs);
    }
    pump->finishLoad();
    return true;
}

uint32_t clusterSize(int techIndex, const char* fatalText) {
    OverlayItem* cluster = vehicleTypeNodes[techIndex].cluster[0];
    if (!cluster) fatalDynamicError(fatalText);
    return static_cast<uint32_t>(cluster->size());
}

void storeRecord(AnmRegistry& registry, int32_t id, const char* module, const AnmObjRecord& record) {
    const std::vector<uint8_t> bytes = serialiseAnmObjRecord(record);
    registry.setObjectData(id, module, kAnmObjRecordSize, bytes.data());
}

// The replay's own truck: the viewer follows it once it is loaded.
void takeOwnTruck(qvNetWorld* world, AnmRegistry& registry, AnmObject& object) {
    if (object.state != AnmObject::kLoaded) {
        if (_Vehicle* first = firstVehicle(); first && first->anmIndex >= 0)
            unloadAnmObj(registry, first->anmIndex);
        loadAnmObj(registry, object.id);
    }
    (void)world;
    if (object.state != AnmObject::kLoaded) return;
    _Vehicle* vehicle = findVehicle(object.loaded);
    if (!vehicle) return;
    setStartVehicle(vehicle);
    if (vehicleGameLink().viewerExists()) vehicleGameLink().attachViewer(vehicle);
}

void createTruck(qvNetWorld* world, AnmRegistry& registry, AnmObject& object, const char* module,
                 const char* roomName, int techIndex, const qvMatrix& matrix, int32_t netId, bool replay) {
    VehicleGameLink& link = vehicleGameLink();
    const int role = replicatedTruckRole(replay, object.id, link.replayOwnTruckId());
    if (role == kOwnTruckRole) {
        object.flags &= static_cast<uint8_t>(~AnmObject::kLoadOnRequest);
        if (object.module && object.module->state() == qvStateMod::kNotWanted) {
            world->setFromMatrix(matrix);
            world->switchRoom(module, roomName);
        }
    }
    storeRecord(registry, object.id, module,
                AnmObjRecord(techIndex, 0, roomName, matrix, noPlayer(), nullptr, 0, netId, role));
    object.size = clusterSize(techIndex, "Not found cluster for truck");
    object.load(registry);
    if (replay && role == kOwnTruckRole) takeOwnTruck(world, registry, object);
}

void createSemitrailer(AnmRegistry& registry, AnmObject& object, const char* module, const char* roomName,
                       int techIndex, const qvMatrix& matrix, int32_t netId) {
    storeRecord(registry, object.id, module,
                AnmObjRecord(techIndex, 0, roomName, matrix, noPlayer(), nullptr, 0, netId, 0));
    object.size = clusterSize(techIndex, "Not found cluster for semitrailer");
    object.load(registry);
}

void createSimulationObject(AnmRegistry& registry, int32_t id, const char* module, const char* roomName,
                            const char* modelName, const qvMatrix& matrix, int32_t netId, bool replay) {
    VehicleGameLink& link = vehicleGameLink();
    // A helicopter's copy may be registered under another number of its
    // block than the record's (this station's own helicopter has that one).
    id = link.addVehicleOrCopterObject(registry, id, module, roomName, modelName, matrix, netId);
    AnmObject* object = id >= 0 ? registry.getObject(id) : nullptr;
    if (!object) return;
    // A helicopter's copy is built once its base's module is in, which may
    // come after its record (a replay's camera brings the base in as the
    // recorded game's did).
    if (factoryBlockOf(id) <= kLastSimVehicleBlock) object->flags |= AnmObject::kLoadOnRequest;
    if (factoryBlockOf(id) <= kLastSimVehicleBlock) {
        const int techIndex = link.techIndexOfObjectClass((id / kAnmIdsPerBlock) % 100);
        if (techIndex >= 0 && techIndex < vehicleCount)
            if (OverlayItem* cluster = vehicleTypeNodes[techIndex].cluster[0])
                object->size = static_cast<uint32_t>(cluster->size());
    }
    // A replay shows these from their records: they are data only.
    if (replay) object->state = AnmObject::kHasData;
    object->load(registry);
}

}  // namespace

bool startLightSenderAccepted(int peer, const NetStation* station) {
    if (peer == 0) return true;
    return station && station->state == NetStation::kAccepted && peer == station->hostId;
}

int replicatedTruckRole(bool replay, int32_t id, int32_t replayOwnTruck) {
    if (!replay) return kFactoryClientRole;
    return id == replayOwnTruck ? kOwnTruckRole : 0;
}

int techIndexByName(const char* modelName) {
    if (!modelName || !*modelName) return -1;
    for (int i = 0; i < vehicleCount; ++i)
        if (std::strncmp(vehicleTech[i].typeName, modelName, sizeof vehicleTech[i].typeName) == 0) return i;
    // A vehicle announces the node its model hangs from, named by the
    // type's node-name prefix.
    for (int i = 0; i < vehicleCount; ++i)
        if (std::strncmp(vehicleTech[i].prefix, modelName, sizeof vehicleTech[i].prefix) == 0) return i;
    return -1;
}

_Traffic_Light* createWorldObject(qvNetWorld* world, const char* kindName, const char* roomName,
                                  const char* modelName, int a, float b, int32_t id, const qvMatrix& matrix,
                                  int32_t netId) {
    (void)a;
    (void)b;
    if (!world || !kindName) return nullptr;
    if (std::strcmp(kindName, kStartLightKind) == 0) return createStartLight(world, netId);

    AnmRegistry* registry = world->anmRegistry();
    if (!registry) return nullptr;
    const bool replay = vehicleGameLink().recordingMode() > kRecordingTrack;
    if (!moduleOfRecord(*world, *registry, kindName, replay)) {
        refuse("world object of no known module, refused", id);
        return nullptr;
    }
    if (!knownBlock(id)) {
        refuse("world object id outside the vehicle blocks, refused", id);
        return nullptr;
    }
    if (!finiteFactoryMatrix(matrix)) {
        refuse("world object matrix is no number, refused", id);
        return nullptr;
    }
    const int block = factoryBlockOf(id);
    const bool vehicleRecord = block == kAnmBlockPlayerTrucks || block == kAnmBlockSemitrailers;
    const int techIndex = vehicleRecord ? techIndexByName(modelName) : -1;
    if (vehicleRecord && techIndex < 0) {
        refuse("world object of an unknown model, refused", id);
        return nullptr;
    }
    const char* room = roomName ? roomName : "";

    // A helicopter's copy takes its number of the block from the game (this
    // station's own helicopter may hold the record's), replacing an earlier
    // copy of the same owner.
    if (block >= kFirstCopterBlock) {
        if (!finishPendingLoad(world, *registry->findStateMod(kindName))) {
            refuse("module load did not finish, world object not made", id);
            return nullptr;
        }
        createSimulationObject(*registry, id, kindName, room, modelName, matrix, netId, replay);
        return nullptr;
    }
    if (AnmObject* old = registry->getObject(id)) {
        if (!replay && drivenHere(*old)) {
            refuse("world object replacing this station's own truck, refused", id);
            return nullptr;
        }
        if (!replay && vehicleRecord && ownedHere(*old)) {
            refuse("world object replacing this station's own vehicle, refused", id);
            return nullptr;
        }
        registry->bindObject(nullptr, old, 0);
        registry->deleteObject(id);
    }
    registry->createObject(id, kindName);
    AnmObject* object = registry->getObject(id);
    if (!object) return nullptr;
    object->flags |= AnmObject::kLoadOnRequest;
    if (!finishPendingLoad(world, *registry->findStateMod(kindName))) {
        refuse("module load did not finish, world object kept as data", id);
        if (vehicleRecord)
            storeRecord(*registry, id, kindName,
                        AnmObjRecord(techIndex, 0, room, matrix, noPlayer(), nullptr, 0, netId, 0));
        return nullptr;
    }

    if (block == kAnmBlockPlayerTrucks)
        createTruck(world, *registry, *object, kindName, room, techIndex, matrix, netId, replay);
    else if (block == kAnmBlockSemitrailers)
        createSemitrailer(*registry, *object, kindName, room, techIndex, matrix, netId);
    else
        createSimulationObject(*registry, id, kindName, room, modelName, matrix, netId, replay);
    return nullptr;
}
