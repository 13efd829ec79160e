// The world's side of the simulation's player messages.
#include "vehicles/world_events.h"

#include <cmath>
#include <cstring>
#include <string>

#include "ai/rules/player_accessors.h"
#include "ai/rules/player_data.h"
#include "ai/world/ai_player.h"
#include "ai/world/game_link.h"
#include "ai/world/player_list.h"
#include "ai/world/position_search.h"
#include "ai/world/road_geometry.h"
#include "engine/anm_registry.h"
#include "physics/fatal_report.h"
#include "platform/crt.h"
#include "render/overlay.h"
#include "vehicles/anm_obj_record.h"
#include "vehicles/anm_obj_store.h"
#include "vehicles/race_lanes.h"
#include "vehicles/second_car.h"
#include "vehicles/vehicle.h"
#include "vehicles/vehicle_type_nodes.h"

namespace {

// A free-lane wish draws its lane from 0 to 3.
constexpr int kPreferredLanes = 4;

WorldEventGame theGame;
// The offset of the next new truck within the id block of player trucks; it wraps to 0 at
// kPlayerTruckIds, so an id can come round again.
int truckCounter = 0;
int localTruckId = -1;
// The AI player whose truck the view goes to when `liveAbsent` is set; a later announcement of
// another AI player replaces it.
PlayerId absentPlayer = noPlayer();

PlayerId currentPlayer() {
    GameLink* link = gameLink();
    return link ? link->currentPlayerId() : noPlayer();
}

// The registry's modules have two-letter names; a road of any other module
// cannot hold a truck.
bool isModuleName(const char* name) {
    return name && std::strlen(name) == 2;
}

const AI_Player* recordOf(PlayerId player) {
    return findPlayerRecord(player);
}

// Both conditions count: a live player driven from a remote machine is not local.
bool isLocalLive(const AI_Player& p) {
    return p.kind == kKindLive && !(p.flags & kPlayerRemoteDriver);
}

// The bytes a truck's object costs while loaded: its model cluster's.
uint32_t truckClusterSize(int techIndex, int variant) {
    // Both indices are checked before the table is read, so a bad record ends in the same fatal
    // report as a type without a cluster.
    const bool known =
        techIndex >= 0 && techIndex < vehicleCount && variant >= 0 && variant < kVehicleVariants;
    const OverlayItem* cluster = known ? vehicleTypeNodes[techIndex].cluster[variant] : nullptr;
    if (!cluster) fatalDynamicError("Not found claster for truck");
    return static_cast<uint32_t>(cluster->size());
}

// The loaded vehicle's driver, or null.
_SecondCar* loadedDriver(AnmRegistry& registry, int32_t id) {
    // An object that is registered but not loaded has no vehicle to ask, so its state is tested
    // before `loaded` is used.
    AnmObject* object = registry.getObject(id);
    if (!object || object->state != AnmObject::kLoaded) return nullptr;
    const _Vehicle* vehicle = findVehicle(object->loaded);
    return vehicle ? secondCarOf(*vehicle) : nullptr;
}

// Gives the player a truck object. A negative `qvId` creates one and writes its record; any other
// id is taken as a saved truck, whose record is only bound to the player. Both ways then meet to
// place the camera or set the load flag, and to set the object's size.
int announce(PlayerId player, const AI_Player& p) {
    AnmRegistry& registry = *theGame.registry;
    if (p.flags & kPlayerRemoteDriver) {
        // A remote driver gets no object here; -1 marks the player as having no vehicle.
        setPlayerVehicle(player, -1);
        return 0;
    }
    const bool local = isLocalLive(p);
    LocalRoadParameters road;
    int32_t id = p.qvId;
    AnmObject* object = nullptr;
    if (id < 0) {
        id = kAnmBlockPlayerTrucks * kAnmIdsPerBlock + truckCounter;
        truckCounter = (truckCounter + 1) % kPlayerTruckIds;
        // The hook may return another id than the counter proposed, so everything below uses `id`
        // and not the counter.
        if (theGame.findFreeAnmIndex) id = theGame.findFreeAnmIndex(registry, id);
        const qvMatrix m = playerStartMatrix(player, road, theGame.networkGame);
        // The start matrix call has filled `road`; its module name is checked before the object is
        // created under it.
        if (!isModuleName(road.moduleName))
            fatalDynamicError((std::string("can't attach to module ") + road.moduleName).c_str());
        registry.createObject(id, road.moduleName);
        if (local && theGame.announceLocalPlayer) theGame.announceLocalPlayer(player);
        if (theGame.liveAbsent && p.kind == kKindAI) {
            absentPlayer = player;
            if (theGame.placeView) theGame.placeView(&m, road.moduleName, road.roomName);
        }
        GetPlayerData data;
        getPlayerData(player, data);
        // Kind and type share one number: the kind counts in steps of kAnmModelVariantStep and the
        // type index is the remainder. The readers of the record need the same step to split it
        // again.
        const int32_t model = kAnmModelVariantStep * data.truckModel.kindNumber + data.truckModel.techIndex;
        const AnmObjRecord record(model, id % kAnmIdsPerBlock, road.roomName, m, player, nullptr, 0, 0, 0);
        const std::vector<uint8_t> bytes = serialiseAnmObjRecord(record);
        registry.setObjectData(id, road.moduleName, kAnmObjRecordSize, bytes.data());
        // The player is pointed at the id only after the object exists and holds its data.
        setPlayerVehicle(player, id);
        if (local && theGame.placeView) theGame.placeView(nullptr, road.moduleName, road.roomName);
        object = registry.getObject(id);
    } else {
        // A saved game's truck: bound to the player anew.
        object = registry.getObject(id);
        AnmObjRecord record;
        if (!object || !loadAnmObjRecord(*object, kAnmModelVariantStep, &record))
            fatalDynamicError("can not find saved params for player");
        // Only the owner changes; the saved place, model and remaining values go back as they were
        // read.
        record.player = player;
        const std::vector<uint8_t> bytes = serialiseAnmObjRecord(record);
        object->data = bytes;
        if (local && theGame.placeView)
            theGame.placeView(nullptr, object->moduleName(), record.roomName.c_str());
    }
    if (!object) fatalDynamicError("can not find saved params for player");
    if (local) {
        // This call hands over the camera matrix without names; the calls above gave a local
        // player's module and room without a matrix. For a saved truck it is also the first call
        // that fills `road`.
        const qvMatrix camera = playerStartMatrix(player, road, theGame.networkGame);
        if (theGame.placeView) theGame.placeView(&camera, nullptr, nullptr);
        localTruckId = id;
    } else {
        // The trucks of all other players carry this flag; the local player's truck does not get
        // it here.
        object->flags |= AnmObject::kLoadOnRequest;
    }
    // The record is read back from the object's bytes, so new and saved trucks get their size by
    // the same path.
    AnmObjRecord record;
    readAnmObjRecord(object->data.data(), object->data.size(), kAnmModelVariantStep, &record);
    object->size = truckClusterSize(record.techIndex(), record.variant());
    return 0;
}

// Moves a truck to its player's start place. The local live player's truck is left alone, and a
// missing object is no error: both return 0.
int moved(PlayerId player, const AI_Player& p) {
    AnmRegistry& registry = *theGame.registry;
    AnmObject* object = registry.getObject(p.qvId);
    if (!object || isLocalLive(p)) return 0;
    LocalRoadParameters road;
    const qvMatrix m = playerStartMatrix(player, road, theGame.networkGame);
    setAnmObjRecordPlace(*object, road.roomName, m, nullptr);
    // The record already holds the new place when the object is bound to the module; a negative
    // result from binding is fatal.
    if (!isModuleName(road.moduleName) || registry.bindObject(road.moduleName, object, 1) < 0)
        fatalDynamicError((std::string("can't attach to module ") + road.moduleName).c_str());
    // The view follows only the player remembered at announcement, and only through an installed
    // hook.
    if (theGame.liveAbsent && player == absentPlayer && theGame.placeView) {
        const qvMatrix camera = getOrientation(getPositionId(player));
        theGame.placeView(&camera, road.moduleName, road.roomName);
    }
    return 0;
}

// Returns -1 whether or not there was a truck to remove.
int leaves(const AI_Player& p) {
    AnmRegistry& registry = *theGame.registry;
    AnmObject* object = registry.getObject(p.qvId);
    if (!object) return -1;
    if (object->state == AnmObject::kLoaded) object->unload(registry);
    // Deleting takes it out of its module without unloading it again.
    registry.deleteObject(p.qvId);
    return -1;
}

// A lane wish reaches only a loaded vehicle with a driver; otherwise it is dropped with 0 and not
// kept for later.
int laneWish(PlayerId player, const AI_Player& p, int kind) {
    _SecondCar* car = loadedDriver(*theGame.registry, p.qvId);
    if (!car) return 0;
    switch (kind) {
        case kEventOuterLane: {
            LocalRoadParameters road;
            getRoadParameters(getPositionId(player), road);
            // Half the road divided by the lane width gives the lanes on one side, and 1 less is
            // the outermost index. A 16 m road with 4 m lanes gives 8 / 4 - 1 = 1. A lane width of
            // 0 gives lane 0, and the maximum keeps a road of width 0 from giving -1.
            const double lanes = car->laneWidth > 0 ? (road.width / 2) / car->laneWidth - 1 : 0;
            car->preferredLane = std::max(0, static_cast<int>(std::trunc(lanes)));
            car->laneFlags |= kLaneFixed;
            break;
        }
        case kEventInnerLane:
            car->preferredLane = 0;
            car->laneFlags |= kLaneFixed;
            break;
        default:
            // Clearing the flag undoes an earlier outer or inner wish.
            car->preferredLane = platform::crtRand() % kPreferredLanes;
            car->laneFlags &= ~kLaneFixed;
            break;
    }
    // The target counts in half lanes, so lane 1 becomes 2; it must follow each change of the
    // preferred lane.
    car->targetHalfLane = 2 * car->preferredLane;
    return 0;
}

}  // namespace

void installWorldEventGame(const WorldEventGame& game) {
    theGame = game;
}

WorldEventGame& worldEventGame() {
    return theGame;
}

int localPlayerTruckId() {
    return localTruckId;
}

PlayerId absentLivePlayer() {
    return absentPlayer;
}

// Clears the per-game state but keeps the installed hooks and registry.
void resetWorldEvents() {
    truckCounter = 0;
    localTruckId = -1;
    absentPlayer = noPlayer();
}

// The record and the registry are checked once here; the handlers below dereference both without
// asking again.
int onWorldEvent(PlayerId player, int kind, void* data) {
    const AI_Player* p = recordOf(player);
    if (!p || !theGame.registry) return -1;
    switch (kind) {
        case kEventPlayerAnnounced:
            return announce(player, *p);
        case kEventPlacedOnRoad: {
            AnmObject* object = theGame.registry->getObject(p->qvId);
            // The record's pose is changed only while the truck is not loaded.
            if (object && object->state != AnmObject::kLoaded)
                setAnmObjRecordPose(*object, playerLaneMatrix(player), nullptr);
            return 0;
        }
        case kEventPlayerMoved:
            return moved(player, *p);
        case kEventPlayerLeaves:
            return leaves(*p);
        case kEventRaceNews:
            // News for another player is refused with -1, while in a network game the current
            // player's news is accepted with 0 but not passed on.
            if (!data || !(player == currentPlayer())) return -1;
            if (!theGame.networkGame && theGame.raceNews) theGame.raceNews(player, data);
            return 0;
        case kEventRaceFinished:
            // The hook hears of every known player's finish, with a flag telling whether it is the
            // current one.
            if (theGame.raceFinished) theGame.raceFinished(player, player == currentPlayer());
            return -1;
        case kEventTimeOut:
            if (theGame.timeOut) theGame.timeOut();
            return -1;
        case kEventOuterLane:
        case kEventInnerLane:
        case kEventFreeLane:
            return laneWish(player, *p, kind);
        default:
            return -1;
    }
}
